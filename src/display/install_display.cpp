// Binds the display library into the renderers below it that call it.
#include "display/install_display.h"

#include "display/array_passes.h"
#include "display/array_traversal.h"
#include "display/depth_slices.h"
#include "display/overlay_text.h"
#include "display/video_windows.h"
#include "render/display_calls.h"

namespace {

// Fills the table through which the lower renderers reach the display library, so that they can
// call windows, array drawing, layers, picking and lights without naming its functions. Most
// entries are the library's own functions; this small adapter exists because the text cache's use
// counter is a member, not a function that the table could hold.
void Count_text_frame() { OVOverlayTextCache::GetCache()->m_useCounter++; }

}  // namespace

void Install_display() {
  // The whole table is replaced at once, so a repeated call just sets the same entries again.
  // Designated initialisers must follow the order in which the struct declares its members.
  display_calls = {.init_video = Init_video,
                   .open_video_window = Open_video_window,
                   .close_video_window = Close_video_window,
                   .set_video_window = Set_video_window,
                   .resize_video_window = Resize_video_window,
                   .draw_array_surface = Draw_array_surface,
                   .draw_array_edges = Draw_array_edges,
                   .add_overlay_object = AddOverlayObject,
                   .add_underlay_object = AddUnderlayObject,
                   .reset_overlay_objects = ResetOverlayObjects,
                   .reset_underlay_objects = ResetUnderlayObjects,
                   .push_name = PushNameID,
                   .pop_name = PopNameID,
                   .run_picking = Run_picking,
                   .draw_layer_passes = Draw_layer_passes,
                   .draw_after_passes = Draw_after_passes,
                   .next_depth_slice = Next_depth_slice,
                   .set_lights = setLights,
                   .draw_underlay_objects = DrawUnderlayObjects,
                   .disable_fragment_program = Disable_fragment_program,
                   .count_text_frame = Count_text_frame};
}
