// Hidden-line and shaded-line pictures checked against a reference computed here in double precision: points
// along every edge of the scene's faces are cast back to the eye against all faces, and the visible ones,
// projected, must be drawn within a pixel (two for thick silhouettes), while nothing else is drawn in the
// edge colour.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "picture_window.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "render/attributes.h"
#include "render/primitives.h"
#include "render/projections.h"
#include "render/render_state.h"

namespace {

// Frames are read row by row as v * kWidth + h, so these must match the size the window is opened
// with.
constexpr int kWidth = 64, kHeight = 48;
constexpr color_type kYellow{1, 1, 0};
// kYellow as a packed red-green-blue pixel. An edge is recognised by exact equality with it, so
// the two constants must change together.
constexpr uint32_t kYellowPixel = 0xffff00;

using point3 = std::array<double, 3>;
using loop = std::vector<point3>;

double Dot(point3 a, point3 b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
point3 Lerp(point3 a, point3 b, double t) {
  return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// A flat face: its outline and its holes, and which edges of its outline are soft and off the silhouette
// (outline pictures leave them out).
struct ref_face {
  // The first loop is the outline and gives the face's plane; further loops are holes.
  std::vector<loop> loops;
  // Entry i stands for the edge from vertex i of the outline to the next one. It stays empty,
  // meaning that every edge is lined, unless Mesh builds a smooth mesh.
  std::vector<bool> unlined = {};
};

// Newell's normal of the outline.
point3 Normal(const loop& l) {
  // Summing over all edges, with the last vertex joined to the first, also works for concave
  // outlines. The result is not normalised: its length is twice the area. The unit square (0,5,0),
  // (1,5,0), (1,5,1), (0,5,1) gives (0,-2,0), which points to the eye; the opposite winding would
  // point away.
  point3 n{0, 0, 0};
  for (size_t i = 0; i < l.size(); i++) {
    const point3 &a = l[i], &b = l[(i + 1) % l.size()];
    n[0] += (a[1] - b[1]) * (a[2] + b[2]);
    n[1] += (a[2] - b[2]) * (a[0] + b[0]);
    n[2] += (a[0] - b[0]) * (a[1] + b[1]);
  }
  return n;
}

// Whether q, on the face's plane, lies inside it (even-odd over all loops, in the plane's best 2D view).
bool Inside(const ref_face& face, point3 q, point3 n) {
  // The axis along which the normal is longest is dropped, so that the projected face keeps as
  // much area as possible and cannot collapse to a line. A wall facing the eye has its normal
  // along y and is tested in x and z.
  int drop = 0;
  for (int k = 1; k < 3; k++)
    if (std::fabs(n[k]) > std::fabs(n[drop])) drop = k;
  int u = drop == 0 ? 1 : 0, w = drop == 2 ? 1 : 2;
  bool in = false;
  for (const loop& l : face.loops)
    for (size_t i = 0, j = l.size() - 1; i < l.size(); j = i++) {
      const point3 &a = l[i], &b = l[j];
      // An edge counts if its ends lie on different sides of q's height and it crosses that height
      // beyond q. The strict comparison on both ends counts a vertex at exactly that height once,
      // and it rules out a level edge before the division by b[w] - a[w]. Toggling over all loops
      // makes a hole's winding irrelevant.
      if ((a[w] > q[w]) != (b[w] > q[w]) && q[u] < (b[u] - a[u]) * (q[w] - a[w]) / (b[w] - a[w]) + a[u]) in = !in;
    }
  return in;
}

// Whether a face lies strictly between the eye (the origin) and p.
bool Hidden(const std::vector<ref_face>& faces, point3 p) {
  for (const ref_face& face : faces) {
    point3 n = Normal(face.loops[0]);
    double denominator = Dot(n, p);
    // The ray runs along the plane, so the face is seen edge-on and cannot cover p.
    if (std::fabs(denominator) < 1e-12) continue;
    // The ray from the eye to p meets the plane at s * p. The normal's length and sign cancel in
    // the quotient, so a face hides whichever way it is wound. For p at y = 6 and a wall at y = 5,
    // s is 5/6.
    double s = Dot(n, face.loops[0][0]) / denominator;
    // A value of s at or below 0 puts the plane behind or through the eye, and above 1 behind p. A
    // point on the face itself has s = 1 up to rounding; the margin of 1e-6 keeps a face from
    // hiding its own edges or those of a face that touches it.
    if (s <= 1e-9 || s >= 1 - 1e-6) continue;
    if (Inside(face, {p[0] * s, p[1] * s, p[2] * s}, n)) return true;
  }
  return false;
}

using pixel_set = std::set<std::pair<int, int>>;

// Members of a with nothing of b within band pixels.
pixel_set Beyond(const pixel_set& a, const pixel_set& b, int band) {
  // The neighbourhood is a square of 2 * band + 1 pixels a side, 5 by 5 for band 2. With b empty,
  // all of a is returned. The measure is one-sided, so callers that want equality compare both
  // ways round.
  pixel_set out;
  for (const auto& [h, v] : a) {
    bool near = false;
    for (int dh = -band; dh <= band && !near; dh++)
      for (int dv = -band; dv <= band && !near; dv++) near = b.count({h + dh, v + dv}) > 0;
    if (!near) out.insert({h, v});
  }
  return out;
}

// An empty set gives exactly "0:", which the tests compare with, so that a failure prints the
// count and up to twelve stray pixels, ordered by column and then row.
std::string Describe(const pixel_set& pixels) {
  std::string s = std::to_string(pixels.size()) + ":";
  int shown = 0;
  for (const auto& [h, v] : pixels) {
    if (shown++ == 12) break;
    s += " (" + std::to_string(h) + "," + std::to_string(v) + ")";
  }
  return s;
}

// Narrows a point for the renderer's calls; the reference itself goes on computing with the
// doubles.
vector_type F(point3 p) { return {float(p[0]), float(p[1]), float(p[2])}; }

// A box from a corner along three edges: its six faces.
std::vector<ref_face> Box_faces(point3 c, point3 a, point3 b, point3 e) {
  // The box's corner with i, j and k, each 0 or 1, choosing whether to go along a, b and e.
  auto at = [&](int i, int j, int k) {
    return point3{c[0] + i * a[0] + j * b[0] + k * e[0], c[1] + i * a[1] + j * b[1] + k * e[1],
                  c[2] + i * a[2] + j * b[2] + k * e[2]};
  };
  std::vector<ref_face> faces;
  for (int axis = 0; axis < 3; axis++)
    for (int side = 0; side < 2; side++) {
      loop l;
      for (auto [u, w] : {std::pair{0, 0}, {1, 0}, {1, 1}, {0, 1}}) {
        int ijk[3];
        // The face's own axis stays at side while the other two go round the square. For axis 1
        // and side 1 the corners (i, j, k) are (0,1,0), (0,1,1), (1,1,1) and (1,1,0). Opposite
        // faces are wound alike, so one of them has its normal pointing inwards.
        ijk[axis] = side, ijk[(axis + 1) % 3] = u, ijk[(axis + 2) % 3] = w;
        l.push_back(at(ijk[0], ijk[1], ijk[2]));
      }
      faces.push_back({{l}});
    }
  return faces;
}

object_inst_type* Box(point3 c, point3 a, point3 b, point3 e, std::vector<ref_face>* faces) {
  // The faces are appended, not assigned: a scene's primitives share one list, and a face of one
  // may hide an edge of another.
  for (const ref_face& f : Box_faces(c, a, b, e)) faces->push_back(f);
  return Init_block(F(c), F(a), F(b), F(e));
}

object_inst_type* Wall(point3 c, point3 a, point3 b, std::vector<ref_face>* faces) {
  point3 ca{c[0] + a[0], c[1] + a[1], c[2] + a[2]}, cb{c[0] + b[0], c[1] + b[1], c[2] + b[2]};
  // The corners go round the parallelogram, so the order of a and b decides which way the normal
  // points.
  faces->push_back({{{c, ca, {ca[0] + b[0], ca[1] + b[1], ca[2] + b[2]}, cb}}});
  return Init_parallelogram(F(c), F(a), F(b));
}

// A flat polygon with holes, its loops given in order.
object_inst_type* Polygon(const std::vector<loop>& loops, std::vector<ref_face>* faces) {
  faces->push_back({loops});
  polygon_type* chain = nullptr;
  // Points to the link to be filled next: first the head, then the next field of the loop just
  // made. The chain thus keeps the order of loops, outline first.
  polygon_type** tail = &chain;
  for (const loop& l : loops) {
    *tail = New_polygon();
    for (const point3& p : l) Add_polygon_vertex(*tail, F(p), zero_vector);
    tail = &(*tail)->next;
  }
  return Init_polygon(chain);
}

// A faceted mesh of the faces (vertex loops wound outwards), each edge shared by the faces that use it.
object_inst_type* Mesh(const std::vector<loop>& loops, bool smooth, std::vector<ref_face>* faces, bool closed = true) {
  // Vertices and edges are numbered from 1 in the order they are added, which leaves 0 free for
  // "not found" and lets an edge's sign carry its direction.
  mesh_type* mesh = New_mesh();
  std::vector<point3> points;
  auto index = [&](const point3& p) {
    for (size_t i = 0; i < points.size(); i++)
      if (points[i] == p) return int32_t(i + 1);
    points.push_back(p);
    Add_mesh_vertex(mesh, F(p), zero_vector, zero_vector, zero_vector);
    return int32_t(points.size());
  };
  std::vector<std::pair<int32_t, int32_t>> edges;
  std::vector<std::vector<int32_t>> indices;
  for (const loop& l : loops) {
    faces->push_back({{l}});
    std::vector<int32_t> face;
    for (size_t i = 0; i < l.size(); i++) {
      int32_t a = index(l[i]), b = index(l[(i + 1) % l.size()]);
      int32_t found = 0;
      for (size_t e = 0; e < edges.size() && !found; e++) {
        if (edges[e] == std::make_pair(a, b)) found = int32_t(e + 1);
        // A neighbour wound the same way runs along the shared edge backwards. If one face adds
        // edge 1 from vertex 1 to 2, the next, going from 2 to 1, refers to it as -1.
        if (edges[e] == std::make_pair(b, a)) found = -int32_t(e + 1);
      }
      if (!found) {
        edges.push_back({a, b});
        Add_mesh_edge(mesh, a, b);
        found = int32_t(edges.size());
      }
      face.push_back(found);
    }
    indices.push_back(face);
  }
  // The faces go in once all vertices and edges are in the mesh, each followed by its signed edge
  // numbers in loop order.
  for (const auto& face : indices) {
    Add_mesh_face(mesh, true);
    for (int32_t e : face) Add_mesh_edge_index(mesh, e);
  }
  // Smooth: an edge between two faces that meet at less than the crease angle is soft, and lined only
  // where one of its faces turns from the eye (at the origin).
  if (smooth) {
    // The list may already hold faces of earlier primitives; this mesh's are the last loops.size()
    // of it, in the order of loops.
    size_t first = faces->size() - loops.size();
    auto unit = [](point3 n) {
      double l = std::sqrt(Dot(n, n));
      return point3{n[0] / l, n[1] / l, n[2] / l};
    };
    for (size_t f = 0; f < indices.size(); f++) {
      ref_face& face = (*faces)[first + f];
      // All edges start as lined, and an edge that no other face uses stays so: the border of an
      // open mesh is drawn even when smooth.
      face.unlined.assign(indices[f].size(), false);
      for (size_t i = 0; i < indices[f].size(); i++)
        for (size_t g = 0; g < indices.size(); g++) {
          if (g == f) continue;
          bool shared = false;
          // The signs are dropped because the two faces normally use the edge in opposite
          // directions. At most two faces are expected to share an edge, as each further one would
          // overwrite the result.
          for (int32_t e : indices[g]) shared = shared || std::abs(e) == std::abs(indices[f][i]);
          if (!shared) continue;
          point3 nf = unit(Normal(loops[f])), ng = unit(Normal(loops[g]));
          // The cosine of 89 degrees is about 0.0175. Coplanar faces give 1 and are soft; the
          // faces of a cube give 0 and are hard.
          bool soft = Dot(nf, ng) >= std::cos(89.0 * M_PI / 180.0);
          // A face is turned to the eye if its normal points against the vector from the eye to
          // one of its corners. This relies on the outward winding. The normal (0,-1,0) at the
          // corner (0,5,0) gives -5: front.
          bool front_f = Dot(nf, loops[f][0]) < 0, front_g = Dot(ng, loops[g][0]) < 0;
          // A soft edge between a front and a back face is a silhouette and stays lined.
          face.unlined[i] = soft && front_f == front_g;
        }
    }
  }
  return Init_mesh(mesh, smooth, true, closed);
}

// A sphere of latitude bands and longitude sectors, faceted: triangles at the poles, quadrilaterals between.
std::vector<loop> Sphere_loops(point3 c, double r, int bands, int sectors) {
  auto at = [&](int band, int sector) {
    // The bands run from pole to pole: of 4 bands, band 1 starts at latitude -45 degrees and band
    // 2 at the equator. At sector == sectors the sine of 2 pi is about -2.4e-16 instead of 0;
    // added to a centre at y = 5 it rounds away, so the last sector's corners equal the first's
    // and Mesh joins them. With a centre at y = 0 they would differ.
    double lat = M_PI * (double(band) / bands - 0.5), lon = 2 * M_PI * sector / sectors;
    // The poles are returned directly: through the cosine, which is not exactly 0 there, every
    // sector would get a slightly different pole.
    if (band == 0) return point3{c[0], c[1], c[2] - r};
    if (band == bands) return point3{c[0], c[1], c[2] + r};
    return point3{c[0] + r * std::cos(lat) * std::cos(lon), c[1] + r * std::cos(lat) * std::sin(lon),
                  c[2] + r * std::sin(lat)};
  };
  std::vector<loop> loops;
  for (int b = 0; b < bands; b++)
    for (int s = 0; s < sectors; s++) {
      loop l;
      // At a pole two of the four corners coincide, and dropping the repeated one leaves a
      // triangle. Four bands of 6 sectors give 12 triangles and 12 quadrilaterals.
      for (point3 p : {at(b, s), at(b, s + 1), at(b + 1, s + 1), at(b + 1, s)})
        if (l.empty() || (l.back() != p && l.front() != p)) l.push_back(p);
      loops.push_back(l);
    }
  return loops;
}

// A scene: its primitives, their faces recorded as made.
struct scene_case {
  const char* name;
  // Called anew for each picture, with an empty list of faces to fill beside the primitives it
  // returns.
  std::function<std::vector<object_inst_type*>(std::vector<ref_face>*)> make;
};

// Draws scenes in one small window and compares them with the reference. A picture must be drawn
// before Pixel_of is used, since that reads the projection the picture left behind.
class HiddenLineReference : public PictureWindowTest {
 protected:
  void SetUp() override {
    VideoTest::SetUp();
    Open_picture_window({kWidth, kHeight}, "hidden line reference");
    Look_at_walls();
  }
  void TearDown() override {
    // The reverse of SetUp: the pictures go before the video they were opened on.
    Release_pictures();
    VideoTest::TearDown();
  }

  std::vector<uint32_t> Draw(render_mode_type mode, edge_mode_type edges, shading_type shading,
                             const scene_case& scene, std::vector<ref_face>* faces) {
    // The attributes are set before the scene is made and framed, so that its primitives are drawn
    // with them.
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_shading_attributes(top, shading);
    Set_render_mode_attributes(top, mode);
    Set_edge_mode_attributes(top, edges);
    Set_color_attributes(top, kYellow);
    std::vector<object_inst_type*> prims = scene.make(faces);
    // The light joins the primitives but has no entry in faces, as it neither hides nor has edges.
    prims.push_back(Init_point_light(0.5f, false));
    Frame_of(prims);
    facets = 8;
    Set_window_viewing();
    Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
    Next_object_group();
    return Window_pixels();
  }

  // The pixel of a point, as the picture's projection places it (lines take the nearest pixel).
  static bool Pixel_of(point3 p, std::pair<int, int>* pixel) {
    // Points beside or behind the eye have no picture. Without this the division by the depth p[1]
    // would fail or mirror them into view.
    if (p[1] <= 1e-3) return false;
    const projection_type& projection = *current_projection_ptr;
    double d = projection.eye_distance[0];
    // The depth runs along y. Rows count downwards while z points up, hence the minus sign in v.
    double h = p[0] / p[1] * projection.aspect_ratio * d + projection.h_center;
    double v = projection.v_center - p[2] / p[1] * d;
    // The same as rounding to the nearest integer and taking 1 off: h = 32.3 gives 31, sampled at
    // 32, and h = 32.6 gives 32, sampled at 33.
    h = std::floor(h - 0.5), v = std::floor(v - 0.5);  // the pixel whose sample, at (h + 1, v + 1), is nearest
    // Three pixels beyond each side still count, so that a line drawn at the window's border finds
    // its edge within the band of at most two even if that edge projects just outside. The test
    // also comes before the conversion to int, which a point close to the eye could overflow.
    if (h < -3 || v < -3 || h >= kWidth + 3 || v >= kHeight + 3) return false;
    *pixel = {int(h), int(v)};
    return true;
  }

  void Check(const scene_case& scene, std::initializer_list<edge_mode_type> edge_modes);

  // Passed by address to every Draw_picture and kept from one picture to the next.
  int32_t z_buffer_ = 0, parity_ = 0, scan_buffer_ = 0;
};

// The eye is at the origin and looks along y, with z up; most objects stand about 5 ahead.
const scene_case kScenes[] = {
    {"two overlapping cubes",
     [](std::vector<ref_face>* f) {
       return std::vector<object_inst_type*>{Box({-1.2, 5, -0.8}, {1.3, 0.3, 0}, {-0.3, 1.3, 0}, {0, 0, 1.3}, f),
                                             Box({-0.5, 5.6, -0.4}, {1.2, -0.4, 0.1}, {0.4, 1.2, 0}, {0, 0.2, 1.2}, f)};
     }},
    {"a cube in front of a wall",
     [](std::vector<ref_face>* f) {
       return std::vector<object_inst_type*>{Wall({-1.6, 6, -1.2}, {3.2, 0, 0}, {0, 0.3, 2.4}, f),
                                             Box({-0.4, 4.2, -0.5}, {0.8, 0.2, 0}, {-0.2, 0.8, 0}, {0, 0.1, 0.8}, f)};
     }},
    {"a face with a hole",
     [](std::vector<ref_face>* f) {
       // The block behind is seen through the hole, so its edges are expected there as well as the
       // hole's own.
       return std::vector<object_inst_type*>{
           Polygon({{{-1.4, 5, -1}, {1.4, 5, -1}, {1.4, 5.5, 1}, {-1.4, 5.5, 1}},
                    {{-0.5, 5.1, -0.4}, {-0.5, 5.3, 0.4}, {0.6, 5.3, 0.4}, {0.6, 5.1, -0.4}}},
                   f),
           Box({-0.2, 6.5, -0.3}, {0.4, 0, 0}, {0, 0.4, 0}, {0, 0, 0.6}, f)};
     }},
    {"a block crossing the eye's plane",
     [](std::vector<ref_face>* f) {
       // The block runs from y = -2 to 6. Along its long edges the samples are 0.04 apart, and
       // about the first quarter of them fall to Pixel_of's depth test.
       return std::vector<object_inst_type*>{Box({-0.6, -2, -1.2}, {1.2, 0, 0}, {0, 8, 0}, {0, 0, 0.6}, f)};
     }},
    {"a faceted sphere",
     [](std::vector<ref_face>* f) {
       return std::vector<object_inst_type*>{Mesh(Sphere_loops({0, 5, 0}, 1.2, 4, 6), false, f)};
     }},
    {"a smooth faceted sphere",
     [](std::vector<ref_face>* f) {
       return std::vector<object_inst_type*>{Mesh(Sphere_loops({0.2, 5, 0.1}, 1.2, 4, 6), true, f)};
     }},
    {"a sliver triangle",
     [](std::vector<ref_face>* f) {
       return std::vector<object_inst_type*>{Polygon({{{-1.5, 5, -0.3}, {1.5, 5, -0.2}, {1.5, 5, -0.36}}}, f)};
     }},
    {"an L-shaped face",
     [](std::vector<ref_face>* f) {
       return std::vector<object_inst_type*>{
           Polygon({{{-1.2, 5, -1}, {1.2, 5, -1}, {1.2, 5, -0.2}, {-0.3, 5, -0.2}, {-0.3, 5, 1}, {-1.2, 5, 1}}}, f)};
     }},
    {"coplanar faces of a mesh",
     [](std::vector<ref_face>* f) {
       // In this faceted mesh the edge at x = 0 counts as hard, so it is expected in every edge
       // mode.
       return std::vector<object_inst_type*>{Mesh({{{-1.2, 5, -0.8}, {0, 5, -0.8}, {0, 5, 0.8}, {-1.2, 5, 0.8}},
                                                   {{0, 5, -0.8}, {1.2, 5, -0.8}, {1.2, 5, 0.8}, {0, 5, 0.8}}},
                                                  false, f)};
     }},
    {"coplanar faces of a smooth mesh",
     [](std::vector<ref_face>* f) {
       // Here the shared edge at x = 0 is soft with both faces to the front: Mesh marks it unlined
       // in each, and outline and silhouette pictures must leave it out.
       return std::vector<object_inst_type*>{Mesh({{{-1.2, 5, -0.8}, {0, 5, -0.8}, {0, 5, 0.8}, {-1.2, 5, 0.8}},
                                                   {{0, 5, -0.8}, {1.2, 5, -0.8}, {1.2, 5, 0.8}, {0, 5, 0.8}}},
                                                  true, f)};
     }},
    {"a box open towards the eye",
     [](std::vector<ref_face>* f) {
       std::vector<loop> sides;
       // Drops the face lying wholly at y = 4.5, the side nearest the eye. Three corners settle
       // it, since the faces are parallelograms. The comparison can be exact because those corners
       // add nothing to the 4.5.
       for (const ref_face& face : Box_faces({-0.9, 4.5, -1.3}, {1.6, 0, 0}, {0, 1.5, 0}, {0.1, 0, 1.5}))
         if (face.loops[0][0][1] != 4.5 || face.loops[0][1][1] != 4.5 || face.loops[0][2][1] != 4.5)
           sides.push_back(face.loops[0]);
       return std::vector<object_inst_type*>{Mesh(sides, false, f, false)};
     }},
    {"a wall seen from behind, a hole wound as its outline",
     [](std::vector<ref_face>* f) {
       // With the upward side given first, the wall's normal is along (-1.2, 7.2, 0) and points
       // away from the eye.
       return std::vector<object_inst_type*>{
           Wall({-1.5, 6, -1.2}, {0, 0, 2.4}, {3, 0.5, 0}, f),
           Polygon({{{-1, 4.5, -0.8}, {1, 4.5, -0.8}, {1, 4.7, 0.6}, {-1, 4.7, 0.6}},
                    {{-0.4, 4.55, -0.5}, {0.5, 4.55, -0.5}, {0.5, 4.65, 0.2}, {-0.4, 4.65, 0.2}}},
                   f)};
     }},
    {"a cube reaching past the picture's left side",
     [](std::vector<ref_face>* f) {
       return std::vector<object_inst_type*>{Box({-3.2, 4, -0.9}, {1.6, 0.5, 0}, {-0.5, 1.6, 0}, {0.2, 0, 1.6}, f)};
     }},
    {"a long block turned so that faces repeat edges drawn before",
     [](std::vector<ref_face>* f) {
       return std::vector<object_inst_type*>{
           Box({-0.5, 3.2, -0.6}, {0.251, -1.030, 0.914}, {0.170, -0.698, -0.833}, {3.400, 0.829, 0}, f)};
     }},
    {"a cube standing on a wall",
     [](std::vector<ref_face>* f) {
       // The cube's back face lies in the wall's plane at y = 6. The wall does not hide that
       // face's edges, as s is 1 there; the cube's front face does.
       return std::vector<object_inst_type*>{Wall({-1.5, 6, -1.2}, {3, 0, 0}, {0, 0, 2.4}, f),
                                             Box({-0.5, 5, -0.5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, f)};
     }},
};

// Draws the scene in every line picture and compares: every edge pixel drawn lies within a pixel of a visible
// part of an edge (a thick silhouette within two), and every visible part of an edge is drawn within as much.
void HiddenLineReference::Check(const scene_case& scene, std::initializer_list<edge_mode_type> edge_modes) {
  for (render_mode_type mode : {hidden_line, shaded_line})
    for (shading_type shading : {face_shading, vertex_shading, pixel_shading})
      for (edge_mode_type edges : edge_modes) {
        // With three edge modes this leaves 3 hidden-line and 9 shaded-line pictures of a scene.
        if (mode == hidden_line && shading != face_shading) continue;  // one hider draws them all
        SCOPED_TRACE(testing::Message() << scene.name << " mode " << mode << " shading " << shading << " edges "
                                        << edges);
        std::vector<ref_face> faces;
        const std::vector<uint32_t> frame = Draw(mode, edges, shading, scene, &faces);
        ASSERT_EQ(frame.size(), size_t(kWidth * kHeight));
        // True for outline and for silhouette edges, which both leave out soft edges and may draw
        // thick lines.
        bool outline = edges != all_edges;
        pixel_set drawn, visible;
        for (int v = 0; v < kHeight; v++)
          for (int h = 0; h < kWidth; h++)
            if (frame[size_t(v * kWidth + h)] == kYellowPixel) drawn.insert({h, v});
        for (const ref_face& face : faces)
          for (const loop& l : face.loops)
            for (size_t i = 0; i < l.size(); i++) {
              // The marks belong to the outline alone, so the loop's address is compared; the
              // edges of holes are always expected.
              if (outline && &l == &face.loops[0] && i < face.unlined.size() && face.unlined[i]) continue;
              point3 a = l[i], b = l[(i + 1) % l.size()];
              // Both ends are included, giving 201 samples. Each is tested on its own, so an edge
              // that is partly covered contributes its visible stretches.
              for (int k = 0; k <= 200; k++) {
                point3 p = Lerp(a, b, k / 200.0);
                std::pair<int, int> pixel;
                if (Pixel_of(p, &pixel) && !Hidden(faces, p)) visible.insert(pixel);
              }
            }
        // Guards against a reference that found next to nothing, with which the check for missing
        // edges would pass without testing anything.
        ASSERT_GT(visible.size(), 20u);
        int band = outline ? 2 : 1;
        // Compared with all visible pixels, including those just outside the window.
        EXPECT_EQ(Describe(Beyond(drawn, visible, band)), "0:") << "drawn where no edge is seen";
        // Shaded-line silhouettes of vertex- and pixel-shaded objects take the shading's colours.
        if (mode == shaded_line && shading != face_shading && outline) continue;
        // The other way round, pixels outside the window must go, since nothing can be drawn
        // there.
        pixel_set on_screen;
        for (const auto& [h, v] : visible)
          if (h >= 0 && v >= 0 && h < kWidth && v < kHeight) on_screen.insert({h, v});
        EXPECT_EQ(Describe(Beyond(on_screen, drawn, band)), "0:") << "seen but not drawn";
      }
}

TEST_F(HiddenLineReference, TheDrawnEdgesAreTheVisibleOnes) {
  for (const scene_case& scene : kScenes) Check(scene, {all_edges, outline_edges, silhouette_edges});
}

// A sphere primitive, turned about its axis: every edge pixel lies within its rim, the rim is drawn all round,
// and inside it outline and silhouette pictures draw only the hard edges that face the eye (the equator and
// the meridians at each quarter turn, one of them the seam, whose edges repeat the first meridian's), while
// edge mode all draws the facets.
TEST_F(HiddenLineReference, ASpheresOutlineIsItsRimAndItsHardEdges) {
  const double radius = 1.5, depth = 5;
  // The first hard meridian stands at longitude turn. Its depth is 5 + 1.5 sin(turn), so it is at
  // the side for 0, on the far half for 30, 45 and 90, and on the near half for 200, where it can
  // be seen.
  for (double turn : {0.0, 30.0, 45.0, 90.0, 200.0})
    for (render_mode_type mode : {hidden_line, shaded_line})
      for (edge_mode_type edges : {all_edges, outline_edges, silhouette_edges}) {
        SCOPED_TRACE(testing::Message() << "turn " << turn << " mode " << mode << " edges " << edges);
        object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
        Set_render_mode_attributes(top, mode);
        Set_edge_mode_attributes(top, edges);
        Set_shading_attributes(top, face_shading);
        Set_color_attributes(top, kYellow);
        double angle = turn * M_PI / 180;
        // The axes are turned about z by the angle, and the sphere, made around its own origin, is
        // moved to 5 ahead of the eye.
        vector_type origin{0, float(depth), 0}, x{float(std::cos(angle)), float(std::sin(angle)), 0},
            y{float(-std::sin(angle)), float(std::cos(angle)), 0}, z{0, 0, 1};
        Frame_of({Init_sphere({0, 0, 0}, float(radius), 0, 360, -90, 90), Init_point_light(0.5f, false)},
                 To_trans(&origin, &x, &y, &z));
        facets = 8;
        Set_window_viewing();
        Draw_picture(&z_buffer_, &parity_, &scan_buffer_);
        Next_object_group();
        const std::vector<uint32_t> frame = Window_pixels();
        ASSERT_EQ(frame.size(), size_t(kWidth * kHeight));
        const projection_type& projection = *current_projection_ptr;
        // The rays that graze the sphere have the slope r / sqrt(d * d - r * r), here 1.5 / 4.77 =
        // 0.314, a little more than the 0.3 of r / d; the eye distance scales it to pixels.
        double rim = projection.eye_distance[0] * radius / std::sqrt(depth * depth - radius * radius);
        // Takes pixel indices as they are, while Pixel_of puts the sample one further on; the
        // margins around the rim absorb the difference.
        auto from_centre = [&](int h, int v) { return std::hypot(h - projection.h_center, v - projection.v_center); };
        // The hard edges' points on the half towards the eye, well inside the rim.
        pixel_set hard;
        for (int k = 0; k <= 720; k++) {
          double a = 2 * M_PI * k / 720;
          // Unit directions at half-degree steps: the equator first, then the four quarter
          // meridians, each as a full circle, so that opposite ones coincide.
          std::vector<point3> on_sphere = {{std::cos(a), std::sin(a), 0}};
          for (int quarter = 0; quarter < 4; quarter++) {
            double longitude = angle + quarter * M_PI / 2;
            on_sphere.push_back({std::cos(a) * std::cos(longitude), std::cos(a) * std::sin(longitude), std::sin(a)});
          }
          // Nothing is lost here, as k = 720 is the same angle.
          if (k == 0) continue;
          for (point3 n : on_sphere) {
            // The half with y above 0 is turned from the eye, and the sphere covers it.
            if (n[1] > 0) continue;
            std::pair<int, int> pixel;
            if (Pixel_of({radius * n[0], depth + radius * n[1], radius * n[2]}, &pixel) &&
                from_centre(pixel.first, pixel.second) < 0.7 * rim)
              hard.insert(pixel);
          }
        }
        pixel_set drawn, inside;
        int outside = 0;
        std::set<int> sectors;
        for (int v = 0; v < kHeight; v++)
          for (int h = 0; h < kWidth; h++) {
            if (frame[size_t(v * kWidth + h)] != kYellowPixel) continue;
            drawn.insert({h, v});
            double r = from_centre(h, v);
            // The 2.5 pixels leave room for a thick silhouette and for rounding.
            outside += r > rim + 2.5;
            if (r < 0.7 * rim) inside.insert({h, v});
            if (r > 0.8 * rim)
              sectors.insert(int(std::floor((std::atan2(v - projection.v_center, h - projection.h_center) + M_PI) /
                                            (2 * M_PI) * 24)) % 24);
          }
        EXPECT_GT(drawn.size(), 80u);
        EXPECT_EQ(outside, 0) << "beyond the rim";
        EXPECT_EQ(int(sectors.size()), 24) << "the rim all round";
        if (edges == all_edges) {
          // Facet edges lie well away from the equator and the quarter meridians, so a picture of
          // them must have pixels that the hard edges do not explain.
          EXPECT_GT(Beyond(inside, hard, 2).size(), 10u) << "the soft edges too";
        } else {
          EXPECT_EQ(Describe(Beyond(inside, hard, 2)), "0:") << "a line inside the rim that is no hard edge";
          // The search is over everything drawn, not just the inside, since a hard edge near 0.7
          // of the rim may have its pixel just beyond that limit.
          EXPECT_EQ(Describe(Beyond(hard, drawn, 1)), "0:") << "a hard edge not drawn";
        }
      }
}

}  // namespace
