// Polygons, point sets, polylines and meshes: their records, the polygon topologies and their surfaces.
#include <gtest/gtest.h>

#include <vector>

#include "modeller/mesh_prims.h"
#include "modeller/polygon_b_rep.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "b_rep_census.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::Bind_all;
using modeller_test::Free_polygon_chain;
using modeller_test::ModellerTest;
using modeller_test::OwnedSurface;
using modeller_test::Start_vertex;

// The x values 1, 2 and 3 identify the vertices, so the order of a list can be read off from x
// alone.
constexpr vector_type kP1{1, 0, 0}, kP2{2, 0, 0}, kP3{3, 0, 0};

template <class Node>
std::vector<float> Xs(const Node* node) {
  std::vector<float> xs;
  for (; node; node = node->next) xs.push_back(node->position.x);
  return xs;
}

TEST(PolygonRecords, ListsRunNewestFirstExceptMeshes) {
  polygon_type* polygon = New_polygon();
  shaded_polygon_type* shaded = New_shaded_polygon();
  points_type* points = New_points();
  lines_type* lines = New_lines();
  mesh_type* mesh = New_mesh();
  // All five records get the same vertices in the same order, so the different results below come
  // from where the Add functions put a new node: at the head, or at the tail for meshes.
  for (vector_type p : {kP1, kP2, kP3}) {
    Add_polygon_vertex(polygon, p, zero_vector);
    Add_shaded_polygon_vertex(shaded, p, z_vector, zero_vector);
    Add_point_vertex(points, p);
    Add_line_vertex(lines, p);
    Add_mesh_vertex(mesh, p, zero_vector, zero_vector, zero_vector);
  }
  const std::vector<float> newest_first{3, 2, 1};
  EXPECT_EQ(Xs(polygon->vertices), newest_first);
  EXPECT_EQ(Xs(shaded->vertices), newest_first);
  EXPECT_EQ(Xs(points->points), newest_first);
  EXPECT_EQ(Xs(lines->points), newest_first);
  EXPECT_EQ(Xs(mesh->vertices), (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(polygon->vertex_count, 3);
  EXPECT_EQ(points->point_count, 3);
  EXPECT_EQ(mesh->vertex_count, 3);
  Free_polygon(&polygon);
  Free_shaded_polygon(&shaded);
  Free_points(&points);
  Free_lines(&lines);
  Free_mesh(&mesh);
  EXPECT_EQ(polygon, nullptr);
  EXPECT_EQ(shaded, nullptr);
  EXPECT_EQ(points, nullptr);
  EXPECT_EQ(lines, nullptr);
  EXPECT_EQ(mesh, nullptr);
  Free_mesh(&mesh);  // null: nothing
}

TEST(PolygonRecords, FreeingTheOutlineLeavesItsHoles) {
  polygon_type* outline = New_polygon();
  polygon_type* hole = New_polygon();
  outline->next = hole;
  Add_polygon_vertex(hole, kP1, zero_vector);
  // Free_polygon releases one contour and does not follow next, so the hole stays the caller's to
  // free; a whole chain needs Free_polygon_chain.
  Free_polygon(&outline);
  EXPECT_EQ(hole->vertex_count, 1);  // still allocated and intact
  Free_polygon(&hole);
}

std::vector<int> Indices(const mesh_face_type* face) {
  std::vector<int> indices;
  for (const mesh_edge_index_type* index = face->first_index; index; index = index->next)
    indices.push_back(index->index);
  return indices;
}

TEST(MeshRecords, AReversedFaceHoldsTheNegatedIndicesBackwards) {
  mesh_type* mesh = New_mesh();
  Add_mesh_face(mesh, true);
  // Indices go to the face added last, so a face must be filled before the next one is added.
  for (int index : {1, 2, 3}) Add_mesh_edge_index(mesh, index);
  Add_mesh_face(mesh, false);
  for (int index : {1, 2, 3}) Add_mesh_edge_index(mesh, index);
  EXPECT_EQ(Indices(mesh->faces), (std::vector<int>{1, 2, 3}));
  // Walking a loop the other way takes the last edge first and runs along it from end to start.
  // The sign carries that direction, which needs numbering from 1, as zero has no negative.
  EXPECT_EQ(Indices(mesh->face_tail), (std::vector<int>{-3, -2, -1}));
  EXPECT_EQ(mesh->face_tail->index_count, 3);
  EXPECT_EQ(mesh->face_count, 2);
  Free_mesh(&mesh);
}

// A triangle mesh whose vertex, edge and face contents the cases vary.
mesh_type* Triangle_mesh(float x, vector_type normal, int second_index, bool second_face) {
  mesh_type* mesh = New_mesh();
  for (vector_type p : {vector_type{x, 0, 0}, kP2, kP3}) Add_mesh_vertex(mesh, p, normal, p, zero_vector);
  Add_mesh_edge(mesh, 1, 2);
  Add_mesh_edge(mesh, 2, 3);
  Add_mesh_edge(mesh, 3, 1);
  Add_mesh_face(mesh, true);
  // Passing -2 as second_index makes the face run along edge 2 in reverse, which changes the
  // topology while the vertices and edges stay the same.
  for (int index : {1, second_index, 3}) Add_mesh_edge_index(mesh, index);
  if (second_face) {
    Add_mesh_face(mesh, true);
    Add_mesh_edge_index(mesh, 1);
  }
  return mesh;
}

TEST(MeshRecords, Comparison) {
  mesh_type* base = Triangle_mesh(1, zero_vector, 2, false);
  // Topology takes in the signed face indices and the number of faces but not positions. Same_mesh
  // needs equal positions as well, and different normals count in neither.
  struct comparison_case {
    const char* name;
    mesh_type* other;
    bool same_topology;
    bool same_mesh;
  } cases[] = {
      {"equal", Triangle_mesh(1, zero_vector, 2, false), true, true},
      {"other normals", Triangle_mesh(1, z_vector, 2, false), true, true},
      {"moved vertex", Triangle_mesh(5, zero_vector, 2, false), true, false},
      {"other face index", Triangle_mesh(1, zero_vector, -2, false), false, false},
      {"more faces", Triangle_mesh(1, zero_vector, 2, true), false, false},
  };
  for (comparison_case& c : cases) {
    EXPECT_EQ(Same_mesh_topology(base, c.other), c.same_topology) << c.name;
    EXPECT_EQ(Same_mesh(base, c.other), c.same_mesh) << c.name;
    // The loop takes the cases by reference because Free_mesh clears the pointer it is given.
    Free_mesh(&c.other);
  }
  EXPECT_TRUE(Same_mesh(base, base));
  EXPECT_FALSE(Same_mesh(base, nullptr));
  Free_mesh(&base);

  mesh_type* empty = New_mesh();
  mesh_type* other_empty = New_mesh();
  // Identity has to be decided before the contents: an empty mesh equals itself, though two
  // separate empty meshes are not equal.
  EXPECT_TRUE(Same_mesh(empty, empty));
  EXPECT_FALSE(Same_mesh(empty, other_empty)) << "meshes without faces never compare equal";
  Free_mesh(&empty);
  Free_mesh(&other_empty);
}

// A square contour of side 2·r centred on the origin, listed counter-clockwise, and a chain of contours.
polygon_type* Square_polygon(float r, polygon_type* next = nullptr) {
  polygon_type* polygon = New_polygon();
  for (vector_type p : {vector_type{-r, r, 0}, vector_type{r, r, 0}, vector_type{r, -r, 0}, vector_type{-r, -r, 0}})
    Add_polygon_vertex(polygon, p, p);  // put in front: the list runs (-r,-r), (r,-r), (r,r), (-r,r)
  // The next contour acts as a hole in this one, so Square_polygon(2, Square_polygon(1)) is a
  // square of side 4 with a hole of side 2.
  polygon->next = next;
  return polygon;
}

using PolygonSurfaces = ModellerTest;

TEST_F(PolygonSurfaces, AHoleIsASecondCycleInItsOwnOrder) {
  polygon_type* polygon = Square_polygon(2, Square_polygon(1));
  topology_type* topology = Polygon_topology(polygon);
  b_rep_census census = Take_census(topology);
  EXPECT_EQ(census.points, 8);
  EXPECT_EQ(census.edges, 8);
  EXPECT_EQ(census.faces, 1);
  EXPECT_EQ(census.cycles, 2);
  const cycle_type* hole = topology->first_face->first_cycle->next;
  std::vector<int> ids;
  for (const directed_edge_type* d = hole->first_directed_edge; d; d = d->next) {
    // The edges of the hole are all used forwards, so its contour is kept as listed and not
    // reversed. Its vertex ids 4 to 7 follow the outline's four, 0 to 3.
    EXPECT_TRUE(d->orientation);
    ids.push_back(Start_vertex(d)->id);
  }
  EXPECT_EQ(ids, (std::vector<int>{4, 5, 6, 7}));
  EXPECT_EQ(hole->face, topology->first_face);
  Free_topology(&topology);
  Free_polygon_chain(polygon);

  polygon_type* dot = New_polygon();
  Add_polygon_vertex(dot, kP1, zero_vector);
  topology = Polygon_topology(dot);
  EXPECT_EQ(Take_census(topology).edges, 0) << "a contour of one vertex has no edges";
  EXPECT_EQ(topology->first_face->first_cycle->first_directed_edge, nullptr);
  Free_topology(&topology);
  Free_polygon(&dot);
}

TEST_F(PolygonSurfaces, TrianglesAndQuadrilateralsBorrowTheCachedTopologies) {
  polygon_type* triangle = New_polygon();
  for (vector_type p : {kP1, kP2, vector_type{1, 1, 0}}) Add_polygon_vertex(triangle, p, zero_vector);
  OwnedSurface surface(Polygon_b_rep(triangle));
  EXPECT_EQ(surface->kind, topo_similar);
  // The same pointer is expected, not an equal copy: a plain triangle shares the one topology that
  // Triangle_topology returns, and topo_similar marks that sharing.
  EXPECT_EQ(surface->topology, Triangle_topology());
  polygon_type* square = Square_polygon(1);
  OwnedSurface quad(Polygon_b_rep(square));
  EXPECT_EQ(quad->kind, topo_similar);
  EXPECT_EQ(quad->topology, Parallelogram_topology());

  // A hole rules out the shared triangle topology, so the surface becomes dissimilar, with two
  // cycles and 3 + 4 = 7 points but still one face.
  triangle->next = Square_polygon(0.1f);
  OwnedSurface with_hole(Polygon_b_rep(triangle));
  EXPECT_EQ(with_hole->kind, dissimilar);
  EXPECT_EQ(Take_census(with_hole->topology).cycles, 2);
  EXPECT_EQ(with_hole->geometry->face_count, 1);
  EXPECT_EQ(with_hole->geometry->point_count, 7);
  Free_polygon_chain(triangle);
  Free_polygon_chain(square);
}

TEST_F(PolygonSurfaces, GeometryFollowsTheListAndTheFlatNormalPointsDown) {
  polygon_type* flat = New_polygon();
  shaded_polygon_type* shaded = New_shaded_polygon();
  // Five corners, a fifth of a turn apart, are used since three or four would borrow a cached
  // topology. The texture x and the normal length number the corners, so their order can be
  // checked afterwards.
  for (int k = 0; k < 5; ++k) {
    vector_type p{std::cos(1.2566371f * k), std::sin(1.2566371f * k), 0};
    Add_polygon_vertex(flat, p, vector_type{float(k), 0, 1});
    Add_shaded_polygon_vertex(shaded, p, vector_type{0, 0, float(k + 1)}, zero_vector);
  }
  OwnedSurface flat_surface(Polygon_b_rep(flat));
  OwnedSurface shaded_surface(Shaded_polygon_b_rep(shaded));
  ASSERT_EQ(flat_surface->kind, dissimilar);
  std::vector<float> textures;
  for (const vertex_geometry_type* v = flat_surface->geometry->first_vertex; v; v = v->next) {
    textures.push_back(v->texture.x);
    // The corners were added counter-clockwise, but the list runs newest first and so clockwise
    // seen from +z, which by the right-hand rule gives a normal along -z.
    EXPECT_EQ(v->normal, (vector_type{0, 0, -1}));
    EXPECT_EQ(v->u_tangent, x_vector);
    EXPECT_EQ(v->v_tangent, y_vector);
    EXPECT_EQ(v->back_texture, zero_vector);
  }
  EXPECT_EQ(textures, (std::vector<float>{4, 3, 2, 1, 0})) << "newest vertex first";
  EXPECT_EQ(flat_surface->geometry->first_face->normal, (vector_type{0, 0, -1}));
  // The shaded polygon has the same corners added in the same order, yet its face normal is +z, in
  // line with the supplied vertex normals. It has unit length, while the vertices keep theirs
  // unscaled, 5 for the newest.
  EXPECT_EQ(shaded_surface->geometry->first_face->normal, z_vector);
  EXPECT_EQ(shaded_surface->geometry->first_vertex->normal, (vector_type{0, 0, 5}));
  for (const surface_type* s : {flat_surface.get(), shaded_surface.get()}) {
    EXPECT_EQ(s->closure, open_surface);
    EXPECT_EQ(s->shading, smooth_shading);
    EXPECT_TRUE(s->geometry->face_normals_valid);
    EXPECT_TRUE(s->geometry->vertex_normals_valid);
    // The tangents hold the x and y axes as plain defaults, so they are flagged as not valid
    // although they are filled in.
    EXPECT_FALSE(s->geometry->tangents_valid);
  }
  // Binding ties the topology's points to the geometry, so it has to come before point_geometry is
  // read. The first point then matches the head of the vertex list.
  Bind_all(flat_surface.get());
  EXPECT_EQ(flat_surface->topology->first_point->point_geometry->position, flat->vertices->position);
  Free_polygon(&flat);
  Free_shaded_polygon(&shaded);
}

TEST_F(PolygonSurfaces, PointsAndPolylines) {
  points_type* points = New_points();
  lines_type* lines = New_lines();
  for (vector_type p : {kP1, kP2, kP3}) {
    Add_point_vertex(points, p);
    Add_line_vertex(lines, p);
  }
  OwnedSurface cloud(Point_b_rep(points));
  OwnedSurface line(Line_b_rep(lines));
  EXPECT_EQ(Take_census(cloud->topology).edges, 0);
  // An open polyline of n points has n - 1 edges, here 2, as nothing joins the last point back to
  // the first.
  EXPECT_EQ(Take_census(line->topology).edges, 2);
  for (const surface_type* s : {cloud.get(), line.get()}) {
    EXPECT_EQ(s->kind, dissimilar);
    EXPECT_EQ(s->shading, flat_shading);
    EXPECT_EQ(s->geometry->point_count, 3);
    EXPECT_EQ(s->geometry->face_count, 0);
    EXPECT_EQ(s->geometry->first_point->position, kP3);
    EXPECT_EQ(s->geometry->first_vertex->normal, z_vector);
    EXPECT_EQ(s->geometry->first_vertex->texture, z_vector);
    // Points and lines carry +z as a default normal and, unlike the polygon surfaces, have their
    // tangents flagged valid too.
    EXPECT_TRUE(s->geometry->face_normals_valid && s->geometry->vertex_normals_valid && s->geometry->tangents_valid);
  }
  Free_points(&points);
  Free_lines(&lines);
}

}  // namespace
