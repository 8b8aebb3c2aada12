// Primitive constructors.
#include "render/primitives.h"

#include <cmath>
#include <vector>

#include "foundation/coord_axes.h"
#include "modeller/extents.h"
#include "render/surface_data.h"

namespace {

constexpr float kTiny = 1e-6f;  // radii below this make a shape absent

bool Tiny(float value) { return std::fabs(value) < kTiny; }

// The value less its whole turns.
float Whole_turns_off(float degrees) {
  double value = degrees;
  return static_cast<float>(value - 360.0 * std::trunc(value / 360.0));
}

float Fold_latitude(float degrees) {
  float value = Whole_turns_off(degrees);
  if (value > 90.0f) return value - 180.0f;
  if (value < -90.0f) return value + 180.0f;
  return value;
}

void Set_longitudes(object_inst_type* inst, float start, float end) {
  Fix_longitude_range(&start, &end);
  inst->longitude_min = start;
  inst->longitude_max = end;
}

// A ring or torus given its inner radius larger than its outer is the shape between the two: the radii are
// exchanged, the outer keeping its sign so that the frame keeps its turn. True when they were. The torus's tube
// then runs the other way round: a tube angle names the point half a turn on.
bool Inside_out_radii(float* inner, float* outer) {
  if (!(std::fabs(*inner) > std::fabs(*outer))) return false;
  const float larger = std::copysign(*inner, *outer);
  *inner = std::fabs(*outer);
  *outer = larger;
  return true;
}

// x and y axes scaled; the y axis turned so the frame keeps its handedness when the z axis points down.
void Scale_across(trans_type* trans, float x_scale, float y_scale) {
  trans->x_axis *= x_scale;
  trans->y_axis *= y_scale;
  if (trans->z_axis.z < 0.0f) trans->y_axis = Reverse_vector(trans->y_axis);
}

vector_type Midpoint(vector_type a, vector_type b) { return (a + b) * 0.5f; }

// The frame of an axis between two ends: centre at the middle, z axis to end 1, radius across.
object_inst_type* Axial(object_kind_type kind, vector_type end1, vector_type end2, float radius, float start,
                        float end) {
  if (Tiny(radius)) return nullptr;
  object_inst_type* inst = New_geom_object_inst(kind);
  Set_longitudes(inst, start, end);
  vector_type centre = Midpoint(end1, end2);
  vector_type axis = end1 - centre;
  inst->trans = Vector_to_trans(&centre, &axis);
  Scale_across(&inst->trans, radius, radius);
  return inst;
}

// A cone-like shape: radius 1 at z = -1, the ratio of the radii (datum) at z = +1 toward the smaller one.
// Radii count by their magnitude, as every round shape's do.
object_inst_type* Tapered(object_kind_type kind, vector_type end1, vector_type end2, float r1, float r2, float start,
                          float end) {
  r1 = std::fabs(r1);
  r2 = std::fabs(r2);
  if (Tiny(r1) && Tiny(r2)) return nullptr;
  object_inst_type* inst = New_geom_object_inst(kind);
  Set_longitudes(inst, start, end);
  bool second_larger = r2 > r1;
  float larger = second_larger ? r2 : r1;
  float smaller = second_larger ? r1 : r2;
  vector_type small_end = second_larger ? end1 : end2;
  inst->datum = smaller / larger;
  vector_type centre = Midpoint(end1, end2);
  vector_type axis = small_end - centre;
  inst->trans = Vector_to_trans(&centre, &axis);
  Scale_across(&inst->trans, larger, larger);
  return inst;
}

// A flat round shape around a normal, its outer radius across.
object_inst_type* Round(object_kind_type kind, vector_type centre, vector_type normal, float radius, float start,
                        float end) {
  object_inst_type* inst = New_geom_object_inst(kind);
  Set_longitudes(inst, start, end);
  inst->trans = Vector_to_trans(&centre, &normal);
  Scale_across(&inst->trans, radius, radius);
  return inst;
}

trans_type Triangle_trans(vector_type a, vector_type b, vector_type c) {
  vector_type x = (b - a) * 0.5f;
  vector_type y = (c - a) * 0.5f;
  return {Midpoint(b, c), x, y, Cross_product(x, y)};
}

// A normal carried into a frame's local coordinates through its two tangents.
vector_type Normal_to_axes(vector_type normal, const coord_axes_type* axes) {
  binormal_type binormal = Normal_to_binormal(normal);
  Transform_binormal_to_axes(&binormal, axes);
  return Binormal_to_normal(binormal);
}

vector_type Multiply(vector_type a, vector_type b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }

// The unit box over the positions that make it: its map (scales at least 1e-6), with every position given
// (those outside the making set too) mapped into it.
trans_type Unit_box(const std::vector<vector_type*>& making, const std::vector<vector_type*>& mapped) {
  float box[kExtentBoxSize];
  Init_extent_box(box);
  for (const vector_type* p : making) Extend_extent_box_to_point(box, *p);
  trans_type trans = Unit_box_trans(box);
  vector_type scales = Half_sizes(trans);
  for (vector_type* p : mapped) *p = Vector_divide(*p - trans.origin, scales);
  return trans;
}

// The positions (and normals) of every contour of a polygon chain, the outer contour's first.
struct contour_points_type {
  std::vector<vector_type*> outer, all, normals;
};

// The normal of an outline from all its corners (Newell's sum), in the sense in which three corners in turn
// give it: for an outline whose first three corners are repeated or in line.
vector_type Outline_normal(const std::vector<vector_type*>& outline) {
  vector_type n = zero_vector;
  for (size_t i = 0; i < outline.size(); ++i) {
    const vector_type p = *outline[i], q = *outline[(i + 1) % outline.size()];
    n += vector_type{(q.y - p.y) * (p.z + q.z), (q.z - p.z) * (p.x + q.x), (q.x - p.x) * (p.y + q.y)};
  }
  return n;
}

template <typename contour_type>
contour_points_type Contour_points(contour_type* polygon) {
  contour_points_type points;
  for (contour_type* contour = polygon; contour; contour = contour->next) {
    for (auto* v = contour->vertices; v; v = v->next) {
      if (contour == polygon) points.outer.push_back(&v->position);
      points.all.push_back(&v->position);
      if constexpr (requires { v->normal; }) points.normals.push_back(&v->normal);
    }
  }
  return points;
}

// A polygon's frame: its plane (from its first three outer vertices) and the unit box of its outer contour
// within that plane; positions and normals are carried into it. False for fewer than three vertices.
template <typename contour_type>
bool Frame_polygon(contour_type* polygon, trans_type* trans) {
  contour_points_type points = Contour_points(polygon);
  if (points.outer.size() < 3) return false;
  vector_type a = *points.outer[0], b = *points.outer[1], c = *points.outer[2];
  vector_type n = Cross_product(a - b, c - b);
  if (Vector_length(n) == 0.0f) n = Outline_normal(points.outer);
  trans_type plane = Vector_to_trans(&a, &n);
  coord_axes_type axes;
  Trans_to_axes(&axes, &plane);
  for (vector_type* p : points.all) Transform_point_to_axes(p, &axes);
  for (vector_type* normal : points.normals) *normal = Normal_to_axes(*normal, &axes);
  *trans = Unit_box(points.outer, points.all);
  vector_type scales = Half_sizes(*trans);
  for (vector_type* normal : points.normals) *normal = Multiply(*normal, scales);
  Transform_trans(trans, &plane);
  return true;
}

// An instance over a point set or polyline, its points moved into their unit box; null for no list.
template <typename list_type>
object_inst_type* Point_list(object_kind_type kind, list_type* list) {
  if (!list) return nullptr;
  std::vector<vector_type*> positions;
  for (point_node_type* p = list->points; p; p = p->next) positions.push_back(&p->position);
  object_inst_type* inst = New_geom_object_inst(kind);
  inst->trans = Unit_box(positions, positions);
  return inst;
}

// A light's frame: origin 0, its axes (the unit vectors or a frame around its direction) times the
// brightness.
object_inst_type* Light(object_kind_type kind, trans_type frame, float brightness, bool shadows) {
  object_inst_type* inst = New_geom_object_inst(kind);
  inst->trans = {zero_vector, frame.x_axis * brightness, frame.y_axis * brightness, frame.z_axis * brightness};
  inst->shadows = shadows;
  return inst;
}

trans_type Direction_frame(vector_type direction) {
  vector_type unit = Normalize(direction);
  return Vector_to_trans(&zero_vector, &unit);
}

}  // namespace

