// The lines of wireframe and hidden-line pictures on the software z-buffer and OpenGL. Both choose the edges they
// draw by the same rules (the edge kinds of the tessellation, the faces toward the eye, the silhouettes and the
// passes of an outline), so comparing them finds no fault of the choice: here the edges are worked out from the
// topologies' definitions, and every edge expected shows, in its colour, and nothing else does.
#include <functional>
#include <string>
#include <vector>

#include "expected_lines.h"
#include "facet_model.h"

namespace {

using namespace expectedpixels;
using namespace expectedlines;
using namespace facetmodel;

enum kind_type { hard, soft, duplicate };

// An edge of a surface: its ends, its kind and the faces it borders (none for a duplicate: its twin has them).
struct model_edge {
  vector_type a, b;
  kind_type kind;
  std::vector<int> faces;
};

// A surface as the line drawers see it: its faces (their triangles, and for each face a normal and a point) and
// its edges.
struct model_surface {
  std::vector<triangle_type> triangles;
  std::vector<vector_type> face_normals;  // toward the side the face's normal points to
  std::vector<vector_type> face_points;
  std::vector<model_edge> edges;
  bool open;  // seen from both sides
};

// How a grid's topology is made: its closed and collapsed sides, the kinds of its rows' and columns' edges, and
// which way its faces' normals point (1: as (P[i+1][j+1] - P[i][j]) x (P[i][j+1] - P[i+1][j]), -1 the other way).
struct grid_topology {
  bool closed_h, closed_v, first_row_collapsed, last_row_collapsed;
  std::function<kind_type(int j)> row_kind;
  std::function<kind_type(int i)> column_kind;
  int orientation;
  bool open;
};

// The quarter rule: the line at index k of n around a full turn is hard at 0, 90, 180 and 270 degrees.
kind_type Quarter(int k, int n) { return (4 * k) % n == 0 ? hard : soft; }

// The surface of the grid's cells as the topology joins them, mapped by t: a cell next to a collapsed row is a
// triangle.
model_surface Grid_surface(const node_grid& grid, const grid_topology& topology, const trans_type& t) {
  model_surface s;
  s.open = topology.open;
  const int w = grid.width, hgt = grid.height;
  auto world = [&](int i, int j) { return Map(t, grid.At(i, j)); };
  auto cell = [&](int i, int j) { return j * w + i; };
  for (int j = 0; j < hgt; j++)
    for (int i = 0; i < w; i++) {
      vector_type p00 = world(i, j), p10 = world(i + 1, j), p11 = world(i + 1, j + 1), p01 = world(i, j + 1);
      s.face_normals.push_back(Cross_product(p11 - p00, p01 - p10) * float(topology.orientation));
      s.face_points.push_back(p00);
      for (const triangle_type& tri : {triangle_type{{p00, p10, p11}}, triangle_type{{p00, p11, p01}}}) {
        vector_type n = Cross_product(tri.corners[1] - tri.corners[0], tri.corners[2] - tri.corners[0]);
        if (Dot_product(n, n) >= 1e-12f) s.triangles.push_back(tri);
      }
    }
  for (int j = 0; j <= hgt; j++) {
    if ((j == 0 && topology.first_row_collapsed) || (j == hgt && topology.last_row_collapsed)) continue;
    bool seam = topology.closed_v && j == hgt;
    for (int i = 0; i < w; i++) {
      model_edge e{world(i, j), world(i + 1, j), seam ? duplicate : topology.row_kind(j), {}};
      if (!seam) {
        if (j > 0) e.faces.push_back(cell(i, j - 1));
        if (j == 0 && topology.closed_v) e.faces.push_back(cell(i, hgt - 1));
        if (j < hgt) e.faces.push_back(cell(i, j));
      }
      s.edges.push_back(e);
    }
  }
  for (int i = 0; i <= w; i++) {
    bool seam = topology.closed_h && i == w;
    for (int j = 0; j < hgt; j++) {
      model_edge e{world(i, j), world(i, j + 1), seam ? duplicate : topology.column_kind(i), {}};
      if (!seam) {
        if (i > 0) e.faces.push_back(cell(i - 1, j));
        if (i == 0 && topology.closed_h) e.faces.push_back(cell(w - 1, j));
        if (i < w) e.faces.push_back(cell(i, j));
      }
      s.edges.push_back(e);
    }
  }
  return s;
}

// The unit cube's six faces, their normals outward, and its twelve edges, all hard.
model_surface Block_surface(const trans_type& t) {
  model_surface s;
  s.open = false;
  auto corner = [&](int n) { return Map(t, {n & 1 ? 1.0f : -1.0f, n & 2 ? 1.0f : -1.0f, n & 4 ? 1.0f : -1.0f}); };
  for (int axis = 0; axis < 3; axis++)
    for (int side = 0; side < 2; side++) {
      const int bit = 1 << axis, u = 1 << ((axis + 1) % 3), v = 1 << ((axis + 2) % 3), base = side ? bit : 0;
      vector_type p0 = corner(base), p1 = corner(base | u), p2 = corner(base | u | v), p3 = corner(base | v);
      vector_type n = Cross_product(p1 - p0, p3 - p0);
      s.face_normals.push_back(side ? n : -n);
      s.face_points.push_back(p0);
      s.triangles.push_back({{p0, p1, p2}});
      s.triangles.push_back({{p0, p2, p3}});
    }
  for (int axis = 0; axis < 3; axis++)
    for (int n = 0; n < 8; n++) {
      const int bit = 1 << axis;
      if (n & bit) continue;
      model_edge e{corner(n), corner(n | bit), hard, {}};
      for (int other = 0; other < 3; other++)
        if (other != axis) e.faces.push_back(2 * other + ((n >> other) & 1));
      s.edges.push_back(e);
    }
  return s;
}

// Whether a face is turned toward the eye at the origin.
bool Front(const model_surface& s, int face) {
  return Dot_product(s.face_points[size_t(face)], s.face_normals[size_t(face)]) < 0;
}

// The state of an edge as the silhouette finder leaves it: 1 on the silhouette (or bordering one face), 0 with
// its faces turned away, 2 with them toward the eye (and a duplicate, that borders none).
int Edge_state(const model_surface& s, const model_edge& e) {
  if (e.faces.empty()) return 2;
  if (e.faces.size() == 1 || Front(s, e.faces[0]) != Front(s, e.faces[1])) return 1;
  return Front(s, e.faces[0]) ? 2 : 0;
}

// The edges a wireframe picture draws for the edge mode and orientation: in the object's colour (bold) or halfway
// to the background (weak: the hard edges turned away, in a bold outline of the front).
std::vector<line_type> Wireframe_edges(const model_surface& s, edge_mode_type mode, edge_orientation_type orientation) {
  std::vector<line_type> lines;
  const bool front = orientation == front_edges;
  for (const model_edge& e : s.edges) {
    const int state = Edge_state(s, e);
    const bool seen = !front || state != 0;
    bool drawn = false, bold = true;
    switch (mode) {
      case all_edges:
        drawn = e.kind != duplicate && seen;
        break;
      case silhouette_edges:
        drawn = (e.kind == hard && seen) || (state == 1 && e.kind != duplicate);
        break;
      case outline_edges:
        drawn = e.kind == hard || (state == 1 && e.kind != duplicate);
        bold = !(front && e.kind == hard && state == 0);
        break;
    }
    if (drawn) lines.push_back({e.a, e.b, bold});
  }
  return lines;
}

// The edges a hidden-line picture draws, whatever the orientation: those of the faces toward the eye (every face
// of a surface seen from both sides), all of them with edge mode all, else the hard and the silhouette edges; all
// in the object's colour.
std::vector<line_type> Hidden_line_edges(const model_surface& s, edge_mode_type mode) {
  std::vector<line_type> lines;
  for (const model_edge& e : s.edges) {
    bool faces_eye = false;
    for (int f : e.faces) faces_eye = faces_eye || s.open || Front(s, f);
    if (faces_eye && (mode == all_edges || e.kind == hard || Edge_state(s, e) == 1))
      lines.push_back({e.a, e.b, true});
  }
  return lines;
}

// A primitive at a facet count, how it is made and its surface as the line drawers see it, placed.
struct shape_case {
  const char* name;
  int32_t facets;
  std::function<object_inst_type*()> make;
  std::function<model_surface(const trans_type& placed)> surface;
  trans_type placement;
};

constexpr double kTubeRatio = (1 - 0.8 / 1.8) / 2;

model_surface Sphere_surface(const trans_type& t) {
  // The rows next to the poles end in a point; the equator and the columns at the quarters are hard.
  const grid_topology topology{.closed_h = true,
                               .closed_v = false,
                               .first_row_collapsed = true,
                               .last_row_collapsed = true,
                               .row_kind = [](int j) { return j == 4 / 2 ? hard : soft; },
                               .column_kind = [](int i) { return Quarter(i, 8); },
                               .orientation = 1,
                               .open = false};
  return Grid_surface(Sphere_grid(4, 0, 360, -90, 90), topology, Then(Scaled(1.6f, 1.6f, 1.6f), t));
}

model_surface Torus_surface(const trans_type& t) {
  // Closed both ways; the rows and columns at the quarters are hard; its faces' normals point out of the tube.
  const grid_topology topology{.closed_h = true,
                               .closed_v = true,
                               .first_row_collapsed = false,
                               .last_row_collapsed = false,
                               .row_kind = [](int j) { return Quarter(j, 6); },
                               .column_kind = [](int i) { return Quarter(i, 6); },
                               .orientation = 1,
                               .open = false};
  return Grid_surface(Torus_grid(3, kTubeRatio, 0, 360, 0, 360), topology,
                      Then(Scaled(1.8f, 1.8f, float(1.8 * kTubeRatio)), t));
}

model_surface Cylinder_surface(const trans_type& t) {
  // Its rims are hard, and its first and last columns; its faces' normals point inward.
  const grid_topology topology{.closed_h = false,
                               .closed_v = false,
                               .first_row_collapsed = false,
                               .last_row_collapsed = false,
                               .row_kind = [](int) { return hard; },
                               .column_kind = [](int i) { return i == 0 || i == 6 ? hard : Quarter(i, 6); },
                               .orientation = -1,
                               .open = true};
  return Grid_surface(Cone_grid(3, 1, 0, 200), topology, Then(Scaled(1.2f, 1.2f, 1.2f), t));
}

model_surface Plane_surface(const trans_type& t) {
  // The square from -1 to 1, 2 facets: 4 cells each way, every edge hard.
  const node_grid grid = Grid(4, 4, [](int i, int j) { return vector_type{i / 2.0f - 1, j / 2.0f - 1, 0}; });
  const grid_topology topology{.closed_h = false,
                               .closed_v = false,
                               .first_row_collapsed = false,
                               .last_row_collapsed = false,
                               .row_kind = [](int) { return hard; },
                               .column_kind = [](int) { return hard; },
                               .orientation = 1,
                               .open = true};
  return Grid_surface(grid, topology, t);
}

const shape_case kShapes[] = {
    {"a sphere at 4 facets", 4, [] { return Init_sphere({}, 1.6f, 0, 360, -90, 90); }, Sphere_surface,
     Turned(-25, 20, {0, 6, 0})},
    {"a torus at 3 facets", 3, [] { return Init_torus({}, {0, 0, 1}, 0.8f, 1.8f, 0, 360, 0, 360); }, Torus_surface,
     Turned(-40, 15, {0, 6, 0})},
    {"a cylinder swept over 200 degrees at 3 facets", 3,
     [] { return Init_cylinder({0, 0, 1.2f}, {0, 0, -1.2f}, 1.2f, 0, 200); }, Cylinder_surface,
     Turned(-30, 130, {0, 6, 0})},
    {"a plane at 2 facets", 2, [] { return Init_plane({}, {0, 0, 1}); }, Plane_surface, Turned(-60, 10, {0, 6, 0})},
    {"a block turned to show three faces", 8, [] { return Init_block({-1, -1, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}); },
     Block_surface, Turned(-30, 35, {0, 6, 0})},
};

// A picture's edge choice.
struct edge_choice {
  edge_mode_type mode;
  edge_orientation_type orientation;
};

const edge_choice kWireframeChoices[] = {{outline_edges, front_edges},    {outline_edges, all_orientations},
                                         {silhouette_edges, front_edges}, {silhouette_edges, all_orientations},
                                         {all_edges, front_edges},        {all_edges, all_orientations}};

// Hidden-line pictures draw the edges of the faces toward the eye whatever the orientation.
const edge_choice kHiddenLineChoices[] = {
    {outline_edges, front_edges}, {silhouette_edges, all_orientations}, {all_edges, front_edges}};

class EdgePixels : public ExpectedPixels {
 protected:
  std::vector<uint32_t> Line_picture(const shape_case& shape, renderer_type renderer, render_mode_type mode,
                                     const edge_choice& choice) {
    return Picture(renderer, mode, face_shading, shape.facets, [&] {
      object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
      Set_edge_mode_attributes(top, choice.mode);
      Set_edge_orientation_attributes(top, choice.orientation);
      Set_outline_kind_attributes(top, bold_outline);
      Set_color_attributes(top, kLineColor);
      Place(shape.make(), shape.placement);
    });
  }
};

// In wireframe pictures every edge that the edge mode and orientation choose shows whole, in its colour; in
// hidden-line pictures the edges of the faces toward the eye show where no face hides them; and no other line
// shows.
TEST_F(EdgePixels, TheChosenEdgesShowAndNoOthers) {
  for (renderer_type renderer : {t3d_renderer, ogl_renderer})
    for (const shape_case& shape : kShapes) {
      const model_surface surface = shape.surface(shape.placement);
      std::vector<projected_triangle> faces;
      for (const triangle_type& t : surface.triangles) faces.emplace_back(t);
      auto check = [&](render_mode_type mode, const edge_choice& choice, const std::vector<line_type>& edges) {
        SCOPED_TRACE(testing::Message() << shape.name << ", " << Renderer_name(renderer) << ", picture mode " << mode
                                        << ", edge mode " << choice.mode << ", orientation " << choice.orientation);
        std::string report;
        const std::vector<uint32_t> frame = Line_picture(shape, renderer, mode, choice);
        const auto seen = [&](vector_type p) {
          return mode != hidden_line || Nearest_depth(faces, Position_of(p)) >= p.y * (1 - 1e-4);
        };
        EXPECT_EQ(Wrong_pixels(frame, Traced(edges, seen), &report), 0) << report;
      };
      for (const edge_choice& choice : kWireframeChoices)
        check(wireframe, choice, Wireframe_edges(surface, choice.mode, choice.orientation));
      for (const edge_choice& choice : kHiddenLineChoices)
        check(hidden_line, choice, Hidden_line_edges(surface, choice.mode));
    }
}

}  // namespace
