// The calls into the display library.
#include "render/display_calls.h"

#include "foundation/errors.h"

namespace {

// Provides the table of display calls that is in force until a real one is installed. Every slot
// holds a stub that raises the same start-up error, so callers go through display_calls without
// testing for null. Installing the library means replacing the contents of that one shared table,
// which has to happen before Start_video or any drawing.
void Report_missing_display() {
  OVError(kErrStartup, 0, __FILE__, __LINE__, "The display library is not installed.");
}

void Missing_for_id(int32_t) { Report_missing_display(); }
int32_t Missing_open(const char*, int32_t, int32_t, int32_t, int32_t) {
  Report_missing_display();
  // The value 0 is the video id that a display window without a video window also carries.
  return 0;
}
void Missing_resize(int32_t, int32_t, int32_t, int32_t) { Report_missing_display(); }
bool Missing_surface(surface_type*, const trans_type&, const object_attributes_type&, bool) {
  Report_missing_display();
  return false;
}
void Missing_edges(surface_type*, const object_attributes_type&, bool) { Report_missing_display(); }
void Missing_layer_object(surface_type*, trans_stack_type*, const object_attributes_type&) {
  Report_missing_display();
}
void Missing_picking(view_object_inst_type*) { Report_missing_display(); }
bool Missing_slice() {
  Report_missing_display();
  // False tells a caller looping over the depth slices that none is left.
  return false;
}

}  // namespace

// The slots stand in the struct's declaration order, as designated initializers require. A new
// member left out here would be null and crash its caller instead of reporting the error.
constexpr display_calls_type missing_display_calls = {
    .init_video = Report_missing_display,
    .open_video_window = Missing_open,
    .close_video_window = Missing_for_id,
    .set_video_window = Missing_for_id,
    .resize_video_window = Missing_resize,
    .draw_array_surface = Missing_surface,
    .draw_array_edges = Missing_edges,
    .add_overlay_object = Missing_layer_object,
    .add_underlay_object = Missing_layer_object,
    .reset_overlay_objects = Report_missing_display,
    .reset_underlay_objects = Report_missing_display,
    .push_name = Missing_for_id,
    .pop_name = Report_missing_display,
    .run_picking = Missing_picking,
    .draw_layer_passes = Report_missing_display,
    .draw_after_passes = Report_missing_display,
    .next_depth_slice = Missing_slice,
    .set_lights = Report_missing_display,
    .draw_underlay_objects = Report_missing_display,
    .disable_fragment_program = Report_missing_display,
    .count_text_frame = Report_missing_display};

// This is a writable copy of a compile-time constant, so it is filled before any start-up code
// runs and the original stays intact.
display_calls_type display_calls = missing_display_calls;

void Start_video() { display_calls.init_video(); }
