// The three face cutters (the modeller's, the vertex-array renderer's and the z pipeline's) over the same
// seeded faces: random simple outlines of every kind with up to four holes, and degenerate faces. Each cut
// must cover the face exactly, keep the outline's winding and use the face's own vertices only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "modeller/array_triangulation.h"
#include "modeller/b_rep_prims.h"
#include "modeller/geometry.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/topology.h"
#include "modeller/triangulate.h"
#include "raytrace/unit_lists.h"
#include "render/render_state.h"
#include "render/z_holes.h"
#include "render/z_triangles.h"
#include "render/z_vertices.h"

namespace {

using Ring = std::vector<vector2_type>;
using Face = std::vector<Ring>;  // the outline, then the holes

double Twice_area(vector2_type a, vector2_type b, vector2_type c) {
  return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
}

double Twice_area(const Ring& ring) {
  double sum = 0.0;
  for (size_t k = 0; k < ring.size(); ++k) {
    vector2_type a = ring[k], b = ring[(k + 1) % ring.size()];
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return sum;
}

// Even-odd rule.
bool Inside(const Ring& ring, vector2_type p) {
  bool inside = false;
  for (size_t k = 0, j = ring.size() - 1; k < ring.size(); j = k++) {
    vector2_type a = ring[k], b = ring[j];
    if ((a.y > p.y) != (b.y > p.y) &&
        double(p.x) < (double(b.x) - a.x) * (double(p.y) - a.y) / (double(b.y) - a.y) + a.x)
      inside = !inside;
  }
  return inside;
}

double Distance_to_segment(vector2_type p, vector2_type a, vector2_type b) {
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y, length = dx * dx + dy * dy;
  double t = length > 0 ? std::clamp(((double(p.x) - a.x) * dx + (double(p.y) - a.y) * dy) / length, 0.0, 1.0) : 0.0;
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

double Distance_to_ring(vector2_type p, const Ring& ring) {
  double d = 1e300;
  for (size_t k = 0; k < ring.size(); ++k) d = std::min(d, Distance_to_segment(p, ring[k], ring[(k + 1) % ring.size()]));
  return d;
}

bool Segments_meet(vector2_type p, vector2_type q, vector2_type r, vector2_type s) {
  double d1 = Twice_area(r, s, p), d2 = Twice_area(r, s, q), d3 = Twice_area(p, q, r), d4 = Twice_area(p, q, s);
  return d1 * d2 <= 0 && d3 * d4 <= 0;
}

// Whether two edges of the ring that are not neighbours cross or touch.
bool Self_crossing(const Ring& ring) {
  size_t n = ring.size();
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      if (Segments_meet(ring[i], ring[i + 1], ring[j], ring[(j + 1) % n])) return true;
    }
  return false;
}

// The smallest distance between the edges of two rings (0 when they meet).
double Ring_gap(const Ring& a, const Ring& b) {
  double gap = 1e300;
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) {
      vector2_type p = a[i], q = a[(i + 1) % a.size()], r = b[j], s = b[(j + 1) % b.size()];
      if (Segments_meet(p, q, r, s)) return 0.0;
      gap = std::min({gap, Distance_to_segment(p, r, s), Distance_to_segment(r, p, q)});
    }
  return gap;
}

// Seeded simple rings of several kinds in the unit square, and faces of them with holes.
class Face_maker {
 public:
  explicit Face_maker(uint32_t seed) : random_(seed) {}

  // An outline of a kind chosen by number, in either winding, with 0..4 holes strictly inside it and apart.
  Face Make(int number) {
    Ring outline;
    switch (number % 5) {
      case 0: outline = Star(4 + int(random_() % 30), 0.5f, {0.5f, 0.5f}); break;
      case 1: outline = Untangled(4 + int(random_() % 25)); break;
      case 2: outline = With_spikes(Star(5 + int(random_() % 20), 0.45f, {0.5f, 0.5f})); break;
      case 3: outline = Staircase(2 + int(random_() % 6)); break;
      default: outline = Untangled(5 + int(random_() % 15)); break;
    }
    if (random_() % 3 == 0) outline = With_collinear_runs(outline);
    if (random_() % 4 == 0) outline = With_repeated_point(outline);
    if (random_() % 2) std::reverse(outline.begin(), outline.end());
    Face face{outline};
    for (int h = int(random_() % 5); h > 0; --h) {
      Ring hole = Hole(face);
      if (hole.empty()) continue;
      if (random_() % 2) std::reverse(hole.begin(), hole.end());
      face.push_back(hole);
    }
    return face;
  }