void Fix_longitude_range(float* start, float* end) {
  *start = Whole_turns_off(*start);
  *end = Whole_turns_off(*end);
  if (*start < 0.0f) *start += 360.0f;
  if (*end <= 0.0f) *end += 360.0f;
}

object_inst_type* Init_sphere(vector_type centre, float radius, float longitude_start, float longitude_end,
                              float latitude_start, float latitude_end) {
  if (Tiny(radius)) return nullptr;
  object_inst_type* inst = New_geom_object_inst(sphere_object);
  Set_longitudes(inst, longitude_start, longitude_end);
  float a = Fold_latitude(latitude_start), b = Fold_latitude(latitude_end);
  inst->latitude_min = std::fmin(a, b);
  inst->latitude_max = std::fmax(a, b);
  inst->trans = {centre, x_vector * radius, y_vector * radius, z_vector * radius};
  return inst;
}

object_inst_type* Init_cylinder(vector_type end1, vector_type end2, float radius, float longitude_start,
                                float longitude_end) {
  return Axial(cylinder_object, end1, end2, radius, longitude_start, longitude_end);
}

object_inst_type* Init_cone(vector_type end1, vector_type end2, float radius1, float radius2, float longitude_start,
                            float longitude_end) {
  return Tapered(cone_object, end1, end2, radius1, radius2, longitude_start, longitude_end);
}

