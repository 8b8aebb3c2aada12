// The record of the scene and picture services asked for.
#include "render/render_calls.h"

#include "foundation/engine_lock.h"

namespace {

std::vector<render_call_type> s_Calls;  // the record

// Whether some thread holds g_Lock; the probe takes it for a moment when none does.
bool Engine_locked() {
  if (!g_Lock.TryLock()) return true;
  g_Lock.Unlock();
  return false;
}

}  // namespace

void Init_render_calls() { s_Calls.clear(); }

void Record_render_call(render_call_kind_type kind, int32_t value) {
  if (s_Calls.size() < kMaxRenderCalls) s_Calls.push_back({kind, value, Engine_locked()});
}

const std::vector<render_call_type>& Render_calls() { return s_Calls; }
