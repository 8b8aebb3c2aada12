// "translated_triangle_mesh" of a square grid (2 triangles a cell; 1000 x 1000 cells is 2 million triangles)
// against "mesh" given the same vertices, edges and faces, each called as an applet calls a native: applet
// arrays in the interpreter's heap, the parameters in a frame of their slots. The grid sizes 1000 and 2000
// give 1x and 4x the triangles; "ns/triangle" should stay flat, and the delta-coded call should take no more
// than twice the plain one.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <climits>
#include <cstdint>
#include <vector>

#include "display/install_display.h"
#include "interpreter/data_stack.h"
#include "interpreter/engine_objects.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/runtime_error.h"
#include "interpreter/typed_access.h"
#include "natives/install_natives.h"
#include "natives/native_exec.h"
#include "interpreter/native_object.h"
#include "raytrace/unit_lists.h"
#include "render/kind_colors.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

constexpr int32_t kMeshRow = 62;
constexpr int32_t kTriangleMeshRow = 194;
constexpr long kGlobals = 40;

// The runtime and scene a native call needs, made once.
void Init_runtime() {
  static bool done = false;
  if (done) return;
  done = true;
  mallopt(M_MMAP_MAX, 0);
  mallopt(M_TRIM_THRESHOLD, INT_MAX);
  Init_interpreter_position();
  Init_stacks();
  Init_handles();
  Init_memrefs();
  Init_operand_stacks();
  Init_engine_objects();
  Install_natives();
  Install_display();
  Init_exec_native();
  Push_stack(kGlobals);
  Init_object_units();
  Init_kind_colors();
}

// An applet array of rows x width entries per element, one dimension or [1..rows, 1..2] (as the applet's
// array header lays them out); returns the handle.
int32_t New_applet_array(int32_t rows, int32_t columns, int32_t width) {
  int32_t dims = columns > 1 ? 2 : 1;
  int32_t h = New_handle(long(3 * dims) + long(rows) * columns * width);
  Set_handle_heap_index(h, 1, 3 * dims + 1);
  Set_handle_heap_index(h, 2, 1);
  Set_handle_heap_index(h, 3, rows);
  if (dims == 2) {
    Set_handle_heap_index(h, 4, columns);
    Set_handle_heap_index(h, 5, 1);
    Set_handle_heap_index(h, 6, columns);
  }
  return h;
}

long First(int32_t h) { return Get_handle_heap_index(h, 1); }

// The parameters of one call, written into a frame of their slots.
struct frame_writer_type {
  long slot = 0;  // the last slot written
  void H(int32_t h) { Set_local_handle(++slot, h); }
  void I(int32_t i) { Set_local_integer(++slot, i); }
  void B(bool b) { Set_local_boolean(++slot, b); }
};

// Runs a row on a frame that write fills; returns the mesh instance it left.
template <class Write>
object_inst_type* Call(int32_t row, long slots, const Write& write) {
  Push_stack_frame(Get_static_link());
  Push_stack(slots);
  frame_writer_type writer;
  write(writer);
  native_object_inst_ptr = nullptr;
  Exec_native_method(row);
  Pop_stack_frame();
  object_inst_type* inst = native_object_inst_ptr;
  native_object_inst_ptr = nullptr;
  return inst;
}

// The delta-coded grid of n x n cells: vertex and triangle differences.
struct triangle_grid_type {
  int32_t vertices, edges, triangles;
  int32_t vertex_array, triangle_array;
};

triangle_grid_type Triangle_grid(int32_t n) {
  triangle_grid_type g{(n + 1) * (n + 1), 3 * n * n + 2 * n, 2 * n * n, 0, 0};
  g.vertex_array = New_applet_array(g.vertices, 1, 3);
  long at = First(g.vertex_array);
  vector_type previous{};
  for (int32_t i = 0; i <= n; i++) {
    for (int32_t j = 0; j <= n; j++, at += 3) {
      vector_type p{float(j), float(i), 0.0f};
      Set_handle_vector(g.vertex_array, at, p - previous);
      previous = p;
    }
  }
  g.triangle_array = New_applet_array(g.triangles, 1, 3);
  at = First(g.triangle_array);
  vector_type last{};
  auto put = [&](float a, float b, float c) {
    vector_type t{a, b, c};
    Set_handle_vector(g.triangle_array, at, t - last);
    last = t;
    at += 3;
  };
  for (int32_t i = 0; i < n; i++) {
    for (int32_t j = 0; j < n; j++) {
      float v00 = float(i * (n + 1) + j + 1), v01 = v00 + 1, v10 = v00 + float(n + 1), v11 = v10 + 1;
      put(v00, v01, v11);
      put(v00, v11, v10);
    }
  }
  return g;
}

