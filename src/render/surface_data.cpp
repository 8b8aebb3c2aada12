// The working arrays of the current surface and the passes that fill, transform and project them and decide
// facing and silhouettes.
#include "render/surface_data.h"

#include <algorithm>
#include <cmath>

#include "foundation/coord_axes.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "modeller/b_rep.h"
#include "render/projections.h"

namespace {

// One growable array of working records: capacity the largest count so far, count the current surface's.
template <class T>
struct work_array_type {
  // Storage from OVRealloc, on which no constructor runs: a record holds leftovers until a fill
  // pass writes it.
  T* records = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
};

// One set of arrays serves every surface, so preparing the next surface overwrites the records of
// the last.
work_array_type<point_data_type> s_Points;
work_array_type<vertex_data_type> s_Vertices;
work_array_type<edge_data_type> s_Edges;
work_array_type<face_data_type> s_Faces;

// The last projection pass mapped the points onto the picture (else it kept their eye-space positions).
bool s_points_projected = true;

template <class T>
void Forget_array(work_array_type<T>* array) {
  OVFree(array->records);
  *array = work_array_type<T>{};
}

// Makes room for count records (growing only) and sets the current count.
template <class T>
void Size_array(work_array_type<T>* array, int32_t count) {
  // Counts of 100, 40 and 120 in turn allocate 100, reuse them, then reallocate to 120. Growing
  // may move the block, so a pointer from a Get function must not be kept across the preparation
  // of another surface.
  if (count > array->capacity) {
    void* grown = OVRealloc(array->records, size_t(count) * sizeof(T));
    Check_allocation(grown, __FILE__, __LINE__);
    array->records = static_cast<T*>(grown);
    array->capacity = count;
  }
  array->count = count;
}

// Calls fill(record, geometry) for each geometry record of the table (when indexed) or the list, up to count.
template <class T, class G, class F>
void Fill_from_geometry(T* records, int32_t count, G* table, G* list, F fill) {
  // With a table the list is ignored. A list shorter than count ends the fill early, and the
  // records after it keep whatever they held.
  for (int32_t i = 0; i < count; i++) {
    G* geometry = table ? &table[i] : list;
    if (!geometry) return;
    fill(&records[i], geometry);
    if (!table) list = list->next;
  }
}

// Uses only the three axes and leaves out the translation, which is right for directions such as
// normals but not for positions.
vector_type Map_by_axes(const trans_type& t, vector_type v) {
  return t.x_axis * v.x + t.y_axis * v.y + t.z_axis * v.z;
}

bool Inside_unit_box(vector_type p) {
  return p.x >= -1.0f && p.x <= 1.0f && p.y >= -1.0f && p.y <= 1.0f && p.z >= -1.0f && p.z <= 1.0f;
}

// The point where a face's first cycle starts, or null when that cycle has no directed edge.
const point_type* First_face_point(const face_type* face) {
  // Looks only at the first cycle; the directed edge's orientation tells which end of the shared
  // edge it starts from.
  const directed_edge_type* directed = face->first_cycle ? face->first_cycle->first_directed_edge : nullptr;
  if (!directed) return nullptr;
  return directed->orientation ? directed->edge->first_point : directed->edge->second_point;
}

// Brings the eye, the origin of eye space, into the surface's own space, so the untransformed
// geometry can be tested directly. With the eye at (0,-5,0), a face through (0,-1,0) with normal
// (0,-1,0) gives 4 * -1 = -4 and faces the eye; one through (0,1,0) with normal (0,1,0) gives 6
// and does not.
void Find_perspective_visibility(surface_type* surface, const coord_axes_type* axes) {
  vector_type eye = zero_vector;
  Transform_point_to_axes(&eye, axes);
  if (Inside_unit_box(eye)) return;
  for (const face_type* face = surface->topology->first_face; face; face = face->next) {
    const point_type* point = First_face_point(face);
    if (!point) return;
    vector_type to_face = point->point_geometry->position - eye;
    s_Faces.records[face->id].front_facing = Dot_product(to_face, face->face_geometry->normal) < 0.0f;
  }
}

// Parallel view lines share one direction, eye-space y, so no eye position is needed and there is
// no unit box test. A face seen edge-on gives 0 and counts as facing away.
void Find_orthographic_visibility(surface_type* surface, const coord_axes_type* axes) {
  vector_type direction = y_vector;
  Transform_vector_to_axes(&direction, axes);
  for (const face_type* face = surface->topology->first_face; face; face = face->next) {
    if (First_face_point(face))
      s_Faces.records[face->id].front_facing = Dot_product(direction, face->face_geometry->normal) < 0.0f;
  }
}

// Faces without a directed edge have nothing to draw or shade: they never face the eye.
void Mark_faces_with_edges(surface_type* surface) {
  for (const face_type* face = surface->topology->first_face; face; face = face->next)
    s_Faces.records[face->id].front_facing = First_face_point(face) != nullptr;
}

// The edge's new state from the facing of its faces; an edge without faces keeps its state.
int32_t Edge_silhouette(const edge_type* edge, int32_t state) {
  // An edge with a single face is a border and so is on the silhouette. With two, front and back
  // give on_silhouette, back and back give hidden_silhouette, and front and front leave the state
  // as it was, undecided after Init_edge_data.
  const face_ref_type* first = edge->first_face_ref;
  if (!first) return state;
  if (!first->next) return on_silhouette;
  bool front = s_Faces.records[first->face->id].front_facing;
  bool other_front = s_Faces.records[first->next->face->id].front_facing;
  if (front != other_front) return on_silhouette;
  return front ? state : hidden_silhouette;
}

// A silhouette edge overrides what other edges said about a point, and a hidden edge never lowers
// a point already on the silhouette. The result therefore does not depend on the order in which
// edges are visited.
void Mark_edge_points(const edge_type* edge, int32_t state) {
  point_data_type* first = &s_Points.records[edge->first_point->id];
  point_data_type* second = &s_Points.records[edge->second_point->id];
  switch (state) {
    case on_silhouette:
      first->silhouette = second->silhouette = on_silhouette;
      return;
    case hidden_silhouette:
      if (first->silhouette != on_silhouette) first->silhouette = hidden_silhouette;
      if (second->silhouette != on_silhouette) second->silhouette = hidden_silhouette;
      return;
    case undecided_silhouette:
      return;
  }
  OVError(kErrBadCase, state, __FILE__, __LINE__, nullptr);
}

}  // namespace

