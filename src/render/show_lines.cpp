// Points, lines and boxes drawn without depth.
#include "render/show_lines.h"

#include "render/backend.h"
#include "foundation/errors.h"
#include "render/display_boxes.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/surface_data.h"
#include "render/viewports.h"

namespace {

// Point data flag bit: the cached pixel is valid.
constexpr uint8_t kPixelValid = 1;

// Reads current_viewport_ptr at each call, so a line drawn after a viewport change is clipped
// against the new frustum.
const frustum_type* View_frustum() { return &current_viewport_ptr->pyramid.frustum; }

bool Wide_mapping(projection_kind_type kind) { return kind == fisheye || kind == panoramic; }

// The flag lets edges that share a point project it once. The pixel matches the position at first
// use: moving the position afterwards leaves the old pixel in place until Init_point_data clears
// the flag, so points must already be in eye space here.
pixel_type Cached_pixel(point_data_type* point) {
  if (!(point->flag & kPixelValid)) {
    point->pixel = Project_point_to_pixel(point->position);
    point->flag |= kPixelValid;
  }
  return point->pixel;
}

// The pixel of a line end: the cached one when no clipping moved it.
pixel_type End_pixel(vector_type position, point_data_type* point, bool moved) {
  // A moved end has to be projected from its clipped position, because the cached pixel belongs to
  // the unclipped point. Single lines pass no point and always take the second way.
  if (point && !moved) return Cached_pixel(point);
  return Project_point_to_pixel(position);
}

// Projects both ends, clips them to the projection's screen box when asked and draws.
void Draw_projected(const line_type& line, point_data_type* a, point_data_type* b, bool a_moved, bool b_moved,
                    bool screen_clip) {
  pixel_type from = End_pixel(line.start, a, a_moved);
  pixel_type to = End_pixel(line.end, b, b_moved);
  if (screen_clip) {
    bool visible = true;
    Clip_line_to_screen_box(&from, &to, &visible, current_projection_ptr->screen_box);
    if (!visible) return;
  }
  Draw_line(from, to);
}

// The line comes by value, so clipping changes a copy and never the working records. When both
// ends are reported clipped, nothing lies in front of the plane and nothing is drawn.
void Draw_behind_origin_plane(line_type line, point_data_type* a, point_data_type* b, bool a_moved, bool b_moved,
                              bool screen_clip) {
  bool start_clipped = false, end_clipped = false;
  float t = 0.0f;
  Clip_line_to_origin_plane(&line, &start_clipped, &end_clipped, &t, &y_vector);
  if (start_clipped && end_clipped) return;
  Draw_projected(line, a, b, a_moved || start_clipped, b_moved || end_clipped, screen_clip);
}

void Draw_in_frustum(line_type line, point_data_type* a, point_data_type* b, bool a_moved, bool b_moved,
                     bool screen_clip) {
  bool visible = true, start_clipped = false, end_clipped = false;
  Clip_line_to_frustum(&line, &visible, &start_clipped, &end_clipped, View_frustum());
  if (!visible) return;
  // An end counts as moved if either the caller's clipping or this one moved it; only an end
  // untouched by both may use its cached pixel.
  Draw_projected(line, a, b, a_moved || start_clipped, b_moved || end_clipped, screen_clip);
}

// Cutting the frustum out of a segment can leave two pieces: one that runs straight through it
// keeps a piece at the start and another at the end. The cut end of each piece is new and is
// passed as moved. The flags here say kept, the reverse of the clipped flags elsewhere, hence the
// negations.
void Draw_outside_frustum(line_type line, point_data_type* a, point_data_type* b, bool a_moved, bool b_moved) {
  line_type second{};
  bool visible = false, second_visible = false, start_kept = false, end_kept = false;
  Clip_line_to_anti_frustum(&line, &second, &visible, &second_visible, &start_kept, &end_kept, View_frustum());
  if (visible) Draw_projected(line, a, b, a_moved || !start_kept, true, true);
  if (second_visible) Draw_projected(second, a, b, true, b_moved || !end_kept, true);
}

// The mapping-kind clipping shared by single lines and b-rep lines; a and b are the ends' points or null.
// Exactly 180 degrees draws as orthographic, without a screen-box clip for b-rep lines.
void Draw_clipped(const line_type& line, point_data_type* a, point_data_type* b, bool a_moved, bool b_moved) {
  projection_kind_type kind = current_projection_ptr->kind;
  switch (kind) {
    case perspective:
      Draw_in_frustum(line, a, b, a_moved, b_moved, false);
      return;
    case fisheye:
    case panoramic: {
      float angle = Effective_field_of_view(current_projection_ptr);
      // Below 180 degrees, say 120, the frustum encloses what is seen. Above it, say 220, the
      // frustum encloses the blind region behind the view, so the part outside is drawn.
      if (angle < 180.0f)
        Draw_in_frustum(line, a, b, a_moved, b_moved, true);
      else if (angle > 180.0f)
        Draw_outside_frustum(line, a, b, a_moved, b_moved);
      else
        Draw_behind_origin_plane(line, a, b, a_moved, b_moved, a == nullptr);
      return;
    }
    case orthographic:
      Draw_behind_origin_plane(line, a, b, a_moved, b_moved, true);
      return;
  }
  // Every listed kind returns from the switch, so only a value outside those four gets here.
  OVError(kErrBadCase, kind, __FILE__, __LINE__, nullptr);
}

}  // namespace

void Set_line_color(color_type color) { backend.Set_color(color.red, color.green, color.blue); }

void Show_point(vector_type p) {
  if (!Wide_mapping(current_projection_ptr->kind) && p.y < 0.0f) return;
  // A point exactly on a plane gives a dot product of 0 and is kept; one plane with the point on
  // its negative side is enough to drop it.
  for (const clipping_plane_type* plane = clipping_planes_ptr; plane; plane = plane->next)
    if (Dot_product(p - plane->plane.point, plane->plane.normal) < 0.0f) return;
  pixel_type pixel = Project_point_to_pixel(p);
  if (pixel.h > 0 && pixel.h < window_size.h && pixel.v > 0 && pixel.v < window_size.v) Draw_pixel(pixel);
}

// Null points with both ends marked as moved make each end project from the line itself, as there
// is no record to cache in.
void Show_line(line_type line) { Draw_clipped(line, nullptr, nullptr, true, true); }

void Show_b_rep_line(point_data_type* a, point_data_type* b) {
  line_type line{a->position, b->position};
  bool visible = true, start_clipped = false, end_clipped = false;
  // Without user planes both flags stay false, so ends that the view clipping leaves alone can
  // still use their cached pixels.
  if (clipping_planes_ptr) {
    float t = 0.0f;
    Clip_line_to_region(&line, &visible, &start_clipped, &end_clipped, &t, clipping_planes_ptr);
    if (!visible) return;
  }
  Draw_clipped(line, a, b, start_clipped, end_clipped);
}

void Show_bounding_box(vector_type corners[2][2][2]) {
  // Corner numbers are read in binary: 5 is 101, so corners[1][0][1]. The two corners of each edge
  // differ in one bit. The first four edges go round the k = 1 side, the next four round k = 0,
  // and the last four join the two.
  static constexpr int kEdges[12][2] = {{5, 7}, {7, 3}, {3, 1}, {1, 5}, {4, 6}, {6, 2},
                                        {2, 0}, {0, 4}, {4, 5}, {6, 7}, {2, 3}, {0, 1}};
  auto corner = [&](int n) { return corners[n >> 2][(n >> 1) & 1][n & 1]; };
  for (const auto& edge : kEdges) Show_line(line_type{corner(edge[0]), corner(edge[1])});
}
