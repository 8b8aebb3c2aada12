// Projections: the perspective mapping of eye space onto a screen box and its inverse rays.
#include "render/projections.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "render/kind_names.h"

// Shared by the mapping functions below, which read it without a null test: a projection must be
// in place before they are called. Init_project frees what it points to, so it must own its
// projection.
projection_type* current_projection_ptr = nullptr;

namespace {

constexpr double kPi = 3.14159265358979323846;

// What a field of view that is not an angle strictly between 0 and 180 degrees counts as.
constexpr float kDefaultFieldOfView = 60.0f;

// The printed names of the projection kinds, in enum order.
constexpr const char* kProjectionKindNames[] = {"orthographic", "perspective", "fisheye", "panoramic"};
// Stops the build when a kind is added after panoramic's position shifts or a name is missing,
// since names are looked up by enum value.
static_assert(std::size(kProjectionKindNames) == panoramic + 1);

// Whether the current projection maps in perspective, as every projection does.
bool Maps_in_perspective() { return Check_perspective(current_projection_ptr->kind); }

// The depth of the image plane in pixels: the field of view spans the diagonal of the screen box, with
// horizontal pixels divided by the aspect ratio.
float Eye_distance(const projection_type& projection) {
  // A 400 by 300 box with aspect ratio 1 has a diagonal of 500; at 90 degrees the half angle's
  // tangent is 1, so the distance is 250.
  double across = projection.width / double(projection.aspect_ratio);
  double down = projection.height;
  double half_angle = 0.5 * Effective_field_of_view(&projection) * kPi / 180.0;
  return float(std::sqrt(across * across + down * down) * 0.5 / std::fabs(std::tan(half_angle)));
}

// A float truncated towards zero, held to the 32-bit range; not-a-number gives 0.
int32_t Truncate_to_int(float value) {
  // Not-a-number fails both comparisons below and would reach the cast, whose result is then
  // undefined.
  if (std::isnan(value)) return 0;
  // The limit is 2^31 because a float cannot hold 2^31 - 1 exactly; converting a value this large
  // to int32_t is undefined.
  if (value >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
  if (value <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return int32_t(value);
}

// The eye-space ray through the image-plane point (x, D, z), measured from the centre with z upwards.
ray_type Image_plane_ray(float x, float z) {
  const projection_type& projection = *current_projection_ptr;
  // Dividing x by the aspect ratio undoes the multiplication in Perspective_point_to_point. The
  // direction is not of unit length.
  return {zero_vector, {x / projection.aspect_ratio, projection.eye_distance[0], z}};
}

}  // namespace

void Init_project() { Free_projection(&current_projection_ptr); }

// The caller owns the result and releases it with Free_projection. Whatever kind is asked for, the
// projection maps in perspective; the request is only kept in requested_kind.
projection_type* New_projection(projection_kind_type kind, float field_of_view, screen_box_type screen_box,
                                float aspect_ratio) {
  // Checked before Eye_distance divides by it.
  if (aspect_ratio == 0.0f) OVError(kErrApplication, 0, __FILE__, __LINE__, "Invalid aspect ratio.");
  auto* projection = static_cast<projection_type*>(OVMalloc(sizeof(projection_type)));
  Check_allocation(projection, __FILE__, __LINE__);
  projection->kind = perspective;
  projection->requested_kind = kind;
  projection->field_of_view = field_of_view;
  projection->screen_box = screen_box;
  projection->aspect_ratio = aspect_ratio;
  projection->width = screen_box.h_max - screen_box.h_min;
  projection->height = screen_box.v_max - screen_box.v_min;
  // Halving in floating point keeps half pixels: bounds 0 and 639 give a centre of 319.5.
  projection->h_center = float((double(screen_box.h_min) + screen_box.h_max) * 0.5);
  projection->v_center = float((double(screen_box.v_min) + screen_box.v_max) * 0.5);
  // Eye_distance reads the width, height, aspect ratio and field of view, so those must be set
  // first.
  projection->eye_distance[0] = projection->eye_distance[1] = Eye_distance(*projection);
  return projection;
}

// Kinds other than perspective raise an error and return false, on which the callers fall back to
// a fixed result.
bool Check_perspective(projection_kind_type kind) {
  switch (kind) {
    case perspective:
      return true;
    case orthographic:
    case fisheye:
    case panoramic:
      break;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
  return false;
}

void Free_projection(projection_type** projection) {
  OVFree(*projection);
  *projection = nullptr;
}

// Not-a-number fails the comparisons too, and so counts as 60 degrees.
float Effective_field_of_view(const projection_type* projection) {
  float field_of_view = projection->field_of_view;
  return field_of_view > 0.0f && field_of_view < 180.0f ? field_of_view : kDefaultFieldOfView;
}

vector_type Project_point_to_point(const vector_type* p) {
  return Maps_in_perspective() ? Perspective_point_to_point(p) : *p;
}

// Eye space has y as depth and z up, while window y runs down. With distance 250, aspect ratio 1
// and centre (200, 150), the point (1, 2, 1) maps to (325, 25) and keeps its depth 2 as z.
vector_type Perspective_point_to_point(const vector_type* p) {
  const projection_type& projection = *current_projection_ptr;
  // A point at depth 0 is treated as if at depth 1, to avoid dividing by zero; the returned z is
  // still 0.
  float depth = p->y == 0.0f ? 1.0f : p->y;
  float distance = projection.eye_distance[0];
  return {(p->x / depth) * projection.aspect_ratio * distance + projection.h_center,
          projection.v_center - (p->z / depth) * distance, p->y};
}

vector_type Null_project_point_to_point(const vector_type* p) { return *p; }

// Truncation is towards zero, so both -0.5 and 0.5 land on pixel 0.
pixel_type Project_point_to_pixel(vector_type p) {
  vector_type q = Project_point_to_point(&p);
  return {Truncate_to_int(q.x), Truncate_to_int(q.y)};
}

vector2_type Project_point_to_point2(vector_type p) {
  vector_type q = Project_point_to_point(&p);
  return {q.x, q.y};
}

// Inverse of the example above: pixel (325, 25) gives the direction (125, 250, 125), parallel to
// (1, 2, 1).
ray_type Project_pixel_to_ray(pixel_type pixel) {
  if (!Maps_in_perspective()) return {zero_vector, y_vector};
  const projection_type& projection = *current_projection_ptr;
  return Image_plane_ray(float(pixel.h) - projection.h_center, projection.v_center - float(pixel.v));
}

// Takes q measured from the centre with y upwards; Project_window_point_to_ray converts window
// coordinates to this form.
ray_type Project_point2_to_ray(vector2_type q) {
  if (!Maps_in_perspective()) return {zero_vector, y_vector};
  return Image_plane_ray(q.x, q.y);
}

ray_type Project_window_point_to_ray(vector2_type point) {
  const projection_type& projection = *current_projection_ptr;
  return Project_point2_to_ray({point.x - projection.h_center, projection.v_center - point.y});
}

// Here q.z is minus the reciprocal of the depth, not the depth that Perspective_point_to_point
// returns. With distance 250 and aspect ratio 1, (125, 125, -0.5) gives w = 2 and the direction
// (1, 2, 1).
ray_type Project_point_to_ray(vector_type q) {
  if (!Maps_in_perspective()) return {zero_vector, y_vector};
  const projection_type& projection = *current_projection_ptr;
  float distance = projection.eye_distance[0];
  float w = -1.0f / q.z;
  return {zero_vector, {q.x / projection.aspect_ratio / distance * w, w, q.y / distance * w}};
}

// The ray starts at zero and its direction is scaled to the depth, so their sum is the eye-space
// point itself.
vector_type Reverse_project_point_to_point(vector_type q) {
  ray_type ray = Project_point_to_ray(q);
  return ray.origin + ray.direction;
}

// Screen coordinates are fractions of the box with y up; display ones are pixels from its top left
// corner. In a 400 by 300 box, (0.25, 0.25) becomes (100, 225).
vector_type Screen_to_display(vector_type s) {
  const projection_type& projection = *current_projection_ptr;
  return {s.x * float(projection.width), float((1.0 - double(s.y)) * projection.height), s.z};
}

// Inverse of Screen_to_display; the box's width and height must not be zero.
vector_type Display_to_screen(vector_type d) {
  const projection_type& projection = *current_projection_ptr;
  return {d.x / float(projection.width), 1.0f - d.y / float(projection.height), d.z};
}

// The buffer needs at least 13 bytes, for "orthographic" and its terminator.
char* Projection_kind_to_str(char* buffer, projection_kind_type kind) {
  return Copy_kind_name(buffer, kProjectionKindNames, kind);
}

void Write_projection_kind(projection_kind_type kind) {
  char buffer[16];
  OVPrintf("%s", Projection_kind_to_str(buffer, kind));
}