 private:
  float Unit() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(random_); }

  // Corners at jittered angles (no gap of half a turn) and random radii round the centre.
  Ring Star(int n, float size, vector2_type centre) {
    Ring ring;
    for (int k = 0; k < n; ++k) {
      float a = 6.2831853f * (float(k) + 0.4f * Unit()) / float(n);
      float r = size * (0.2f + 0.8f * Unit());
      ring.push_back({centre.x + r * std::cos(a), centre.y + r * std::sin(a)});
    }
    return ring;
  }

  // Random points joined in random order, untangled by reversing the run between crossing edges.
  Ring Untangled(int n) {
    Ring ring(size_t(n), vector2_type{0, 0});
    for (vector2_type& p : ring) p = {Unit(), Unit()};
    for (int round = 0; round < 10000; ++round) {
      bool crossed = false;
      for (int i = 0; i < n && !crossed; ++i)
        for (int j = i + 2; j < n && !crossed; ++j) {
          if (i == 0 && j == n - 1) continue;
          if (Segments_meet(ring[size_t(i)], ring[size_t(i + 1)], ring[size_t(j)], ring[size_t(j + 1) % size_t(n)])) {
            std::reverse(ring.begin() + i + 1, ring.begin() + j + 1);
            crossed = true;
          }
        }
      if (!crossed) return ring;
    }
    return Star(n, 0.5f, {0.5f, 0.5f});
  }

  // Some corners pushed far out between two close neighbours: very thin spikes.
  Ring With_spikes(Ring ring) {
    Ring out;
    vector2_type centre{0.5f, 0.5f};
    for (size_t k = 0; k < ring.size(); ++k) {
      out.push_back(ring[k]);
      if (random_() % 3) continue;
      vector2_type a = ring[k], b = ring[(k + 1) % ring.size()];
      vector2_type base{a.x + (b.x - a.x) * 0.5f, a.y + (b.y - a.y) * 0.5f};
      float dx = base.x - centre.x, dy = base.y - centre.y, length = std::hypot(dx, dy);
      if (length == 0) continue;
      float width = 1e-3f * (1 + float(random_() % 10));
      float ux = dx / length, uy = dy / length;
      vector2_type left{base.x - uy * width, base.y + ux * width}, right{base.x + uy * width, base.y - ux * width};
      // The spike's sides must stay inside the star's wedge: it leaves through the edge a-b only.
      if (Twice_area(a, b, left) * Twice_area(a, b, right) <= 0) continue;
      vector2_type tip{centre.x + ux * 0.5f, centre.y + uy * 0.5f};
      Ring candidate = out;
      candidate.insert(candidate.end(), {right, tip, left});
      out = candidate;
    }
    return Self_crossing(out) ? ring : out;
  }

  // A rectilinear staircase on a grid: exactly collinear runs, reflex corners in a row.
  Ring Staircase(int steps) {
    float s = 1.0f / float(steps);
    Ring ring{{0, 0}, {1, 0}};
    for (int k = steps; k > 0; --k) {
      ring.push_back({float(k) * s, float(steps - k + 1) * s});
      ring.push_back({float(k - 1) * s, float(steps - k + 1) * s});
    }
    ring.pop_back();
    ring.push_back({0, 1});
    return ring;
  }

  // Some edges cut into runs of points on them (rounded to float, so nearly collinear).
  Ring With_collinear_runs(const Ring& ring) {
    Ring out;
    for (size_t k = 0; k < ring.size(); ++k) {
      vector2_type a = ring[k], b = ring[(k + 1) % ring.size()];
      int n = random_() % 3 == 0 ? 2 + int(random_() % 3) : 1;
      for (int i = 0; i < n; ++i)
        out.push_back({a.x + (b.x - a.x) * float(i) / float(n), a.y + (b.y - a.y) * float(i) / float(n)});
    }
    return Self_crossing(out) ? ring : out;
  }

  // One corner given twice in a row.
  Ring With_repeated_point(Ring ring) {
    size_t k = random_() % ring.size();
    ring.insert(ring.begin() + long(k), ring[k]);
    return ring;
  }

