// Face triangulation: the direct splits, the order of the ear-clipping passes, holes, and a seeded property
// test over random simple faces.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/mesh_registry.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/triangulate.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Bind_all;
using modeller_test::Free_polygon_chain;
using modeller_test::Inside_ring;
using modeller_test::ModellerTest;
using modeller_test::Polygon_mesh;
using modeller_test::Printed;
using modeller_test::Twice_signed_area;

using Ring = std::vector<vector2_type>;

// A flat polygon chain of rings in the plane z = 0, each listed in the ring's order.
polygon_type* Polygon_of(const std::vector<Ring>& rings) {
  polygon_type* first = nullptr;
  polygon_type** link = &first;
  for (const Ring& ring : rings) {
    *link = New_polygon();
    for (auto p = ring.rbegin(); p != ring.rend(); ++p) Add_polygon_vertex(*link, {p->x, p->y, 0}, zero_vector);
    link = &(*link)->next;
  }
  return first;
}

vector2_type Planar(const vertex_type* vertex) {
  vector_type p = vertex->point->point_geometry->position;
  return {p.x, p.y};
}

// The triangles of the face of rings, as planar corner triples in list order.
std::vector<Ring> Triangles_of(const std::vector<Ring>& rings) {
  polygon_type* polygon = Polygon_of(rings);
  surface_type* surface = Polygon_b_rep(polygon);
  triangle_type* triangles = Triangulate_mesh(surface);
  std::vector<Ring> result;
  for (const triangle_type* t = triangles; t; t = t->next)
    result.push_back({Planar(t->vertices[0]), Planar(t->vertices[1]), Planar(t->vertices[2])});
  Free_triangles(&triangles);
  Free_surface(&surface);
  Free_polygon_chain(polygon);
  return result;
}

// Whether the interiors of two triangles overlap: no edge direction of either separates them.
bool Overlap(const Ring& a, const Ring& b) {
  for (const Ring* t : {&a, &b})
    for (size_t k = 0; k < 3; ++k) {
      vector2_type p = (*t)[k], q = (*t)[(k + 1) % 3];
      double nx = double(p.y) - q.y, ny = double(q.x) - p.x;
      double length = std::hypot(nx, ny);
      if (length == 0) continue;
      auto project = [&](const Ring& r, double* low, double* high) {
        *low = 1e300, *high = -1e300;
        for (vector2_type v : r) {
          double d = (nx * v.x + ny * v.y) / length;
          *low = std::min(*low, d), *high = std::max(*high, d);
        }
      };
      double a_low, a_high, b_low, b_high;
      project(a, &a_low, &a_high);
      project(b, &b_low, &b_high);
      if (a_high <= b_low + 1e-6 || b_high <= a_low + 1e-6) return false;
    }
  return true;
}

// Checks the triangulation of an outer ring and its holes; returns a description of the first fault.
std::string Check_triangulation(const std::vector<Ring>& rings) {
  std::vector<Ring> triangles = Triangles_of(rings);
  size_t vertices = 0;
  for (const Ring& ring : rings) vertices += ring.size();
  size_t expected = vertices - 2 + 2 * (rings.size() - 1);
  if (triangles.size() != expected)
    return "count " + std::to_string(triangles.size()) + ", expected " + std::to_string(expected);
  double outer = Twice_signed_area(rings[0]);
  double area = std::fabs(outer);
  for (size_t h = 1; h < rings.size(); ++h) area -= std::fabs(Twice_signed_area(rings[h]));
  double sum = 0;
  for (size_t k = 0; k < triangles.size(); ++k) {
    double signed_area = Twice_signed_area(triangles[k]);
    if (signed_area * outer <= 0) return "triangle " + std::to_string(k) + " is turned the wrong way";
    sum += std::fabs(signed_area);
    vector2_type centroid{(triangles[k][0].x + triangles[k][1].x + triangles[k][2].x) / 3,
                          (triangles[k][0].y + triangles[k][1].y + triangles[k][2].y) / 3};
    bool inside = Inside_ring(rings[0], centroid);
    for (size_t h = 1; h < rings.size(); ++h) inside = inside && !Inside_ring(rings[h], centroid);
    if (!inside) return "triangle " + std::to_string(k) + " lies outside the face";
    for (size_t j = 0; j < k; ++j)
      if (Overlap(triangles[j], triangles[k]))
        return "triangles " + std::to_string(j) + ", " + std::to_string(k) + " overlap";
  }
  if (std::fabs(sum - area) > 1e-5 * std::fabs(outer))
    return "areas sum to " + std::to_string(sum / 2) + ", expected " + std::to_string(area / 2);
  return "";
}

