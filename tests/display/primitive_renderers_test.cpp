// Every primitive kind through the three renderers: the software z-buffer, OpenGL's vertex arrays and the ray
// tracer draw the same picture of it, in several poses, covering the same pixels to within a one-pixel band
// at the software picture's outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../render/picture_window.h"
#include "render/backend.h"
#include "raytrace/unit_lists.h"
#include "render/backend_window.h"
#include "display/rasterizers.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "modeller/volumes.h"
#include "render/attributes.h"
#include "render/primitives.h"

namespace {

constexpr int32_t kWidth = 80, kHeight = 60;
constexpr color_type kRed{1, 0, 0};

// Whether a pixel shows something other than the background, which OpenGL rounds and the software
// renderers truncate (one step apart).
bool Not_background(uint32_t pixel) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(pixel >> shift & 0xff) - int(kWallBackground >> shift & 0xff)) > 1) return true;
  return false;
}

// A picture read back: rows from the top, 0x00RRGGBB.
struct frame_type {
  std::vector<uint32_t> pixels;
  bool Covered(int32_t h, int32_t v) const {
    h = std::clamp(h, 0, kWidth - 1);
    v = std::clamp(v, 0, kHeight - 1);
    return Not_background(pixels[size_t(v) * kWidth + size_t(h)]);
  }
  int Count() const {
    int n = 0;
    for (uint32_t p : pixels) n += Not_background(p);
    return n;
  }
};

// How a picture is drawn: on which rasteriser, with how many facets (0: traced).
struct renderer_type {
  const char* name;
  const char* rasterizer;
  int32_t facets;
};
constexpr renderer_type kZBuffer{"z-buffer", "t3d", 32}, kOpenGl{"OpenGL", "ogl", 32},
    kTracer{"ray tracer", "t3d", 0};

// The pixels whose coverage differs from the reference's away from a one-pixel band at its outlines, and the
// first of them. The window's edge is an outline too: its outermost pixels are left out.
std::string Coverage_outside_band(const frame_type& drawn, const frame_type& reference) {
  int count = 0;
  std::string first;
  for (int32_t v = 1; v + 1 < kHeight; v++)
    for (int32_t h = 1; h + 1 < kWidth; h++) {
      bool in = false, out = false;
      for (int32_t dv = -1; dv <= 1; dv++)
        for (int32_t dh = -1; dh <= 1; dh++) (reference.Covered(h + dh, v + dv) ? in : out) = true;
      if (in && out) continue;
      if (drawn.Covered(h, v) != reference.Covered(h, v) && count++ == 0)
        first = " from " + std::to_string(h) + "," + std::to_string(v);
    }
  return count ? std::to_string(count) + " pixels" + first : "";
}

// The covered pixels of either picture with no covered pixel of the other within reach, the window's
// outermost pixels left out: for points and lines, which are all outline.
std::string Coverage_beyond_band(const frame_type& a, const frame_type& b, int32_t reach) {
  auto near = [reach](const frame_type& f, int32_t h, int32_t v) {
    for (int32_t dv = -reach; dv <= reach; dv++)
      for (int32_t dh = -reach; dh <= reach; dh++) {
        int32_t x = h + dh, y = v + dv;
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight && f.Covered(x, y)) return true;
      }
    return false;
  };
  int count = 0;
  std::string first;
  for (int32_t v = 1; v + 1 < kHeight; v++)
    for (int32_t h = 1; h + 1 < kWidth; h++)
      if (((a.Covered(h, v) && !near(b, h, v)) || (b.Covered(h, v) && !near(a, h, v))) && count++ == 0)
        first = " from " + std::to_string(h) + "," + std::to_string(v);
  return count ? std::to_string(count) + " pixels" + first : "";
}

// A shape about the origin, about one unit across, made afresh for each picture.
struct shape_case {
  const char* name;
  std::function<object_inst_type*()> make;
  bool traced = true;   // the ray tracer draws it as the z-buffer does (not an infinite plane, point or line)
  bool outline = false; // points and lines: compared by nearness both ways
};

object_inst_type* Mesh_of(const std::vector<vector_type>& points, const std::vector<std::vector<int32_t>>& faces,
                          bool smooth, bool closed) {
  mesh_type* mesh = New_mesh();
  for (const vector_type& p : points) Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  // Each face's edges added in turn, unshared, walked forwards.
  int32_t edge = 0;
  for (const std::vector<int32_t>& face : faces) {
    for (size_t i = 0; i < face.size(); i++) Add_mesh_edge(mesh, face[i], face[(i + 1) % face.size()]);
    Add_mesh_face(mesh, true);
    for (size_t i = 0; i < face.size(); i++) Add_mesh_edge_index(mesh, ++edge);
  }
  return Init_mesh(mesh, smooth, true, closed);
}