object_inst_type* Translated_triangle_mesh(const triangle_grid_type& g) {
  return Call(kTriangleMeshRow, 11, [&](frame_writer_type& w) {
    w.I(g.vertices);
    w.I(g.edges);
    w.I(g.triangles);
    w.H(g.vertex_array);
    w.H(g.triangle_array);
    w.B(true);   // orientation
    w.B(false);  // closed
    w.B(false);  // smooth
    w.B(false);  // mend
    w.H(0);      // normals
    w.H(0);      // texture points
  });
}

// The arrays of "mesh" holding what a delta-coded call built: positions, edges and faces closed by 0.
struct plain_mesh_type {
  int32_t vertex_array, edge_array, face_array;
};

plain_mesh_type Plain_mesh(const mesh_type* mesh) {
  plain_mesh_type m{};
  m.vertex_array = New_applet_array(mesh->vertex_count, 1, 3);
  long at = First(m.vertex_array);
  for (const mesh_vertex_type* v = mesh->vertices; v; v = v->next, at += 3) {
    Set_handle_vector(m.vertex_array, at, v->position);
  }
  m.edge_array = New_applet_array(mesh->edge_count, 2, 1);
  at = First(m.edge_array);
  for (const mesh_edge_type* e = mesh->edges; e; e = e->next, at += 2) {
    Set_handle_integer(m.edge_array, at, e->first);
    Set_handle_integer(m.edge_array, at + 1, e->second);
  }
  int64_t entries = 0;
  for (const mesh_face_type* f = mesh->faces; f; f = f->next) entries += f->index_count + 1;
  m.face_array = New_applet_array(int32_t(entries), 1, 1);
  at = First(m.face_array);
  for (const mesh_face_type* f = mesh->faces; f; f = f->next) {
    for (const mesh_edge_index_type* i = f->first_index; i; i = i->next) Set_handle_integer(m.face_array, at++, i->index);
    Set_handle_integer(m.face_array, at++, 0);
  }
  return m;
}

object_inst_type* Mesh(const plain_mesh_type& m) {
  return Call(kMeshRow, 8, [&](frame_writer_type& w) {
    w.H(m.vertex_array);
    w.H(m.edge_array);
    w.H(m.face_array);
    w.H(0);  // normals
    w.H(0);  // texture points
    w.B(false);  // smooth
    w.B(false);  // mend
    w.B(false);  // closed
  });
}

void Free_arrays(std::vector<int32_t> handles) {
  for (int32_t& h : handles) Free_handle(&h);
}

// The time per triangle in nanoseconds: the inverted rate of triangles counted in billions.
void Report(benchmark::State& state, int32_t triangles) {
  state.counters["ns/triangle"] = benchmark::Counter(double(triangles) * double(state.iterations()) * 1e-9,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Times calls of make after one untimed call; each instance made is freed untimed.
template <class Make>
void Time_calls(benchmark::State& state, int32_t triangles, const Make& make) {
  object_inst_type* warm = make();
  Free_geom_object_inst(&warm);
  for (auto _ : state) {
    object_inst_type* inst = make();
    state.PauseTiming();
    Free_geom_object_inst(&inst);
    state.ResumeTiming();
  }
  Report(state, triangles);
}

void BM_TranslatedTriangleMesh(benchmark::State& state) {
  Init_runtime();
  triangle_grid_type g = Triangle_grid(int32_t(state.range(0)));
  Time_calls(state, g.triangles, [&] { return Translated_triangle_mesh(g); });
  Free_arrays({g.vertex_array, g.triangle_array});
}

void BM_Mesh(benchmark::State& state) {
  Init_runtime();
  triangle_grid_type g = Triangle_grid(int32_t(state.range(0)));
  object_inst_type* built = Translated_triangle_mesh(g);
  plain_mesh_type m = Plain_mesh(built->mesh);
  Free_geom_object_inst(&built);
  Free_arrays({g.vertex_array, g.triangle_array});
  Time_calls(state, g.triangles, [&] { return Mesh(m); });
  Free_arrays({m.vertex_array, m.edge_array, m.face_array});
}

// 1000 x 1000 cells (2 million triangles) and 2000 x 2000 (8 million).
BENCHMARK(BM_TranslatedTriangleMesh)->Arg(1000)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Mesh)->Arg(1000)->Arg(2000)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
