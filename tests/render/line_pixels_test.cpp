// Point-plot and wireframe pictures on the software z-buffer and OpenGL. Both draw them through the same drawing
// without depth (points and edges projected, lines cut to the view and to the clipping planes), so comparing them
// finds no fault of it: here the pixels expected are worked out from the shapes, the view and the planes.
#include <functional>
#include <string>
#include <vector>

#include "expected_lines.h"

namespace {

using namespace expectedlines;

// The part of the segment on the side of the plane through o with normal n toward which n points.
bool Cut(vector_type o, vector_type n, vector_type* a, vector_type* b) {
  const double da = Dot_product(*a - o, n), db = Dot_product(*b - o, n);
  if (da < 0 && db < 0) return false;
  if (da < 0) *a = *a + (*b - *a) * float(da / (da - db));
  if (db < 0) *b = *b + (*a - *b) * float(db / (db - da));
  return true;
}

// The four edges of the parallelogram at corner with sides u and w, cut to the side of the plane toward n.
std::vector<line_type> Square_edges(vector_type corner, vector_type u, vector_type w, vector_type o, vector_type n) {
  const vector_type p[4] = {corner, corner + u, corner + u + w, corner + w};
  std::vector<line_type> lines;
  for (int k = 0; k < 4; k++) {
    vector_type a = p[k], b = p[(k + 1) % 4];
    if (Cut(o, n, &a, &b)) lines.push_back({a, b, true});
  }
  return lines;
}

// A wireframe picture of a parallelogram, and the part of it in front of the eye (and on the kept side of a
// clipping plane, where the scene has one).
struct square_case {
  const char* name;
  vector_type corner, u, w;
  bool clipped;
  vector_type clip_origin, clip_normal;
};

const square_case kSquares[] = {
    {"a square across the window's left and top sides", {-3, 4, -1}, {4, 0, 0}, {0, 0, 3.5f}, false, {}, {}},
    {"a strip of floor from behind the eye to far ahead", {-1, -2, -1}, {2, 0, 0}, {0, 12, 0.2f}, false, {}, {}},
    {"a square cut by a clipping plane",
     {-1.5f, 5, -1.2f},
     {3, 0, 0},
     {0, 0.5f, 2.4f},
     true,
     {0.3f, 5, 0},
     {-1, 0, 0.6f}},
};

class LinePixels : public ExpectedPixels {
 protected:
  // A picture in the mode of the parallelogram (and its clipping plane), each edge drawn.
  std::vector<uint32_t> Square_picture(renderer_type renderer, render_mode_type mode, const square_case& c,
                                       int32_t picture_facets = 8) {
    return Picture(renderer, mode, face_shading, picture_facets, [&] {
      object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
      Set_edge_mode_attributes(top, all_edges);
      Set_edge_orientation_attributes(top, all_orientations);
      Set_color_attributes(top, kLineColor);
      object_decl_type* object = New_object();
      if (c.clipped) Inst_geom_prim(Init_clipping_plane(c.clip_origin, c.clip_normal));
      Inst_geom_prim(mode == pointplot ? Init_plane(c.corner, c.u) : Init_parallelogram(c.corner, c.u, c.w));
      End_object();
      Inst_geom_object(object, unit_trans);
    });
  }
};

// Each edge of a wireframe square shows up to the window's sides, up to where it passes behind the eye and up to
// a clipping plane, and no other line shows.
TEST_F(LinePixels, AWireframesEdgesShowWhereTheViewAndThePlanesLeaveThem) {
  for (renderer_type renderer : {t3d_renderer, ogl_renderer})
    for (const square_case& c : kSquares) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << Renderer_name(renderer));
      // A clipping plane cuts away the side its normal points to; where the scene has none, the half space a little
      // in front of the eye stands in for it.
      const vector_type o = c.clipped ? c.clip_origin : vector_type{0, 0.02f, 0};
      const vector_type n = c.clipped ? -c.clip_normal : vector_type{0, 1, 0};
      std::vector<line_type> lines = Square_edges(c.corner, c.u, c.w, o, n);
      if (c.clipped)
        for (line_type& l : lines) Cut({0, 0.02f, 0}, {0, 1, 0}, &l.a, &l.b);
      std::string report;
      EXPECT_EQ(Wrong_pixels(Square_picture(renderer, wireframe, c), Traced(lines, [](vector_type) { return true; }),
                             &report),
                0)
          << report;
    }
}

// A point plot of a plane at 2 facets shows its 25 grid points, each within a pixel of where it projects (but
// those on the window's first row or column, which are never drawn), and nothing else.
TEST_F(LinePixels, APointPlotShowsEachGridPointOfAPlane) {
  const square_case plane{"a plane", {0.2f, 5, -0.1f}, {-0.3f, -1, 0.2f}, {}, false, {}, {}};
  for (renderer_type renderer : {t3d_renderer, ogl_renderer}) {
    SCOPED_TRACE(Renderer_name(renderer));
    // The plane's frame: its normal as z axis, x the unit x axis made square to it, y = z × x; its square -1..1.
    const vector_type z = plane.u * (1 / Vector_length(plane.u));
    vector_type x = vector_type{1, 0, 0} - z * z.x;
    x = x * (1 / Vector_length(x));
    const vector_type y = Cross_product(z, x);
    const std::vector<uint32_t> frame = Square_picture(renderer, pointplot, plane, 2);
    std::vector<position_type> points;
    for (int i = 0; i <= 4; i++)
      for (int j = 0; j <= 4; j++)
        points.push_back(Position_of(plane.corner + x * (i / 2.0f - 1) + y * (j / 2.0f - 1)));
    for (const position_type& p : points) {
      if (p.h < 2 || p.v < 2) continue;
      int found = 0;
      for (int v = int(p.v) - 1; v <= int(p.v) + 1; v++)
        for (int h = int(p.h) - 1; h <= int(p.h) + 1; h++) found += In_colour(Pixel_at(frame, h, v), true);
      EXPECT_GT(found, 0) << "the point at (" << p.h << ", " << p.v << ")";
    }
    for (int v = 0; v < kHeight; v++)
      for (int h = 0; h < kWidth; h++) {
        if (Pixel_at(frame, h, v) == 0) continue;
        bool near = false;
        for (const position_type& p : points)
          near = near || (std::abs(p.h - (h + 0.5)) <= 1.5 && std::abs(p.v - (v + 0.5)) <= 1.5);
        EXPECT_TRUE(near) << "a stray pixel at (" << h << ", " << v << ")";
      }
  }
}

// While a picture with no facets is traced, its objects' sketch is drawn as a wireframe first: objects whose own
// render mode asks for depth are sketched in lines too, and the picture is traced.
TEST_F(LinePixels, ATracedPictureSketchesObjectsOfEveryRenderModeInLines) {
  const std::vector<uint32_t> frame = Picture(traced_renderer, shaded, face_shading, 0, [] {
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, shaded);
    Set_color_attributes(top, white_color);
    for (int i = 0; i < 6; i++) Inst_geom_prim(Init_sphere({i - 2.5f, 6, 0}, 0.4f, 0, 360, -90, 90));
    Inst_geom_prim(Init_point_light(2, false));
  });
  for (int i = 0; i < 6; i++) {
    position_type middle = Position_of({i - 2.5f, 6, 0});
    EXPECT_NE(Pixel_at(frame, int(middle.h), int(middle.v)), 0u) << "sphere " << i;
  }
}

}  // namespace