void Init_xform_b_rep() {
  Forget_array(&s_Points);
  Forget_array(&s_Vertices);
  Forget_array(&s_Edges);
  Forget_array(&s_Faces);
  s_points_projected = true;
}

void Init_point_data(surface_type* surface) {
  Size_array(&s_Points, surface->topology->point_count);
  const geometry_type* geometry = surface->geometry;
  // Records are filled in geometry order but read by topology id, so the two orders must agree.
  Fill_from_geometry(s_Points.records, s_Points.count, geometry->point_array, geometry->first_point,
                     [](point_data_type* data, const point_geometry_type* point) {
                       *data = point_data_type{};
                       // The position is copied, so later transforms change the record and leave
                       // the surface's geometry as it is.
                       data->position = point->position;
                       data->silhouette = undecided_silhouette;
                     });
}

void Init_vertex_data(surface_type* surface) {
  Size_array(&s_Vertices, surface->topology->vertex_count);
  const geometry_type* geometry = surface->geometry;
  Fill_from_geometry(s_Vertices.records, s_Vertices.count, geometry->vertex_array, geometry->first_vertex,
                     [](vertex_data_type* data, const vertex_geometry_type* vertex) {
                       *data = vertex_data_type{};
                       data->normal = vertex->normal;
                       data->u_axis = vertex->u_tangent;
                       data->v_axis = vertex->v_tangent;
                     });
}

void Init_edge_data(surface_type* surface) {
  Size_array(&s_Edges, surface->topology->edge_count);
  // Edges have no geometry to copy, so the topology list is walked and records are reached by id;
  // an id beyond the count is skipped instead of written past the array.
  for (const edge_type* edge = surface->topology->first_edge; edge; edge = edge->next)
    if (edge->id < s_Edges.count) s_Edges.records[edge->id].silhouette = undecided_silhouette;
}

void Init_face_data(surface_type* surface) {
  Size_array(&s_Faces, surface->topology->face_count);
  const geometry_type* geometry = surface->geometry;
  Fill_from_geometry(s_Faces.records, s_Faces.count, geometry->face_array, geometry->first_face,
                     [](face_data_type* data, const face_geometry_type* face) {
                       *data = face_data_type{};
                       data->normal = face->normal;
                     });
  // Has to follow the fill, which clears front_facing along with the rest of the record.
  Mark_faces_with_edges(surface);
}