bool Segments_cross(vector2_type a, vector2_type b, vector2_type c, vector2_type d) {
  auto side = [](vector2_type p, vector2_type q, vector2_type r) {
    return (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
  };
  double d1 = side(c, d, a), d2 = side(c, d, b), d3 = side(a, b, c), d4 = side(a, b, d);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

// A random simple ring of n vertices in the unit square: random points joined in random order, then
// untangled by reversing the run between two crossing edges until none cross (not star-shaped in general).
Ring Random_simple_ring(std::mt19937& random, int n) {
  std::uniform_real_distribution<float> coordinate(0.0f, 1.0f);
  Ring ring(size_t(n), vector2_type{0, 0});
  for (vector2_type& p : ring) p = {coordinate(random), coordinate(random)};
  for (bool crossed = true; crossed;) {
    crossed = false;
    for (int i = 0; i < n && !crossed; ++i)
      for (int j = i + 2; j < n && !crossed; ++j) {
        if (i == 0 && j == n - 1) continue;
        if (Segments_cross(ring[size_t(i)], ring[size_t(i + 1)], ring[size_t(j)], ring[size_t(j + 1) % size_t(n)])) {
          std::reverse(ring.begin() + i + 1, ring.begin() + j + 1);
          crossed = true;
        }
      }
  }
  return ring;
}

double Distance_to_segment(vector2_type p, vector2_type a, vector2_type b) {
  double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
  double t = std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

// A small regular hole well inside the ring, or an empty ring when no room was found.
Ring Random_hole(std::mt19937& random, const Ring& outer) {
  std::uniform_real_distribution<float> coordinate(0.0f, 1.0f);
  std::uniform_int_distribution<int> sides(3, 8);
  for (int attempt = 0; attempt < 200; ++attempt) {
    vector2_type centre{coordinate(random), coordinate(random)};
    if (!Inside_ring(outer, centre)) continue;
    double room = 1e300;
    for (size_t k = 0; k < outer.size(); ++k)
      room = std::min(room, Distance_to_segment(centre, outer[k], outer[(k + 1) % outer.size()]));
    if (room < 0.01) continue;
    int n = sides(random);
    float turn = coordinate(random) * 6.2831853f;
    Ring hole;
    for (int k = 0; k < n; ++k) {
      float angle = turn + 6.2831853f * float(k) / float(n);
      hole.push_back({centre.x + float(room / 2) * std::cos(angle), centre.y + float(room / 2) * std::sin(angle)});
    }
    return hole;
  }
  return {};
}

// Whether any edge of ring a crosses or touches an edge of ring b.
bool Rings_meet(const Ring& a, const Ring& b) {
  auto side = [](vector2_type p, vector2_type q, vector2_type r) {
    return (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
  };
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < b.size(); ++j) {
      vector2_type p = a[i], q = a[(i + 1) % a.size()], r = b[j], t = b[(j + 1) % b.size()];
      if (side(p, q, r) * side(p, q, t) <= 0 && side(r, t, p) * side(r, t, q) <= 0) return true;
    }
  return false;
}

// A random non-convex hole (a random simple ring squeezed into a small box) inside the outer ring and apart
// from the other holes; small boxes put it close to the boundary. Empty when no place was found.
Ring Random_free_hole(std::mt19937& random, const std::vector<Ring>& rings) {
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  std::uniform_int_distribution<int> sides(3, 9);
  for (int attempt = 0; attempt < 100; ++attempt) {
    float size = 0.02f + 0.25f * unit(random) * unit(random);
    vector2_type corner{unit(random) * (1 - size), unit(random) * (1 - size)};
    Ring hole = Random_simple_ring(random, sides(random));
    for (vector2_type& p : hole) p = {corner.x + size * p.x, corner.y + size * p.y};
    bool fits = Inside_ring(rings[0], hole[0]);
    for (size_t h = 1; h < rings.size() && fits; ++h)
      fits = !Inside_ring(rings[h], hole[0]) && !Inside_ring(hole, rings[h][0]);
    for (size_t h = 0; h < rings.size() && fits; ++h) fits = !Rings_meet(hole, rings[h]);
    if (fits && std::fabs(Twice_signed_area(hole)) > 1e-6) return hole;
  }
  return {};
}

// The ring with some edges cut into runs of nearly collinear vertices (rounded to float off the line).
Ring With_collinear_runs(std::mt19937& random, const Ring& ring) {
  std::uniform_int_distribution<int> pieces(1, 4);
  Ring out;
  for (size_t k = 0; k < ring.size(); ++k) {
    vector2_type a = ring[k], b = ring[(k + 1) % ring.size()];
    int n = random() % 3 == 0 ? pieces(random) : 1;
    for (int i = 0; i < n; ++i)
      out.push_back({a.x + (b.x - a.x) * float(i) / float(n), a.y + (b.y - a.y) * float(i) / float(n)});
  }
  return out;
}

// Checks that the triangles cover the face exactly: each turns the outer ring's way, the areas add up to the
// face's within 1e-9, and sample points inside the face lie in exactly one triangle and those outside in none.
std::string Check_cover(std::mt19937& random, const std::vector<Ring>& rings) {
  std::vector<Ring> triangles = Triangles_of(rings);
  double outer = Twice_signed_area(rings[0]);
  double area = std::fabs(outer), sum = 0.0;
  for (size_t h = 1; h < rings.size(); ++h) area -= std::fabs(Twice_signed_area(rings[h]));
  for (size_t k = 0; k < triangles.size(); ++k) {
    double signed_area = Twice_signed_area(triangles[k]);
    if (signed_area * outer < 0) return "triangle " + std::to_string(k) + " is turned the wrong way";
    sum += std::fabs(signed_area);
  }
  if (std::fabs(sum - area) > 1e-9 * std::fabs(outer))
    return "areas sum to " + std::to_string(sum / 2) + ", expected " + std::to_string(area / 2);
  std::uniform_real_distribution<float> unit(0.0f, 1.0f);
  for (int sample = 0; sample < 200; ++sample) {
    vector2_type p{unit(random), unit(random)};
    bool inside = Inside_ring(rings[0], p);
    for (size_t h = 1; h < rings.size(); ++h) inside = inside && !Inside_ring(rings[h], p);
    int covering = 0;
    for (const Ring& t : triangles) covering += Twice_signed_area(t) != 0 && Inside_ring(t, p);
    if (covering != (inside ? 1 : 0))
      return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ") lies in " + std::to_string(covering) +
             " triangles";
  }
  return "";
}

using Triangulation = ModellerTest;

TEST_F(Triangulation, RandomFacesWithNonConvexHolesNearTheBoundaryAndCollinearRuns) {
  std::mt19937 random(50);
  std::uniform_int_distribution<int> size(4, 40), holes(0, 5);
  int hole_total = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    std::vector<Ring> rings{With_collinear_runs(random, Random_simple_ring(random, size(random)))};
    if (trial % 2) std::reverse(rings[0].begin(), rings[0].end());
    for (int h = holes(random); h > 0; --h) {
      Ring hole = Random_free_hole(random, rings);
      if (hole.empty()) continue;
      if (random() % 2) std::reverse(hole.begin(), hole.end());
      rings.push_back(trial % 3 ? With_collinear_runs(random, hole) : hole);
    }
    hole_total += int(rings.size()) - 1;
    std::string fault = Check_cover(random, rings);
    ASSERT_EQ(fault, "") << "trial " << trial << ": " << rings[0].size() << " vertices, " << rings.size() - 1
                         << " holes";
  }
  EXPECT_GT(hole_total, 2000) << "most faces have holes";
}

TEST_F(Triangulation, HolesOutsideTheFaceOrInsideAHoleCoverNothing) {
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Ring outside{{12, 4}, {14, 4}, {14, 6}, {12, 6}};
  const Ring hole{{2, 2}, {5, 2}, {5, 5}, {2, 5}};
  const Ring nested{{3, 3}, {4, 3}, {4, 4}, {3, 4}};
  const struct {
    const char* name;
    std::vector<Ring> rings;
    double area;
  } cases[] = {
      {"a hole outside the face", {square, outside}, 100},
      {"a hole inside a hole", {square, hole, nested}, 91},
      {"a hole inside a hole, turned", {square, hole, Ring(nested.rbegin(), nested.rend())}, 91},
  };
  for (const auto& c : cases) {
    double covered = 0.0;
    for (const Ring& t : Triangles_of(c.rings)) {
      EXPECT_GT(Twice_signed_area(t), 0.0) << c.name;
      covered += Twice_signed_area(t) / 2;
    }
    EXPECT_NEAR(covered, c.area, 1e-9) << c.name;
  }
}

TEST_F(Triangulation, RandomSimpleFacesWithoutAndWithAHole) {
  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> size(4, 60);
  int with_hole = 0;
  for (int trial = 0; trial < 400; ++trial) {
    Ring outer = Random_simple_ring(random, size(random));
    if (trial % 2) std::reverse(outer.begin(), outer.end());  // both windings
    std::string fault = Check_triangulation({outer});
    EXPECT_EQ(fault, "") << "trial " << trial << ", " << outer.size() << " vertices";
    Ring hole = Random_hole(random, outer);
    if (hole.empty()) continue;
    if (trial % 3 == 0) std::reverse(hole.begin(), hole.end());  // either winding of the hole
    ++with_hole;
    fault = Check_triangulation({outer, hole});
    EXPECT_EQ(fault, "") << "trial " << trial << " with a hole of " << hole.size();
  }
  EXPECT_GT(with_hole, 100);
}

TEST_F(Triangulation, QuadrilateralsSplitAlongTheirInsideDiagonal) {
  struct quad_case {
    const char* name;
    Ring ring;
    Ring first;  // the triangle that heads the list
  } cases[] = {
      {"convex", {{0, 0}, {4, 0}, {4, 3}, {0, 3}}, {{0, 0}, {4, 0}, {4, 3}}},
      {"dent at B", {{0, 0}, {2, 1}, {4, 0}, {2, 4}}, {{2, 1}, {4, 0}, {2, 4}}},
      {"dent at C", {{2, 4}, {0, 0}, {2, 1}, {4, 0}}, {{2, 4}, {0, 0}, {2, 1}}},
      {"dent at D", {{4, 0}, {2, 4}, {0, 0}, {2, 1}}, {{2, 4}, {0, 0}, {2, 1}}},
      {"dent at A", {{2, 1}, {4, 0}, {2, 4}, {0, 0}}, {{2, 1}, {4, 0}, {2, 4}}},
  };
  for (const quad_case& c : cases) {
    EXPECT_EQ(Check_triangulation({c.ring}), "") << c.name;
    std::vector<Ring> triangles = Triangles_of({c.ring});
    ASSERT_EQ(triangles.size(), 2u);
    EXPECT_EQ(triangles[0], c.first) << c.name;
  }
}

TEST_F(Triangulation, AConvexPentagonFansFromItsFirstVertex) {
  const Ring ring{{0, 0}, {2, 0}, {3, 1.5f}, {1, 3}, {-1, 1.5f}};  // A .. E
  std::vector<Ring> triangles = Triangles_of({ring});
  const vector2_type a = ring[0], b = ring[1], c = ring[2], d = ring[3], e = ring[4];
  EXPECT_EQ(triangles, (std::vector<Ring>{{a, d, e}, {a, c, d}, {a, b, c}}));
}

TEST_F(Triangulation, SmallFacesAndTheListOrder) {
  mesh_type* mesh = Polygon_mesh({{0, 0, 0}, {1, 0, 0}});
  surface_type* surface = Mesh_b_rep(mesh, false, false, false, false);
  triangle_type* triangles = Triangulate_mesh(surface);
  EXPECT_EQ(triangles, nullptr) << "two directed edges make no triangle";
  Free_surface(&surface);
  Free_mesh(&mesh);

  mesh = New_mesh();
  for (vector_type p : {vector_type{0, 0, 0}, vector_type{1, 0, 0}, vector_type{0, 1, 0}, vector_type{1, 1, 0}})
    Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  for (auto [a, b] : {std::pair{1, 2}, {2, 3}, {3, 1}, {2, 4}, {4, 3}}) Add_mesh_edge(mesh, a, b);
  Add_mesh_face(mesh, true);
  for (int k : {1, 2, 3}) Add_mesh_edge_index(mesh, k);
  Add_mesh_face(mesh, true);
  for (int k : {4, 5, -2}) Add_mesh_edge_index(mesh, k);
  surface = Mesh_b_rep(mesh, false, false, false, true);
  Bind_all(surface);
  Find_mesh_face_normals(surface);
  triangles = Triangulate_mesh(surface);
  ASSERT_NE(triangles, nullptr);
  ASSERT_NE(triangles->next, nullptr);
  face_type* second_face = surface->topology->first_face->next;
  EXPECT_EQ(triangles->face, second_face) << "the last face's triangles come first";
  EXPECT_EQ(triangles->face_data, second_face->face_geometry);
  EXPECT_EQ(triangles->next->face, surface->topology->first_face);
  EXPECT_EQ(triangles->vertex_data[0], triangles->vertices[0]->vertex_geometry);
  // The frame's inverse maps the first vertex to (0, 1, 0), the second to the origin, the third to (1, 0, 0).
  const triangle_type* t = triangles->next;
  vector_type first = t->vertices[0]->point->point_geometry->position;
  vector_type third = t->vertices[2]->point->point_geometry->position;
  Transform_point(&first, &t->frame_inverse);
  Transform_point(&third, &t->frame_inverse);
  EXPECT_EQ(first, y_vector);
  EXPECT_EQ(third, x_vector);
  EXPECT_EQ(Printed([t] { Write_triangle(t); }),
            "triangle:\npoint1 =  0.00000E+00 0.00000E+00 0.00000E+00\npoint2 =  1.00000E+00 0.00000E+00 0.00000E+00\n"
            "point3 =  0.00000E+00 1.00000E+00 0.00000E+00\n");
  Free_triangles(&triangles);
  EXPECT_EQ(triangles, nullptr);
  Free_surface(&surface);
  Free_mesh(&mesh);
}

// A regular pentagon in a plane through the origin spanned by u and v, as a face with the given normal.
double Pentagon_triangle_area(vector_type u, vector_type v, vector_type normal) {
  std::vector<vector_type> corners;
  for (int k = 0; k < 5; ++k) {
    float angle = 1.2566371f * float(k);
    corners.push_back(u * std::cos(angle) + v * std::sin(angle));
  }
  mesh_type* mesh = Polygon_mesh(corners);
  surface_type* surface = Mesh_b_rep(mesh, false, false, false, false);
  surface->geometry->first_face->normal = normal;
  triangle_type* triangles = Triangulate_mesh(surface);
  double area = 0;
  int count = 0;
  for (const triangle_type* t = triangles; t; t = t->next, ++count) {
    vector_type a = t->vertices[0]->point->point_geometry->position;
    vector_type b = t->vertices[1]->point->point_geometry->position;
    vector_type c = t->vertices[2]->point->point_geometry->position;
    vector_type n = Cross_product(b - a, c - a);
    area += Dot_product(n, Cross_product(u, v)) > 0 ? Vector_length(n) / 2 : -1e9;
  }
  EXPECT_EQ(count, 3);
  Free_triangles(&triangles);
  Free_surface(&surface);
  Free_mesh(&mesh);
  return area;
}

TEST_F(Triangulation, FacesAreProjectedByTheirNormal) {
  const double pentagon = 2.5 * std::sin(1.2566371);  // area of the unit regular pentagon
  // A zero normal projects onto (y, z): right for a face in the yz plane.
  EXPECT_NEAR(Pentagon_triangle_area(y_vector, z_vector, zero_vector), pentagon, 1e-5);
  // (0.9, 0.1, 0.42) projects onto (x, y), a squashed but faithful view of the face.
  vector_type n{0.9f, 0.1f, 0.42f};
  vector_type u = Cross_product(n, z_vector);
  u = u * (1.0f / Vector_length(u));
  vector_type v = Cross_product(n * (1.0f / Vector_length(n)), u);
  EXPECT_NEAR(Pentagon_triangle_area(u, v, n), pentagon, 1e-5);
}

TEST_F(Triangulation, HolesAreBridgedOrGivenUp) {
  const Ring square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const Ring left{{2, 2}, {4, 2}, {4, 8}, {2, 8}};
  const Ring right{{6, 3}, {8, 3}, {7, 7}};
  EXPECT_EQ(Check_triangulation({square, left}), "");
  EXPECT_EQ(Check_triangulation({square, left, right}), "");
  EXPECT_EQ(Check_triangulation({square, Ring(right.rbegin(), right.rend()), left}), "");
  // A hole lying outside the face behind a wall of its own: no bridge from its first vertex reaches the
  // outer ring, so it is given up instead of being retried for ever.
  const Ring walled{{5, 0.5f}, {6, 0.4f}, {6, -2}, {3, -2}, {3, 3}, {6, 3}, {6, 0.6f}};
  const Ring unit{{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  EXPECT_EQ(Triangles_of({unit, walled}).size(), 2u);
  EXPECT_EQ(Triangles_of({unit, Ring(walled.rbegin(), walled.rend())}).size(), 2u);
}

}  // namespace