// An octahedron of radius 1, its faces wound outwards.
object_inst_type* Octahedron(bool smooth) {
  return Mesh_of({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}},
                 {{1, 2, 5}, {2, 3, 5}, {3, 4, 5}, {4, 1, 5}, {2, 1, 6}, {3, 2, 6}, {4, 3, 6}, {1, 4, 6}}, smooth,
                 true);
}

// A bent sheet of 4 x 4 quads, as a patch makes: z = 0.4 (x² - y²).
object_inst_type* Sheet() {
  std::vector<vector_type> points;
  for (int j = 0; j <= 4; j++)
    for (int i = 0; i <= 4; i++) {
      float x = i / 2.0f - 1, y = j / 2.0f - 1;
      points.push_back({x, y, 0.4f * (x * x - y * y)});
    }
  std::vector<std::vector<int32_t>> faces;
  for (int j = 0; j < 4; j++)
    for (int i = 0; i < 4; i++) {
      int32_t a = j * 5 + i + 1;
      faces.push_back({a, a + 1, a + 6, a + 5});
    }
  return Mesh_of(points, faces, true, false);
}

object_inst_type* Polygon_with_hole() {
  polygon_type* outer = New_polygon();
  for (vector_type p : {vector_type{-1, 0, -1}, {1, 0, -0.8f}, {0.9f, 0, 1}, {-0.2f, 0, 0.6f}, {-1, 0, 1}})
    Add_polygon_vertex(outer, p, zero_vector);
  polygon_type* hole = New_polygon();
  for (vector_type p : {vector_type{-0.4f, 0, -0.4f}, {0.4f, 0, -0.4f}, {0.3f, 0, 0.2f}})
    Add_polygon_vertex(hole, p, zero_vector);
  outer->next = hole;
  return Init_polygon(outer);
}

object_inst_type* Shaded_polygon() {
  shaded_polygon_type* polygon = New_shaded_polygon();
  for (vector_type p : {vector_type{-1, 0, -1}, {1, 0, -1}, {1.2f, 0, 0.5f}, {0, 0, 1}, {-1, 0, 0.4f}})
    Add_shaded_polygon_vertex(polygon, p, {p.x * 0.3f, -1, p.z * 0.3f}, zero_vector);
  return Init_shaded_polygon(polygon);
}

object_inst_type* Blob() {
  metaball_type* a = New_metaball({-0.4f, 0, 0}, 1, 1);
  a->next = New_metaball({0.5f, 0, 0.2f}, 0.8f, 1);
  return Init_blob(a, 0.3f);
}

// A ball of radius 0.8 sampled on an 8 x 8 x 8 grid over -1..1.
object_inst_type* Volume(bool capping, bool smoothing) {
  volume_type* volume = New_volume(0.5f, capping, smoothing);
  constexpr int32_t n = 8;
  volume->densities = New_density_array(n, n, n);
  for (int32_t k = 0; k < n; k++)
    for (int32_t j = 0; j < n; j++)
      for (int32_t i = 0; i < n; i++) {
        auto at = [](int32_t c) { return -1 + 2.0f * float(c) / float(n - 1); };
        float r = std::sqrt(at(i) * at(i) + at(j) * at(j) + at(k) * at(k));
        *Index_density_array(volume->densities, i, j, k) = 1.3f - r;
      }
  return Init_volume(volume);
}

object_inst_type* Points() {
  points_type* points = New_points();
  for (int i = 0; i < 12; i++) Add_point_vertex(points, {std::cos(i * 0.52f), 0, std::sin(i * 0.52f)});
  return Init_points(points);
}

object_inst_type* Lines() {
  lines_type* lines = New_lines();
  for (int i = 0; i < 12; i++) Add_line_vertex(lines, {std::cos(i * 0.52f), 0.1f * i, std::sin(i * 0.52f)});
  return Init_lines(lines);
}

