// The record of calls to drawing services that are not built yet.
#include "display/drawing_calls.h"

namespace {

std::vector<drawing_call_type> s_DrawingCalls;
bool s_Recording = false;  // set by the first Init_drawing_calls: a player never records

}  // namespace

void Init_drawing_calls() {
  s_DrawingCalls.clear();
  s_Recording = true;
}

void Record_drawing_call(const char* name, const void* subject, int32_t value) {
  if (s_Recording) s_DrawingCalls.push_back({name, subject, value});
}

const std::vector<drawing_call_type>& Drawing_calls() { return s_DrawingCalls; }