  // A small star or untangled ring inside the outline, clear of its edges and of the other holes.
  Ring Hole(const Face& face) {
    for (int attempt = 0; attempt < 60; ++attempt) {
      float size = 0.02f + 0.2f * Unit() * Unit();
      vector2_type corner{Unit() * (1 - size), Unit() * (1 - size)};
      Ring hole = random_() % 2 ? Star(3 + int(random_() % 8), 0.5f, {0.5f, 0.5f}) : Untangled(3 + int(random_() % 7));
      for (vector2_type& p : hole) p = {corner.x + size * p.x, corner.y + size * p.y};
      if (hole.size() < 3 || std::fabs(Twice_area(hole)) < 1e-6 || Self_crossing(hole)) continue;
      bool fits = Inside(face[0], hole[0]);
      for (size_t h = 1; h < face.size() && fits; ++h)
        fits = !Inside(face[h], hole[0]) && !Inside(hole, face[h][0]);
      for (size_t r = 0; r < face.size() && fits; ++r) fits = Ring_gap(hole, face[r]) > 1e-3;
      if (fits) return hole;
    }
    return {};
  }

  std::mt19937 random_;
};

using Triangle = std::array<vector2_type, 3>;

// What one cutter made of a face.
struct Cut {
  const char* path;
  std::vector<Triangle> triangles;
  bool foreign_vertex = false;  // a corner that is not a vertex of the face
};

vector2_type Planar(const vertex_type* v) {
  vector_type p = v->point->point_geometry->position;
  return {p.x, p.y};
}

// The face's rings as its cycles list them (start vertex of each directed edge), and those vertices.
Face Cycle_rings(const face_type* face, std::vector<const vertex_type*>* vertices) {
  Face rings;
  for (const cycle_type* c = face->first_cycle; c; c = c->next) {
    rings.emplace_back();
    for (const directed_edge_type* d = c->first_directed_edge; d; d = d->next) {
      const vertex_type* v = d->orientation ? d->edge->first_vertex : d->edge->second_vertex;
      rings.back().push_back(Planar(v));
      vertices->push_back(v);
    }
  }
  return rings;
}

surface_type* Face_surface(const Face& face) {
  polygon_type* chain = nullptr;
  polygon_type** link = &chain;
  for (const Ring& ring : face) {
    *link = New_polygon();
    for (vector2_type p : ring) Add_polygon_vertex(*link, {p.x, p.y, 0}, zero_vector);
    link = &(*link)->next;
  }
  surface_type* surface = Polygon_b_rep(chain);
  while (chain) {
    polygon_type* next = chain->next;
    Free_polygon(&chain);
    chain = next;
  }
  return surface;
}

bool Known(const std::vector<const vertex_type*>& vertices, const vertex_type* v) {
  return std::find(vertices.begin(), vertices.end(), v) != vertices.end();
}

Cut Modeller_cut(surface_type* surface, const std::vector<const vertex_type*>& vertices) {
  Cut cut{"modeller", {}};
  triangle_type* list = Triangulate_mesh(surface);
  for (const triangle_type* t = list; t; t = t->next) {
    cut.triangles.push_back({Planar(t->vertices[0]), Planar(t->vertices[1]), Planar(t->vertices[2])});
    for (const vertex_type* v : t->vertices) cut.foreign_vertex |= !Known(vertices, v);
  }
  Free_triangles(&list);
  return cut;
}

Cut Array_cut(surface_type* surface, const std::vector<const vertex_type*>& vertices) {
  Cut cut{"vertex arrays", {}};
  quad* quads = nullptr;
  triangle* list = TriangulateTopologyWithQuads(surface->topology, surface->geometry, quads, unit_trans);
  for (const triangle* t = list; t; t = t->next) {
    cut.triangles.push_back({Planar(t->vertices[0]), Planar(t->vertices[1]), Planar(t->vertices[2])});
    for (const vertex_type* v : t->vertices) cut.foreign_vertex |= !Known(vertices, v);
  }
  EXPECT_EQ(quads, nullptr);
  FreeAllTriangles(list);
  return cut;
}

z_vertex_list_type* Z_list(const Ring& ring) {
  z_vertex_list_type* list = New_z_vertex_list(flat_z_list, {1, 1, 1}, false);
  for (vector2_type p : ring) {
    z_vertex_type v{};
    v.position = {p.x, p.y, 1};
    Add_new_z_vertex(list, &v);
  }
  return list;
}