const std::vector<shape_case>& Shapes() {
  static const std::vector<shape_case> shapes = {
      {"sphere", [] { return Init_sphere(zero_vector, 1, 0, 360, -90, 90); }},
      {"sphere sweep", [] { return Init_sphere(zero_vector, 1, 30, 250, -60, 45); }},
      {"cylinder", [] { return Init_cylinder({0, 0, -1}, {0, 0, 1}, 0.7f, 0, 360); }},
      {"cylinder sweep", [] { return Init_cylinder({0, 0, -1}, {0, 0, 1}, 0.7f, 100, 320); }},
      {"cone", [] { return Init_cone({0, 0, -1}, {0, 0, 1}, 0.9f, 0.3f, 0, 360); }},
      {"cone to a point", [] { return Init_cone({0, 0, -1}, {0, 0, 1}, 0.9f, 0, 20, 290); }},
      {"paraboloid", [] { return Init_paraboloid({0, 0, 1}, {0, 0, -1}, 0.9f, 0, 360); }},
      {"paraboloid sweep", [] { return Init_paraboloid({0, 0, 1}, {0, 0, -1}, 0.9f, 45, 300); }},
      {"hyperboloid", [] { return Init_hyperboloid1({0, 0, -1}, {0, 0, 1}, 0.9f, 0.5f, 0, 360); }},
      {"hyperboloid sweep", [] { return Init_hyperboloid1({0, 0, -1}, {0, 0, 1}, 0.4f, 0.9f, 60, 330); }},
      {"hyperboloid of two sheets", [] { return Init_hyperboloid2({0, 0, -1}, {0, 0, 1}, 0.9f, 0.5f, 0, 360); }},
      {"disk", [] { return Init_disk(zero_vector, {0.3f, -1, 0.2f}, 1, 0, 360); }},
      {"disk from behind", [] { return Init_disk(zero_vector, {0.3f, 1, 0.2f}, 1, 0, 360); }},
      {"disk sweep", [] { return Init_disk(zero_vector, {0, -1, 0}, 1, 40, 280); }},
      {"ring", [] { return Init_ring(zero_vector, {0.2f, -1, 0.4f}, 0.5f, 1, 0, 360); }},
      {"ring sweep", [] { return Init_ring(zero_vector, {0, -1, 0}, 0.4f, 1, 200, 500); }},
      {"torus", [] { return Init_torus(zero_vector, {0, -1, 0.6f}, 0.3f, 0.9f, 0, 360, 0, 360); }},
      {"torus sweep", [] { return Init_torus(zero_vector, {0, -1, 0.6f}, 0.3f, 0.9f, 30, 270, -90, 180); }},
      {"triangle", [] { return Init_triangle({-1, 0, -1}, {1, 0.3f, -0.6f}, {-0.2f, -0.2f, 1}); }},
      {"triangle from behind", [] { return Init_triangle({-1, 0, -1}, {-0.2f, -0.2f, 1}, {1, 0.3f, -0.6f}); }},
      {"parallelogram", [] { return Init_parallelogram({-1, 0, -1}, {1.8f, 0.5f, 0.2f}, {0.3f, 0, 1.7f}); }},
      {"block", [] { return Init_block({-0.6f, -0.5f, -0.7f}, {1.2f, 0, 0}, {0, 1, 0}, {0, 0, 1.4f}); }},
      {"shaded triangle",
       [] {
         return Init_shaded_triangle({-1, 0, -1}, {1, 0, -0.6f}, {0, 0, 1}, {-0.3f, -1, 0}, {0.3f, -1, 0},
                                     {0, -1, 0.3f});
       }},
      {"polygon with a hole", Polygon_with_hole},
      {"shaded polygon", Shaded_polygon},
      {"closed mesh", [] { return Octahedron(false); }},
      {"smooth closed mesh", [] { return Octahedron(true); }},
      {"smooth open sheet", Sheet},
      {"blob", Blob},
      {"volume", [] { return Volume(false, false); }},
      {"smooth capped volume", [] { return Volume(true, true); }},
      {"plane", [] { return Init_plane({0, 0.5f, 0}, {0.2f, -1, 0.3f}); }, false},
      {"points", Points, false, true},
      {"lines", Lines, false, true},
  };
  return shapes;
}

// Where the shape is placed in the world, the eye at the origin looking along y.
struct pose_type {
  const char* name;
  trans_type placement;
  bool in_view = true;  // every shape shows
  bool opengl = true;   // OpenGL is compared: not when the shape reaches nearer than its near plane, a
                        // hundredth of the far distance once the eye lies inside the scene's box
};

// Turned by 0.7 radians about (1, 2, 3) / |(1, 2, 3)|, then scaled by s along its own axes, then moved to o.
trans_type Turned(vector_type o, vector_type s = {1, 1, 1}) {
  vector_type axis = {1, 2, 3};
  float length = std::sqrt(14.0f);
  axis = {axis.x / length, axis.y / length, axis.z / length};
  float c = std::cos(0.7f), n = std::sin(0.7f), t = 1 - c;
  auto column = [&](vector_type e, float scale) {
    vector_type cross = {axis.y * e.z - axis.z * e.y, axis.z * e.x - axis.x * e.z, axis.x * e.y - axis.y * e.x};
    float dot = axis.x * e.x + axis.y * e.y + axis.z * e.z;
    return vector_type{(e.x * c + cross.x * n + axis.x * dot * t) * scale,
                       (e.y * c + cross.y * n + axis.y * dot * t) * scale,
                       (e.z * c + cross.z * n + axis.z * dot * t) * scale};
  };
  return {o, column(x_vector, s.x), column(y_vector, s.y), column(z_vector, s.z)};
}