point_data_type* Get_point_data(int index) { return &s_Points.records[index]; }
vertex_data_type* Get_vertex_data(int index) { return &s_Vertices.records[index]; }
edge_data_type* Get_edge_data(int index) { return &s_Edges.records[index]; }
face_data_type* Get_face_data(int index) { return &s_Faces.records[index]; }

int Point_data_count() { return s_Points.count; }
int Vertex_data_count() { return s_Vertices.count; }
int Face_data_count() { return s_Faces.count; }

// Works in place, so calls add up: object to world first, then world to eye. Cached pixels and
// projected positions are not refreshed.
void Transform_point_geometry(const trans_type* t) {
  for (int32_t i = 0; i < s_Points.count; i++) Transform_point(&s_Points.records[i].position, t);
}

// Normals go through the normal transformation, which keeps them perpendicular to the surface
// under uneven scaling. That can change their length, so each is made unit length again.
void Transform_vertex_geometry(const trans_type* t) {
  trans_type normal_trans = Normal_trans(t);
  for (int32_t i = 0; i < s_Vertices.count; i++) {
    vector_type* normal = &s_Vertices.records[i].normal;
    *normal = Map_by_axes(normal_trans, *normal);
    NormalizeInPlace(normal);
  }
}

// Negates in place, so a second call restores the normals. The front_facing flags are not touched.
void Reverse_normal_geometry() {
  for (int32_t i = 0; i < s_Vertices.count; i++) s_Vertices.records[i].normal = -s_Vertices.records[i].normal;
  for (int32_t i = 0; i < s_Faces.count; i++) s_Faces.records[i].normal = -s_Faces.records[i].normal;
}

void Transform_face_geometry(const trans_type* t) {
  trans_type normal_trans = Normal_trans(t);
  for (int32_t i = 0; i < s_Faces.count; i++) {
    vector_type* normal = &s_Faces.records[i].normal;
    *normal = Normalize(Map_by_axes(normal_trans, *normal));
  }
}

void Transform_uv_axis_geometry(const trans_type* t) {
  trans_type normal_trans = Normal_trans(t);
  for (int32_t i = 0; i < s_Vertices.count; i++) {
    vertex_data_type* data = &s_Vertices.records[i];
    data->u_axis = Map_by_axes(normal_trans, data->u_axis);
    data->v_axis = Map_by_axes(normal_trans, data->v_axis);
  }
}

void Project_points_to_pixels() {
  for (int32_t i = 0; i < s_Points.count; i++)
    s_Points.records[i].pixel = Project_point_to_pixel(s_Points.records[i].position);
}

void Project_points_to_points() {
  s_points_projected = true;
  for (int32_t i = 0; i < s_Points.count; i++)
    s_Points.records[i].projected = Project_point_to_point(&s_Points.records[i].position);
}

// Copies the positions into projected, so code reading that field works either way;
// Points_projected then tells the two cases apart.
void Null_project_points_to_points() {
  s_points_projected = false;
  for (int32_t i = 0; i < s_Points.count; i++) s_Points.records[i].projected = s_Points.records[i].position;
}

bool Points_projected() { return s_points_projected; }

void Set_front_facing_flags(surface_type* surface) { Mark_faces_with_edges(surface); }

// Reads the normals and points of the geometry, not the working records, so it gives the same
// answer before or after those are transformed. Having no current projection, like any kind but
// orthographic, selects the test from the eye point.
void Find_face_visibility(surface_type* surface, const trans_type* t) {
  coord_axes_type axes;
  Trans_to_axes(&axes, t);
  if (current_projection_ptr && current_projection_ptr->kind == orthographic)
    Find_orthographic_visibility(surface, &axes);
  else
    Find_perspective_visibility(surface, &axes);
}

// Needs the point, edge and face records filled and the facing decided beforehand. The edge's old
// state is passed in because an edge between two front faces keeps it.
void Find_silhouette(surface_type* surface) {
  for (const edge_type* edge = surface->topology->first_edge; edge; edge = edge->next) {
    edge_data_type* data = &s_Edges.records[edge->id];
    data->silhouette = Edge_silhouette(edge, data->silhouette);
    Mark_edge_points(edge, data->silhouette);
  }
}