object_inst_type* Init_paraboloid(vector_type end1, vector_type end2, float radius, float longitude_start,
                                  float longitude_end) {
  return Axial(paraboloid_object, end1, end2, radius, longitude_start, longitude_end);
}

object_inst_type* Init_hyperboloid1(vector_type end1, vector_type end2, float radius1, float radius2,
                                    float longitude_start, float longitude_end) {
  return Tapered(hyperboloid1_object, end1, end2, radius1, radius2, longitude_start, longitude_end);
}

object_inst_type* Init_hyperboloid2(vector_type end1, vector_type end2, float radius, float shape,
                                    float longitude_start, float longitude_end) {
  // From a shape of -0.5 down the surface is no hyperboloid: flat at -0.5, then an ellipsoid whose part from
  // the apex to the rim bulges out of the shape's unit box.
  if (!(shape > -0.5f)) return nullptr;
  object_inst_type* inst = Axial(hyperboloid2_object, end1, end2, radius, longitude_start, longitude_end);
  if (inst) inst->datum = shape;
  return inst;
}

object_inst_type* Init_plane(vector_type origin, vector_type normal) {
  object_inst_type* inst = New_geom_object_inst(plane_object);
  inst->trans = Vector_to_trans(&origin, &normal);
  return inst;
}

object_inst_type* Init_disk(vector_type centre, vector_type normal, float radius, float longitude_start,
                            float longitude_end) {
  if (Tiny(radius)) return nullptr;
  return Round(disk_object, centre, normal, radius, longitude_start, longitude_end);
}

object_inst_type* Init_ring(vector_type centre, vector_type normal, float inner_radius, float outer_radius,
                            float longitude_start, float longitude_end) {
  if (inner_radius == outer_radius || Tiny(outer_radius)) return nullptr;
  Inside_out_radii(&inner_radius, &outer_radius);
  object_inst_type* inst = Round(ring_object, centre, normal, outer_radius, longitude_start, longitude_end);
  inst->datum = std::fabs(inner_radius / outer_radius);
  return inst;
}

object_inst_type* Init_triangle(vector_type vertex1, vector_type vertex2, vector_type vertex3) {
  object_inst_type* inst = New_geom_object_inst(triangle_object);
  inst->trans = Triangle_trans(vertex1, vertex2, vertex3);
  return inst;
}

object_inst_type* Init_parallelogram(vector_type corner, vector_type edge1, vector_type edge2) {
  object_inst_type* inst = New_geom_object_inst(parallelogram_object);
  vector_type x = edge1 * 0.5f, y = edge2 * 0.5f;
  inst->trans = {corner + x + y, x, y, Cross_product(x, y)};
  return inst;
}

object_inst_type* Init_polygon(polygon_type* polygon) {
  trans_type trans;
  if (!polygon || !Frame_polygon(polygon, &trans)) return nullptr;
  object_inst_type* inst = New_geom_object_inst(flat_polygon_object);
  inst->polygon = polygon;
  inst->trans = trans;
  return inst;
}

object_inst_type* Init_torus(vector_type centre, vector_type normal, float inner_radius, float outer_radius,
                             float longitude_start, float longitude_end, float latitude_start, float latitude_end) {
  if (Tiny(std::fabs(inner_radius) - std::fabs(outer_radius)) || Tiny(outer_radius)) return nullptr;  // no tube
  object_inst_type* inst = New_geom_object_inst(torus_object);
  Set_longitudes(inst, longitude_start, longitude_end);
  Fix_longitude_range(&latitude_start, &latitude_end);
  if (Inside_out_radii(&inner_radius, &outer_radius) && !(latitude_start == 0.0f && latitude_end == 360.0f)) {
    latitude_start += 180.0f;  // the tube turned half round: the same points, from the same tube angles
    latitude_end += 180.0f;
    Fix_longitude_range(&latitude_start, &latitude_end);
  }
  inst->latitude_min = latitude_start;
  inst->latitude_max = latitude_end;
  inst->datum = (1.0f - std::fabs(inner_radius / outer_radius)) * 0.5f;
  inst->trans = Vector_to_trans(&centre, &normal);
  inst->trans.z_axis = Normalize(normal) * (outer_radius * inst->datum);
  Scale_across(&inst->trans, outer_radius, outer_radius);
  return inst;
}

