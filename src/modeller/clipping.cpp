// Clipping planes, frustums and pyramids, and the line clippers.
#include "modeller/clipping.h"

#include <cfloat>
#include <cmath>

#include "foundation/console.h"
#include "modeller/records.h"

// Head of a linked list whose records are owned by the list; Init_clip_planes releases them all.
clipping_plane_type* clipping_planes_ptr = nullptr;

namespace {

// A position is kept when its height above the plane is at least this.
constexpr float kKeptHeight = 1e-6f;

// Clips against one plane and adds what it did to the region's or frustum's outputs: false when the plane
// rejects the whole line (both flags then set).
bool Clip_and_accumulate(line_type* line, bool* start_clipped, bool* end_clipped, float* t, const plane_type* plane) {
  // Clip_line_to_plane overwrites its flags, so it gets fresh ones, which are then merged into the
  // running totals.
  bool start = false;
  bool end = false;
  Clip_line_to_plane(line, &start, &end, t, plane);
  *start_clipped = *start_clipped || start;
  *end_clipped = *end_clipped || end;
  // Tests this plane's own flags, not the totals: a line cut at its start by one plane and at its
  // end by another has both totals set yet is still visible.
  return !(start && end);
}

bool Finite(vector_type v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Widens one component to double before any arithmetic, so that differences and products of large
// floats do not overflow.
double Wide(vector_type v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The crossing again in double precision, for a line or normal so large that single precision overflowed.
// Should even that leave single precision's range, the clipped end stays where it is.
vector_type Wide_crossing(const line_type& line, const plane_type& plane, bool start_clipped, float* t) {
  // h1 is the start's height above the plane and along the change in height from start to end, as
  // in Clip_line_to_plane.
  double h1 = 0.0, along = 0.0;
  for (int axis = 0; axis < 3; ++axis) {
    h1 += (Wide(line.start, axis) - Wide(plane.point, axis)) * Wide(plane.normal, axis);
    along += Wide(plane.normal, axis) * (Wide(line.end, axis) - Wide(line.start, axis));
  }
  double wide_t = -h1 / along;
  double crossing[3];
  // Comparing with <= also fails for a value that is not a number, so both that and an overflow
  // lead to the fallback below.
  bool fits = std::fabs(wide_t) <= FLT_MAX;
  for (int axis = 0; axis < 3; ++axis) {
    crossing[axis] = Wide(line.start, axis) + (Wide(line.end, axis) - Wide(line.start, axis)) * wide_t;
    fits = fits && std::fabs(crossing[axis]) <= FLT_MAX;
  }
  // The fallback returns the clipped end itself, with the matching fraction: 0 for the start, 1
  // for the end.
  if (!fits) {
    *t = start_clipped ? 0.0f : 1.0f;
    return start_clipped ? line.start : line.end;
  }
  *t = float(wide_t);
  return {float(crossing[0]), float(crossing[1]), float(crossing[2])};
}

}  // namespace

line_type To_line(vector_type start, vector_type end) { return {start, end}; }

// The normal is stored as given, not normalised. Heights scale with its length, so a normal of
// length 2 doubles them and halves the distance at which kKeptHeight is reached.
plane_type To_plane(vector_type point, vector_type normal) { return {point, normal}; }

plane_type Reverse_plane(plane_type plane) { return {plane.point, -plane.normal}; }

void Init_clip_planes() {
  Free_record_list(clipping_planes_ptr);
  clipping_planes_ptr = nullptr;
}

// The normal is negated on storing, so the kept side is the one the given normal points away from:
// a plane at the origin with normal (0, 0, 1) keeps z = -2, whose height becomes 2, and cuts z =
// 2.
void Push_clipping_plane(clipping_plane_type** stack, vector_type point, vector_type normal) {
  clipping_plane_type* plane = Allocate_records<clipping_plane_type>(1, __FILE__, __LINE__);
  plane->plane = To_plane(point, -normal);
  plane->next = *stack;
  *stack = plane;
}

void Pop_clipping_plane(clipping_plane_type** stack) {
  clipping_plane_type* top = *stack;
  // Popping an empty stack does nothing. Below, the head moves on before the record is freed, as
  // its next link is unreadable afterwards.
  if (!top) return;
  *stack = top->next;
  OVFree(top);
}

void Clip_line_to_plane(line_type* line, bool* start_clipped, bool* end_clipped, float* t, const plane_type* plane) {
  float h1 = Dot_product(line->start - plane->point, plane->normal);
  float h2 = Dot_product(line->end - plane->point, plane->normal);
  *start_clipped = h1 < kKeptHeight;
  *end_clipped = h2 < kKeptHeight;
  // With both ends on the same side there is no crossing: the line and t stay untouched, and the
  // flags are both false for a kept line or both true for a rejected one.
  if (*start_clipped == *end_clipped) return;
  // For a start at height -1 and an end at height 3 the change is 4, so t is 0.25 and the start
  // moves a quarter of the way along. t refers to the line as it was on entry.
  vector_type direction = line->end - line->start;
  *t = -h1 / Dot_product(plane->normal, direction);
  vector_type crossing = line->start + direction * *t;
  if (!Finite(crossing)) crossing = Wide_crossing(*line, *plane, *start_clipped, t);
  if (*start_clipped)
    line->start = crossing;
  else
    line->end = crossing;
}

void Clip_line_to_origin_plane(line_type* line, bool* start_clipped, bool* end_clipped, float* t,
                               const vector_type* normal) {
  const plane_type plane{zero_vector, *normal};
  Clip_line_to_plane(line, start_clipped, end_clipped, t, &plane);
}

void Clip_line_to_region(line_type* line, bool* visible, bool* start_clipped, bool* end_clipped, float* t,
                         const clipping_plane_type* planes) {
  *visible = true;
  *start_clipped = false;
  *end_clipped = false;
  // Stops at the first plane that rejects the line. Each plane works on what earlier ones left, so
  // t belongs to the last cut and is a fraction of the line just before it; an empty list leaves
  // the line whole and t unset.
  for (const clipping_plane_type* plane = planes; plane && *visible; plane = plane->next)
    *visible = Clip_and_accumulate(line, start_clipped, end_clipped, t, &plane->plane);
}

frustum_type To_frustum(vector_type first, vector_type second, vector_type third, vector_type fourth) {
  // The flag needs both pairs of normals less than 90 degrees apart. For a pyramid with corners at
  // height 1 and ±2 sideways, each product is positive and the flag is 1; at ±1 the products are 0
  // and so is the flag.
  int32_t flag = Dot_product(first, second) > 0.0f && Dot_product(third, fourth) > 0.0f ? 1 : 0;
  return {flag, first, second, third, fourth};
}

bool Point_in_frustum(vector_type point, const frustum_type* frustum) {
  // The point is taken relative to the apex, as every side passes through the origin. A point
  // exactly on a side counts as inside, whereas the line clippers ask for a height of kKeptHeight.
  return Dot_product(point, frustum->first) >= 0.0f && Dot_product(point, frustum->second) >= 0.0f &&
         Dot_product(point, frustum->third) >= 0.0f && Dot_product(point, frustum->fourth) >= 0.0f;
}

void Clip_line_to_frustum(line_type* line, bool* visible, bool* start_clipped, bool* end_clipped,
                          const frustum_type* frustum) {
  *visible = true;
  *start_clipped = false;
  *end_clipped = false;
  // A line rejected by a later side may already have been shortened by an earlier one, so callers
  // that still need the original pass a copy.
  const vector_type* normals[4] = {&frustum->fourth, &frustum->third, &frustum->second, &frustum->first};
  float t = 0.0f;
  for (int k = 0; k < 4 && *visible; ++k) {
    const plane_type plane{zero_vector, *normals[k]};
    *visible = Clip_and_accumulate(line, start_clipped, end_clipped, &t, &plane);
  }
}

bool Frustum_clips_line(const frustum_type* frustum, const line_type* line) {
  line_type copy = *line;
  bool visible = false;
  bool start_clipped = false;
  bool end_clipped = false;
  Clip_line_to_frustum(&copy, &visible, &start_clipped, &end_clipped, frustum);
  // True only for a line that is partly inside; one wholly inside or wholly outside gives false.
  return visible && (start_clipped || end_clipped);
}

void Clip_line_to_anti_frustum(line_type* line, line_type* second, bool* visible, bool* second_visible,
                               bool* start_clipped, bool* end_clipped, const frustum_type* frustum) {
  *second = *line;
  line_type inside = *line;
  bool inside_visible = false;
  Clip_line_to_frustum(&inside, &inside_visible, start_clipped, end_clipped, frustum);
  *second_visible = false;
  if (!inside_visible) {
    *visible = true;
  } else if (!*start_clipped) {
    *visible = *end_clipped;
    if (*end_clipped) line->start = inside.end;
  } else {
    *visible = true;
    if (*end_clipped) {
      *second_visible = true;
      second->start = inside.end;
    }
    line->end = inside.start;
  }
  *start_clipped = !*start_clipped;
  *end_clipped = !*end_clipped;
}

pyramid_type To_pyramid(vector_type apex, vector_type c1, vector_type c2, vector_type c3, vector_type c4) {
  pyramid_type pyramid;
  pyramid.apex = apex;
  const vector_type corners[4] = {c1, c2, c3, c4};
  for (int k = 0; k < 4; ++k) {
    pyramid.corner[k] = corners[k];
    pyramid.edge[k] = corners[k] - apex;
  }
  const vector_type* e = pyramid.edge;
  // Each side is spanned by two neighbouring edges, which run round the pyramid as c1, c3, c4, c2,
  // so the first and second normals belong to opposite sides, as do the third and fourth. The
  // normals point inward only for one handedness of the corners; swapping c2 and c3 turns them all
  // outward.
  pyramid.frustum = To_frustum(Cross_product(e[0], e[2]), Cross_product(e[3], e[1]), Cross_product(e[1], e[0]),
                               Cross_product(e[2], e[3]));
  return pyramid;
}

ortho_region_type To_ortho_region(plane_type p1, plane_type p2, plane_type p3, plane_type p4, plane_type p5) {
  return {{p1, p2, p3, p4, p5}};
}

void Write_line(const line_type* line) {
  OVPrintf("point1 = % .5E% .5E% .5E\n", double(line->start.x), double(line->start.y), double(line->start.z));
  OVPrintf("point2 = % .5E% .5E% .5E\n", double(line->end.x), double(line->end.y), double(line->end.z));
}
