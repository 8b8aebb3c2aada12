// The native-call census: its state exists only between Start_mark_native_calls and Finish_mark_native_calls.
#include "program/native_census.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "program/applet_tags.h"

namespace {

// The census state.
struct Native_census {
  bool running = false;                 // between Start and Finish
  const NativeMethod* table = nullptr;  // the table counted at the start
  std::vector<bool> used;               // one bit per row of the table
};

Native_census s_Census;

}  // namespace

void Init_native_census() { s_Census = Native_census(); }

void Start_mark_native_calls(const NativeMethod* table) {
  int32_t rows = 0;
  while (table[rows].name) ++rows;
  s_Census.table = table;
  s_Census.used.assign(size_t(rows), false);
  s_Census.running = true;
}

void Mark_native_call(int32_t row, bool used) {
  if (!s_Census.running || row < 0 || size_t(row) >= s_Census.used.size()) return;
  s_Census.used[size_t(row)] = used;
}

bool Native_census_running() { return s_Census.running; }

void Finish_mark_native_calls() {
  s_Census.running = false;
  std::map<std::string, long> versions;
  for (size_t row = 0; row < s_Census.used.size(); ++row) {
    const NativeMethod& method = s_Census.table[row];
    if (!s_Census.used[row] || !method.required_component) continue;
    long& version = versions.try_emplace(method.required_component, 0).first->second;
    version = std::max(version, long(method.required_version));
  }
  g_AppletHeaderTags.AddReqs(versions);
  Init_native_census();
}
