// The z pipeline's test fixture.
#include "z_fixture.h"

#include <cmath>

#include "raytrace/shader_state.h"
#include "render/z_scan.h"

namespace ztest {

namespace {

// Backend drawing slots that write to one file-level recorder, together with the builders and
// fixture that the z tests share. Open makes the window first, then points the backend table at
// the slots, then opens and clears the z-buffer; drawing calls thereafter land in g_recorder,
// which tests read through Recorded or Row. Set_viewing needs Open to have run, since it takes its
// frame from the selected z-buffer. The recorder outlives a test, so SetUp empties it.
Recorder g_recorder;

void Record_color(float r, float g, float b) {
  g_recorder.color = {r, g, b};
  g_recorder.set_colors++;
}

// Overdraw shows only in the hit count, because the canvas keeps just the last colour.
void Record_pixel(int h, int v) {
  g_recorder.canvas[{h, v}] = g_recorder.color;
  g_recorder.hits[{h, v}]++;
}

// Both ends are included: 3 to 5 records three pixels, and from greater than to records none.
void Record_h_line(int from, int to, int v) {
  for (int h = from; h <= to; h++) Record_pixel(h, v);
}

// The span's pixels all get the start colour on the canvas; the end colour is kept only in the
// span entry, so nothing is interpolated here.
void Record_span(int from, int to, int v, float r, float g, float b) {
  g_recorder.spans.push_back({from, to, v, g_recorder.color, {r, g, b}});
  Record_h_line(from, to, v);
}

void Record_update() { g_recorder.updates++; }
void Record_move(int h, int v) { g_recorder.moves.push_back({h, v}); }
void Record_draw(int h, int v) { g_recorder.draws.push_back({h, v}); }

}  // namespace

Recorder& Recorded() { return g_recorder; }

void Install_recorder() {
  backend.Set_color = Record_color;
  backend.Draw_pixel = Record_pixel;
  backend.Draw_h_line = Record_h_line;
  backend.Draw_span = Record_span;
  backend.Update_window = Record_update;
  backend.Move_to = Record_move;
  backend.Draw_to = Record_draw;
}

// Channels are compared one by one and the tolerance itself still passes; a NaN channel fails.
bool Near(color_type a, color_type b, float tolerance) {
  return std::fabs(a.red - b.red) <= tolerance && std::fabs(a.green - b.green) <= tolerance &&
         std::fabs(a.blue - b.blue) <= tolerance;
}

bool Near(vector_type a, vector_type b, float tolerance) {
  return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

z_vertex_list_type* Make_list(const std::vector<vector_type>& points, z_vertex_list_kind_type kind) {
  z_vertex_list_type* list = New_z_vertex_list(kind, {1, 1, 1}, false);
  for (const vector_type& p : points) {
    z_vertex_type v{};
    v.position = p;
    v.point = p;
    // The normal varies with position, so mixed-up vertices show: (1, 2, 3) gets (4, 1, 4).
    v.normal = {p.x + p.z, 1.0f, 2.0f * p.y};
    Add_new_z_vertex(list, &v);
  }
  return list;
}

z_vertex_list_type* Make_hole_chain(const std::vector<std::vector<vector_type>>& holes) {
  z_vertex_list_type* chain = nullptr;
  // Going backwards and prepending keeps the holes in order; testing before the decrement stops
  // the unsigned index at 0, and no holes give null.
  for (size_t h = holes.size(); h-- > 0;) {
    z_vertex_list_type* hole = Make_list(holes[h]);
    hole->next = chain;
    chain = hole;
  }
  return chain;
}

std::vector<vector_type> Positions(const z_vertex_list_type* list) {
  std::vector<vector_type> out;
  for (const z_vertex_type* v = list->first; v; v = v->next) out.push_back(v->position);
  return out;
}

// Leaves the polygon open, so the caller can add holes before it calls Draw_z_polygon.
void Feed_polygon(const std::vector<vector_type>& points, color_type color) {
  Set_z_color(&color);
  Begin_z_polygon();
  for (const vector_type& p : points) Add_z_vertex(&p);
}

void ZTest::SetUp() {
  VideoTest::SetUp();
  Init_display();
  Init_z_vertices();
  Init_z_pipeline();
  Init_z_buffer();
  Init_shading();
  Init_graphics_pipeline();
  g_recorder = {};
}

void ZTest::TearDown() {
  Free_projection(&current_projection_ptr);
  Free_viewport(&current_viewport_ptr);
  // Still 0 when the test never called Open.
  if (window_) Close_window(window_);
  Init_z_buffer();
  Init_z_vertices();
  Init_z_pipeline();
  Init_graphics_pipeline();
  VideoTest::TearDown();
}

void ZTest::Open(int32_t width, int32_t height) {
  window_ = Open_window("z", {width, height}, {width / 2, height / 2});
  Install_recorder();
  z_buffer_ = Open_z_buffer({width, height});
  Clear_z_buffer();
}

void ZTest::Set_viewing(float field_of_view) {
  pixel_type size = z_buffer_ptr->size;
  Free_viewport(&current_viewport_ptr);  // the ones an earlier picture left
  Free_projection(&current_projection_ptr);
  current_projection_ptr = New_projection(perspective, field_of_view, {0, 0, size.h, size.v}, 1.0f);
  current_viewport_ptr = New_viewport(current_projection_ptr);
}

std::vector<int> ZTest::Row(int v) const {
  std::vector<int> columns;
  // The map is sorted by h and then v, so one row's columns come out ascending without sorting.
  for (const auto& [pixel, hits] : g_recorder.hits)
    if (pixel.second == v) columns.push_back(pixel.first);
  return columns;
}

}  // namespace ztest
