// The record of calls to drawing services that are not built yet.
#include "display/drawing_calls.h"

namespace {

std::vector<drawing_call_type> s_DrawingCalls;

}  // namespace

void Init_drawing_calls() { s_DrawingCalls.clear(); }

void Record_drawing_call(const char* name, const void* subject, int32_t value) {
  s_DrawingCalls.push_back({name, subject, value});
}

const std::vector<drawing_call_type>& Drawing_calls() { return s_DrawingCalls; }
