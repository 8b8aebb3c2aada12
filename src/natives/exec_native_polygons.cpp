// The polygon, point and line natives. The modeller puts each vertex added in front of its record's list, so
// a loop's first vertex, added last when the loop closes, heads the list.
#include "natives/exec_native_polygons.h"

#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/runtime_error.h"
#include "modeller/polygons.h"
#include "natives/exec_native_shapes.h"
#include "natives/native_arrays.h"
#include "interpreter/native_object.h"
#include "render/kind_colors.h"
#include "render/primitives.h"

namespace {

// One vertex of a polygon loop.
struct loop_vertex_type {
  vector_type position, normal, texture;
};

bool Same_position(const loop_vertex_type& a, const loop_vertex_type& b) {
  return a.position.x == b.position.x && a.position.y == b.position.y && a.position.z == b.position.z;
}

// The records of a polygon being built: flat or shaded, the outline first and the holes chained after it.
// They are freed unless the scene takes them (a run stopped midway, a polygon too small to make a shape).
template <class Polygon>
class Polygon_chain {
 public:
  Polygon_chain() : first_(New()), current_(first_) {}
  Polygon_chain(const Polygon_chain&) = delete;
  Polygon_chain& operator=(const Polygon_chain&) = delete;
  ~Polygon_chain() {
    while (first_) {
      Polygon* next = first_->next;
      Free(&first_);
      first_ = next;
    }
  }
  void Next_loop() { current_ = current_->next = New(); }
  void Add(const loop_vertex_type& v);
  Polygon* First() const { return first_; }
  void Release() { first_ = nullptr; }

 private:
  static Polygon* New();
  static void Free(Polygon** polygon);
  Polygon* first_;
  Polygon* current_;
};

template <>
polygon_type* Polygon_chain<polygon_type>::New() { return New_polygon(); }
template <>
void Polygon_chain<polygon_type>::Free(polygon_type** polygon) { Free_polygon(polygon); }
template <>
void Polygon_chain<polygon_type>::Add(const loop_vertex_type& v) { Add_polygon_vertex(current_, v.position, v.texture); }
template <>
shaded_polygon_type* Polygon_chain<shaded_polygon_type>::New() { return New_shaded_polygon(); }
template <>
void Polygon_chain<shaded_polygon_type>::Free(shaded_polygon_type** polygon) { Free_shaded_polygon(polygon); }
template <>
void Polygon_chain<shaded_polygon_type>::Add(const loop_vertex_type& v) {
  Add_shaded_polygon_vertex(current_, v.position, v.normal, v.texture);
}

// Vertex i of the arrays; a missing texture point is the position.
loop_vertex_type Loop_vertex(int32_t vertices, int32_t normals, int32_t textures, int32_t i) {
  loop_vertex_type v{Vector_element(vertices, i), {}, {}};
  v.normal = normals ? Vector_element(normals, i) : vector_type{};
  v.texture = textures ? Vector_element(textures, i) : v.position;
  return v;
}

// Walks the loops: each loop's first vertex waits until the loop closes (or the array ends); a vertex equal
// to the one before is dropped.
template <class Polygon>
void Build_loops(Polygon_chain<Polygon>& chain, int32_t vertices, int32_t normals, int32_t textures) {
  int32_t count = Array_count(vertices, 0);
  bool loop_start = true;
  loop_vertex_type first{}, previous{};
  for (int32_t i = 0; i < count; i++) {
    loop_vertex_type v = Loop_vertex(vertices, normals, textures, i);
    if (loop_start) {
      if (i != 0) chain.Next_loop();
      first = previous = v;
      loop_start = false;
    } else if (Same_position(v, previous)) {
      continue;
    } else if (Same_position(v, first)) {
      if (!Same_position(previous, first)) chain.Add(first);
      loop_start = true;
    } else {
      chain.Add(v);
      previous = v;
    }
  }
  if (!loop_start) chain.Add(first);
}

void Check_textures(int32_t textures, int32_t count) {
  int32_t n = Array_count(textures, 0);
  if (n != 0 && n != count) Runtime_error("Polygon texture points must equal number of vertices.");
}

// The points of an array in order, or null for none.
template <class Set>
Set* Point_set(int32_t vectors, Set* (*make)(), void (*add)(Set*, vector_type), void (*free)(Set**)) {
  int32_t count = Array_count(vectors, 0);
  if (count == 0) return nullptr;
  Set* set = make();
  struct owner_type {
    Set* set;
    void (*free)(Set**);
    ~owner_type() { free(&set); }
  } owner{set, free};
  for (int32_t i = 0; i < count; i++) add(set, Vector_element(vectors, i));
  owner.set = nullptr;
  return set;
}

}  // namespace

void Exec_polygon() {
  long c = 1;
  int32_t vertices = Get_handle_param(&c), textures = Get_handle_param(&c);
  Check_textures(textures, Array_count(vertices, 0));
  Polygon_chain<polygon_type> chain;
  Build_loops(chain, vertices, 0, textures);
  Copy_default_color(polygon_color_data, &polygon_color);
  native_object_inst_ptr = Init_polygon(chain.First());
  if (native_object_inst_ptr) chain.Release();
}

void Exec_shaded_polygon() {
  long c = 1;
  int32_t vertices = Get_handle_param(&c), normals = Get_handle_param(&c), textures = Get_handle_param(&c);
  int32_t count = Array_count(vertices, 0);
  if (Array_count(normals, 0) != count) Runtime_error("Shaded polygon normals must equal number of vertices.");
  Check_textures(textures, count);
  Polygon_chain<shaded_polygon_type> chain;
  Build_loops(chain, vertices, normals, textures);
  Copy_default_color(shaded_polygon_color_data, &shaded_polygon_color);
  native_object_inst_ptr = Init_shaded_polygon(chain.First());
  if (native_object_inst_ptr) chain.Release();
}

void Exec_points() {
  long c = 1;
  points_type* points = Point_set<points_type>(Get_handle_param(&c), New_points, Add_point_vertex, Free_points);
  Copy_default_color(point_color_data, &point_color);
  native_object_inst_ptr = Init_points(points);
}

void Exec_line() {
  long c = 1;
  lines_type* lines = Point_set<lines_type>(Get_handle_param(&c), New_lines, Add_line_vertex, Free_lines);
  Copy_default_color(line_color_data, &line_color);
  native_object_inst_ptr = Init_lines(lines);
}