const pose_type kPoses[] = {
    {"axis-aligned", {{0, 5, 0}, x_vector, y_vector, z_vector}},
    {"rotated", Turned({0.3f, 5, -0.2f})},
    {"scaled unevenly", Turned({0, 5, 0}, {1.7f, 0.6f, 0.8f})},
    {"partly off-screen", Turned({2.7f, 5, 1.8f}, {1.3f, 1.3f, 1.3f})},
    {"close to the eye", Turned({0.2f, 2.2f, 0.1f})},
    {"crossing the eye's plane", Turned({0.3f, 0.5f, 0.4f}, {1.5f, 1.5f, 1.5f}), false},
    {"around the eye", Turned({0.1f, 0.2f, -0.1f}, {3, 3, 3}), false, false},
};

// The eye at the origin looking along y, 60 degrees across, over the wall background; a point light at the
// eye; the shape red, shaded, in the pose.
class PrimitiveRenderers : public PictureWindowTest {
 protected:
  PrimitiveRenderers() { use_opengl_ = true; }
  void SetUp() override {}
  void TearDown() override { Close(); }

  void Close() {
    if (!open_) return;
    open_ = false;
    Release_pictures();
    VideoTest::TearDown();
  }

  frame_type Picture(const renderer_type& renderer, const std::function<object_inst_type*()>& make,
                     const trans_type& placement) {
    Close();
    VideoTest::SetUp();
    open_ = true;
    window_ = z_buffer_ = parity_ = scan_buffer_ = 0;
    g_strForcedRenderer = renderer.rasterizer;
    Init_object_units();
    Init_picture_units();
    Init_picture_driver();
    window_size = {kWidth, kHeight};
    Set_window_viewing();
    Init_window("primitives", &window_);
    EXPECT_STREQ(current_rasterizer->name, renderer.rasterizer);
    Look_at_walls();
    facets = renderer.facets;
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, shaded);
    object_decl_type* scene = Open_frame();
    object_decl_type* shape = New_object();
    Push_attributes_stack(model_attr_stack_ptr);
    Set_color_attributes(Top_attributes(model_attr_stack_ptr), kRed);
    object_inst_type* prim = make();
    EXPECT_NE(prim, nullptr);
    if (prim) Inst_geom_prim(prim);
    Pop_attributes_stack(model_attr_stack_ptr);
    End_object();
    Inst_geom_object(shape, placement);
    Inst_geom_prim(Init_point_light(1.0f, false));
    Close_frame(scene);
    Set_window_viewing();
    size_t shown = recording_host_.frames.size();
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    Next_object_group();
    frame_type frame;
    if (recording_host_.frames.size() > shown) frame.pixels = recording_host_.frames.back();
    EXPECT_EQ(frame.pixels.size(), size_t(kWidth) * kHeight) << renderer.name;
    if (frame.pixels.size() != size_t(kWidth) * kHeight) frame.pixels.assign(size_t(kWidth) * kHeight, 0);
    return frame;
  }

  // The shape in the pose: OpenGL and the tracer cover what the z-buffer covers. Returns whether the z-buffer
  // drew it.
  bool Expect_agreement(const shape_case& shape, const pose_type& pose) {
    SCOPED_TRACE(std::string(shape.name) + ", " + pose.name);
    frame_type reference = Picture(kZBuffer, shape.make, pose.placement);
    if (pose.in_view) {
      EXPECT_GT(reference.Count(), 0) << "the z-buffer draws it";
    }
    std::vector<renderer_type> others;
    if (pose.opengl) others.push_back(kOpenGl);
    if (shape.traced) others.push_back(kTracer);
    for (const renderer_type& r : others) {
      frame_type drawn = Picture(r, shape.make, pose.placement);
      // Each renderer steps a line within a pixel of the exact one, on its own side of it: two lines may lie
      // two pixels apart where the curve they follow turns.
      if (shape.outline)
        EXPECT_EQ(Coverage_beyond_band(drawn, reference, 2), "") << r.name;
      else
        EXPECT_EQ(Coverage_outside_band(drawn, reference), "") << r.name;
    }
    return reference.Count() > 0;
  }

  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
  bool open_ = false;
  ovtest::ScopedEnv no_display_{"DISPLAY", nullptr};
  ovtest::ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
#if defined(__SANITIZE_ADDRESS__)
  ovtest::ScopedEnv softpipe_{"GALLIUM_DRIVER", "softpipe"};
#endif
};

class PrimitiveRenderersByPose : public PrimitiveRenderers, public testing::WithParamInterface<int> {};

TEST_P(PrimitiveRenderersByPose, EveryRendererCoversWhatTheZBufferCovers) {
  size_t shown = 0;
  for (const shape_case& shape : Shapes()) shown += Expect_agreement(shape, kPoses[GetParam()]);
  EXPECT_GT(shown, Shapes().size() * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Poses, PrimitiveRenderersByPose, testing::Range(0, int(std::size(kPoses))));

}  // namespace