object_inst_type* Init_block(vector_type corner, vector_type edge1, vector_type edge2, vector_type edge3) {
  object_inst_type* inst = New_geom_object_inst(block_object);
  vector_type x = edge1 * 0.5f, y = edge2 * 0.5f, z = edge3 * 0.5f;
  inst->trans = {corner + x + y + z, x, y, z};
  return inst;
}

object_inst_type* Init_shaded_triangle(vector_type vertex1, vector_type vertex2, vector_type vertex3,
                                       vector_type normal1, vector_type normal2, vector_type normal3) {
  object_inst_type* inst = New_geom_object_inst(shaded_triangle_object);
  inst->trans = Triangle_trans(vertex1, vertex2, vertex3);
  coord_axes_type axes;
  Trans_to_axes(&axes, &inst->trans);
  inst->normals = New_triangle_normals(Normal_to_axes(normal1, &axes), Normal_to_axes(normal2, &axes),
                                       Normal_to_axes(normal3, &axes));
  return inst;
}

object_inst_type* Init_shaded_polygon(shaded_polygon_type* polygon) {
  trans_type trans;
  if (!polygon || !Frame_polygon(polygon, &trans)) return nullptr;
  object_inst_type* inst = New_geom_object_inst(shaded_polygon_object);
  inst->shaded_polygon = polygon;
  inst->trans = trans;
  return inst;
}

object_inst_type* Init_mesh(mesh_type* mesh, bool smooth, bool weld_vertices, bool closed) {
  if (!mesh || !mesh->vertices) return nullptr;
  std::vector<vector_type*> positions;
  for (mesh_vertex_type* v = mesh->vertices; v; v = v->next) positions.push_back(&v->position);
  object_inst_type* inst = New_geom_object_inst(mesh_object);
  inst->trans = Unit_box(positions, positions);
  vector_type scales = Half_sizes(inst->trans);
  for (mesh_vertex_type* v = mesh->vertices; v; v = v->next) v->normal = Multiply(v->normal, scales);
  inst->mesh = mesh;
  inst->smooth = smooth;
  inst->weld_vertices = weld_vertices;
  inst->closed = closed;
  return inst;
}

object_inst_type* Init_blob(metaball_type* metaballs, float threshold) {
  if (!metaballs) return nullptr;
  float box[kExtentBoxSize], ball[kExtentBoxSize];
  Init_extent_box(box);
  for (const metaball_type* m = metaballs; m; m = m->next) {
    Extend_extent_box_to_extent_box(box, Metaball_extents(ball, m));
  }
  object_inst_type* inst = New_geom_object_inst(blob_object);
  Extent_box_trans(&inst->trans, box);
  inst->blob_scales = Half_sizes(inst->trans);
  for (metaball_type* m = metaballs; m; m = m->next) m->centre -= inst->trans.origin;
  inst->threshold = threshold;
  inst->metaballs = metaballs;
  return inst;
}

object_inst_type* Init_points(points_type* points) {
  object_inst_type* inst = Point_list(points_object, points);
  if (inst) inst->points = points;
  return inst;
}

object_inst_type* Init_lines(lines_type* lines) {
  object_inst_type* inst = Point_list(lines_object, lines);
  if (inst) inst->lines = lines;
  return inst;
}

object_inst_type* Init_volume(volume_type* volume) {
  if (!volume) return nullptr;
  object_inst_type* inst = New_geom_object_inst(volume_object);
  float box[kExtentBoxSize];
  Volume_extents(box, volume);
  Extent_box_trans(&inst->trans, box);
  Transform_volume(volume, box);
  inst->volume = volume;
  return inst;
}

object_inst_type* Init_clipping_plane(vector_type origin, vector_type normal) {
  object_inst_type* inst = New_geom_object_inst(clipping_plane);
  inst->trans = Vector_to_trans(&origin, &normal);
  return inst;
}

object_inst_type* Init_distant_light(vector_type direction, float brightness, bool shadows) {
  return Light(distant_light, Direction_frame(direction), brightness, shadows);
}

object_inst_type* Init_point_light(float brightness, bool shadows) {
  return Light(point_light, unit_trans, brightness, shadows);
}

object_inst_type* Init_spot_light(vector_type direction, float brightness, float spot_angle, bool shadows) {
  object_inst_type* inst = Light(spot_light, Direction_frame(direction), brightness, shadows);
  inst->spot_angle = spot_angle;
  return inst;
}
