// The record that the renderer's stand-in keeps of the scene and picture services the engine asked for: which
// service, its main argument and whether the engine lock was held, in the order asked, so that tests can
// check the calls. It keeps the first kMaxRenderCalls calls of a run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The services recorded.
enum render_call_kind_type : int32_t {
  new_object_call = 0,          // New_object; value: the scene object id
  end_object_call = 1,          // End_object; value: the scene object id
  inst_geom_object_call = 2,    // Inst_geom_object; value: the placed object's scene id
  inst_geom_prim_call = 3,      // Inst_geom_prim; value: the primitive's kind
  begin_object_group_call = 4,  // Begin_object_group; value: the key
  end_object_group_call = 5,    // End_object_group; value: the number of terminated objects
  next_object_group_call = 6,   // Next_object_group; value: the number of objects freed
  init_window_call = 7,         // Init_window; value: the window id
  set_window_viewing_call = 8,  // Set_window_viewing; value: 0
  draw_picture_call = 9,        // Draw_picture; value: the frame number
};

// One service asked for.
struct render_call_type {
  render_call_kind_type kind;  // the service
  int32_t value;               // its main argument, as listed above
  bool engine_locked;          // g_Lock was held when it was asked for
};

// The most calls recorded in one run.
constexpr size_t kMaxRenderCalls = 100000;

// Forgets the record.
void Init_render_calls();

// Appends a call, noting whether g_Lock is held.
void Record_render_call(render_call_kind_type kind, int32_t value);

// The calls recorded since Init_render_calls.
const std::vector<render_call_type>& Render_calls();
