// The budgets of outside input, read from the standard settings.
#include "foundation/budgets.h"

#include <time.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "foundation/settings.h"

uint64_t Whole_number_setting(const char* key, uint64_t def, uint64_t least, uint64_t most) {
  std::string text = OVRegistryList::QuickGetString(key);
  if (text.empty() || !std::isdigit(static_cast<unsigned char>(text[0]))) return def;
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  bool whole = *end == '\0' && errno == 0;
  return whole && value >= least && value <= most ? uint64_t(value) : def;
}

uint64_t Memory_budget(uint64_t input_bytes) {
  uint64_t floor_mb = Whole_number_setting(kMemoryFloorSetting, kDefaultMemoryFloorMB, 1, uint64_t(1) << 40);
  uint64_t per_byte = Whole_number_setting(kMemoryPerInputByteSetting, kDefaultMemoryPerInputByte, 1, 1 << 20);
  uint64_t floor = floor_mb << 20;
  uint64_t scaled = input_bytes > UINT64_MAX / per_byte ? UINT64_MAX : input_bytes * per_byte;
  return scaled > floor ? scaled : floor;
}

double Work_seconds() {
  return double(Whole_number_setting(kWorkMillisecondsSetting, kDefaultWorkMilliseconds, 1, 86400000)) / 1000.0;
}

double Thread_cpu_seconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}