Cut Z_cut(const Face& rings, z_triangle_type* head) {
  Cut cut{"z pipeline", {}};
  z_vertex_list_type* outline = Z_list(rings[0]);
  z_vertex_list_type* holes = nullptr;
  for (size_t h = rings.size(); h-- > 1;) {
    z_vertex_list_type* hole = Z_list(rings[h]);
    hole->next = holes;
    holes = hole;
  }
  Remove_z_holes(outline, &holes);
  EXPECT_EQ(holes, nullptr);
  Recycle_z_triangles(head);
  Triangulate_z_polygons(outline, head);
  for (const z_triangle_type* t = head; t && t->in_use; t = t->next) {
    Triangle triangle;
    const z_vertex_type* corners[3] = {t->a, t->b, t->c};
    for (int k = 0; k < 3; ++k) {
      triangle[size_t(k)] = {corners[k]->position.x, corners[k]->position.y};
      bool known = false;
      for (const Ring& ring : rings) known |= std::find(ring.begin(), ring.end(), triangle[size_t(k)]) != ring.end();
      cut.foreign_vertex |= !known;
    }
    cut.triangles.push_back(triangle);
  }
  Free_z_vertex_lists(&outline);
  return cut;
}

bool Strictly_in(const Triangle& t, vector2_type p) {
  double d1 = Twice_area(t[0], t[1], p), d2 = Twice_area(t[1], t[2], p), d3 = Twice_area(t[2], t[0], p);
  return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

bool In_face(const Face& face, vector2_type p) {
  bool inside = Inside(face[0], p);
  for (size_t h = 1; h < face.size(); ++h) inside = inside && !Inside(face[h], p);
  return inside;
}

// The first fault of a cut of a valid face: a triangle turned against the outline beyond rounding, areas that
// do not add up to the face's, a sample point covered other than once inside the face and never outside it, a
// corner that is not the face's. Empty when the cut is sound.
std::string Fault(const Face& face, const Cut& cut, std::mt19937& random, int samples) {
  if (cut.foreign_vertex) return "a corner is not a vertex of the face";
  double outline = Twice_area(face[0]);
  double expected = std::fabs(outline), sum = 0.0;
  for (size_t h = 1; h < face.size(); ++h) expected -= std::fabs(Twice_area(face[h]));
  for (size_t k = 0; k < cut.triangles.size(); ++k) {
    const Triangle& t = cut.triangles[k];
    double twice = Twice_area(t[0], t[1], t[2]);
    // Corners of a collinear run, rounded to float, may turn either way by a rounding's worth.
    if (twice * outline < 0 && std::fabs(twice) > 1e-7 * std::fabs(outline)) {
      char text[96];
      std::snprintf(text, sizeof text, "triangle %zu is turned against the outline, %g of its area", k,
                    twice / outline);
      return text;
    }
    sum += std::fabs(twice);
  }
  if (std::fabs(sum - expected) > 1e-5 * std::fabs(outline))
    return "areas add up to " + std::to_string(sum / 2) + ", the face has " + std::to_string(expected / 2);
  std::uniform_real_distribution<float> coordinate(-0.05f, 1.05f);
  for (int n = 0; n < samples; ++n) {
    vector2_type p{coordinate(random), coordinate(random)};
    bool near_edge = false;
    for (const Ring& ring : face) near_edge |= Distance_to_ring(p, ring) < 1e-5;
    for (const Triangle& t : cut.triangles) near_edge |= Distance_to_ring(p, Ring(t.begin(), t.end())) < 1e-5;
    if (near_edge) continue;
    int covering = 0;
    for (const Triangle& t : cut.triangles) covering += Strictly_in(t, p);
    if (covering != (In_face(face, p) ? 1 : 0))
      return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") lies in " + std::to_string(covering) +
             " triangles";
  }
  return "";
}

std::string Describe(const Face& face) {
  std::string text;
  for (const Ring& ring : face) {
    text += "{";
    char corner[64];
    for (vector2_type p : ring) {
      std::snprintf(corner, sizeof corner, "{%.9gf, %.9gf}, ", double(p.x), double(p.y));
      text += corner;
    }
    text += "}\n";
  }
  return text;
}

class FaceCuttingPaths : public ::testing::Test {
 protected:
  void SetUp() override { Init_object_units(); }
  void TearDown() override {
    Free_z_triangles(head_.next);
    Free_faceted_b_reps();
  }

  // The three cuts of a face, its rings as the surface's cycles give them.
  std::vector<Cut> Cuts(const Face& face, Face* rings) {
    surface_type* surface = Face_surface(face);
    std::vector<const vertex_type*> vertices;
    std::vector<Cut> cuts;
    cuts.push_back(Modeller_cut(surface, vertices));  // binds the geometry
    *rings = Cycle_rings(surface->topology->first_face, &vertices);
    cuts[0] = Modeller_cut(surface, vertices);
    cuts.push_back(Array_cut(surface, vertices));
    cuts.push_back(Z_cut(*rings, &head_));
    Free_surface(&surface);
    return cuts;
  }

  z_triangle_type head_{};  // the z pipeline's triangle chain
};

TEST_F(FaceCuttingPaths, RandomFacesWithHolesAreCoveredExactlyByEveryCutter) {
  for (uint32_t seed : {20261216u, 7u}) {
    Face_maker maker(seed);
    std::mt19937 random(seed + 5);
    int holes = 0;
    for (int number = 0; number < 300; ++number) {
      Face face = maker.Make(number);
      for (const Ring& ring : face) {
        Ring distinct = ring;
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        ASSERT_FALSE(Self_crossing(distinct)) << "face " << number << " is simple:\n" << Describe(face);
      }
      holes += int(face.size()) - 1;
      Face rings;
      for (const Cut& cut : Cuts(face, &rings)) {
        std::string fault = Fault(rings, cut, random, 60);
        EXPECT_EQ(fault, "") << cut.path << ", seed " << seed << ", face " << number << ":\n" << Describe(rings);
      }
    }
    EXPECT_GT(holes, 300) << "most faces have holes";
  }
}

// Concave quads from every start vertex in both windings, so that the reflex corner takes each place of the
// list: every cutter covers them exactly.
TEST_F(FaceCuttingPaths, ConcaveQuadsAreCoveredExactlyByEveryCutter) {
  const Ring quads[] = {
      {{0.1f, 0.1f}, {0.9f, 0.5f}, {0.1f, 0.9f}, {0.3f, 0.5f}},      // chevron
      {{0.05f, 0.2f}, {0.95f, 0.1f}, {0.6f, 0.25f}, {0.5f, 0.9f}},  // dart, reflex corner near an edge
  };
  std::mt19937 random(11);
  for (const Ring& quad : quads)
    for (bool reversed : {false, true})
      for (long start = 0; start < 4; ++start) {
        Ring ring = quad;
        if (reversed) std::reverse(ring.begin(), ring.end());
        std::rotate(ring.begin(), ring.begin() + start, ring.end());
        Face rings;
        for (const Cut& cut : Cuts({ring}, &rings)) {
          std::string fault = Fault(rings, cut, random, 400);
          EXPECT_EQ(fault, "") << cut.path << ":\n" << Describe(rings);
        }
      }
}

// Degenerate faces: every cutter ends, uses the face's vertices only and covers nothing outside the outline;
// a face without area gets triangles without area.
TEST_F(FaceCuttingPaths, DegenerateFacesCoverNothingOutsideTheirOutline) {
  const Ring square{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const struct {
    const char* name;
    Face face;
  } cases[] = {
      {"collinear outline", {{{0, 0}, {0.5f, 0}, {1, 0}, {0.75f, 0}, {0.25f, 0}}}},
      {"one point five times", {{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}}},
      {"repeated points", {{{0, 0}, {0, 0}, {1, 0}, {1, 0}, {1, 1}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 1}}}},
      {"outline pinched at a point", {{{0, 0}, {1, 0}, {0.5f, 0.5f}, {1, 1}, {0, 1}, {0.5f, 0.5f}}}},
      {"hole touching the outline", {square, {{0, 0.4f}, {0.2f, 0.5f}, {0, 0.6f}}}},
      {"hole at an outline corner", {square, {{0, 0}, {0.3f, 0.1f}, {0.1f, 0.3f}}}},
      {"hole without area", {square, {{0.2f, 0.2f}, {0.4f, 0.4f}, {0.6f, 0.6f}}}},
  };
  std::mt19937 random(9);
  for (const auto& c : cases) {
    Face rings;
    for (const Cut& cut : Cuts(c.face, &rings)) {
      SCOPED_TRACE(std::string(c.name) + ", " + cut.path);
      EXPECT_FALSE(cut.foreign_vertex);
      double outline = std::fabs(Twice_area(rings[0])), sum = 0.0;
      for (const Triangle& t : cut.triangles) sum += std::fabs(Twice_area(t[0], t[1], t[2]));
      EXPECT_LE(sum, outline + 1e-6);
      if (outline == 0.0) {
        EXPECT_EQ(sum, 0.0);
      }
      std::uniform_real_distribution<float> coordinate(-0.5f, 1.5f);
      for (int n = 0; n < 200; ++n) {
        vector2_type p{coordinate(random), coordinate(random)};
        if (Inside(rings[0], p) || Distance_to_ring(p, rings[0]) < 1e-5) continue;
        for (const Triangle& t : cut.triangles) EXPECT_FALSE(Strictly_in(t, p)) << p.x << ", " << p.y;
      }
    }
  }
}

}  // namespace
