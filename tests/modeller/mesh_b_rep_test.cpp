// Surfaces of meshes and blobs: welded point geometry, flat and smooth meshes, and one surface per metaball.
#include <gtest/gtest.h>

#include <cmath>

#include "modeller/mesh_b_rep.h"
#include "modeller/mesh_registry.h"
#include "b_rep_census.h"
#include "mesh_shapes.h"
#include "modeller_fixture.h"

namespace {

using modeller_test::ModellerTest;
using modeller_test::OwnedSurface;

using MeshSurfaces = ModellerTest;

// Eight vertices in four coincident pairs, the pairs making a square face each way round.
mesh_type* Paired_mesh() {
  // Vertices 1 to 4 and 5 to 8 have the same positions, but normals of length 1 and 2. The texture
  // coordinates carry k, so that a test can tell which vertex it is looking at.
  mesh_type* mesh = New_mesh();
  const vector_type corners[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  for (int copy = 0; copy < 2; ++copy)
    for (int k = 0; k < 4; ++k)
      Add_mesh_vertex(mesh, corners[k], {0, 0, float(copy + 1)}, {float(k), 0, 1}, {0, float(k), 0});
  // The remainder closes each ring: for copy 1 and k = 3 the edge runs from vertex 8 back to
  // vertex 5.
  for (int copy = 0; copy < 2; ++copy)
    for (int k = 0; k < 4; ++k) Add_mesh_edge(mesh, 4 * copy + k + 1, 4 * copy + (k + 1) % 4 + 1);
  Add_mesh_face(mesh, true);
  // Indices go to the face added last, so each face must be filled before the next one is begun.
  for (int k = 1; k <= 4; ++k) Add_mesh_edge_index(mesh, k);
  Add_mesh_face(mesh, false);
  for (int k = 5; k <= 8; ++k) Add_mesh_edge_index(mesh, k);
  return mesh;
}

TEST_F(MeshSurfaces, WeldingSharesPointGeometry) {
  for (bool weld : {true, false}) {
    mesh_type* mesh = Paired_mesh();
    OwnedSurface surface(Mesh_b_rep(mesh, true, weld, true, true));
    // Welding merges points by position only. The eight vertices stay apart, as their normals and
    // texture coordinates still have to be kept.
    EXPECT_EQ(surface->geometry->point_count, weld ? 4 : 8);
    EXPECT_EQ(surface->geometry->vertex_count, 8);
    EXPECT_EQ(surface->geometry->face_count, 2);
    EXPECT_EQ(Take_census(surface->topology).points, weld ? 4 : 8);
    EXPECT_EQ(surface->kind, dissimilar);
    EXPECT_EQ(surface->closure, closed_surface);
    EXPECT_EQ(surface->shading, smooth_shading);
    // The last vertex is number 8, copy 1 with k = 3, which explains the normal (0, 0, 2) and the
    // 3 in both texture vectors.
    const vertex_geometry_type* last = surface->geometry->last_vertex;
    EXPECT_EQ(last->normal, (vector_type{0, 0, 2}));
    EXPECT_EQ(last->texture, (vector_type{3, 0, 1}));
    EXPECT_EQ(last->back_texture, (vector_type{0, 3, 0}));
    EXPECT_EQ(last->u_tangent, x_vector);
    EXPECT_EQ(last->v_tangent, y_vector);
    EXPECT_EQ(surface->geometry->first_face->normal, z_vector);
    // The flags say that normals and tangents have not been computed yet, although the fields
    // checked above already hold usable axis vectors.
    EXPECT_FALSE(surface->geometry->face_normals_valid || surface->geometry->vertex_normals_valid ||
                 surface->geometry->tangents_valid);
    // The link refers to the mesh, so it is removed while the mesh still exists.
    Free_mesh_topology_link(mesh);
    Free_mesh(&mesh);
  }
}

TEST_F(MeshSurfaces, AFlatMeshIsAllHardAndUnbound) {
  mesh_type* mesh = Paired_mesh();
  // Compared with the smooth case, the second argument now selects flat shading and the fourth an
  // open surface.
  OwnedSurface surface(Mesh_b_rep(mesh, false, true, false, true));
  EXPECT_EQ(surface->shading, flat_shading);
  EXPECT_EQ(surface->closure, open_surface);
  EXPECT_EQ(surface->topology->first_point->point_geometry, nullptr);
  EXPECT_EQ(surface->topology->first_face->face_geometry, nullptr);
  for (const edge_type* edge = surface->topology->first_edge; edge; edge = edge->next)
    EXPECT_NE(edge->kind, soft_edge);
  Free_mesh_topology_link(mesh);
  Free_mesh(&mesh);
}

TEST_F(MeshSurfaces, ABlobGivesOneSurfacePerMetaballLastFirst) {
  EXPECT_EQ(Blob_b_rep(nullptr, 0.25f, {1, 1, 1}), nullptr);
  // The centres are more than 6 apart, well beyond the two radii of 1, so neither ball changes the
  // other's shape.
  metaball_type* blob = New_metaball({-3, 0, 0}, 1, 1);
  blob->next = New_metaball({3, 1, 0}, 1, 1);
  surface_type* surfaces = Blob_b_rep(blob, 0.25f, {2, 1, 1});
  ASSERT_NE(surfaces, nullptr);
  ASSERT_NE(surfaces->next, nullptr);
  EXPECT_EQ(surfaces->next->next, nullptr);
  // Each surface lies around its metaball's centre (grid coordinates -1..1 moved by the centre), scaled by
  // 1/2 along x; the density (1 - d²)² reaches 0.25 at d² = 0.5.
  const vector_type centres[2] = {{1.5f, 1, 0}, {-1.5f, 0, 0}};
  int k = 0;
  for (surface_type* surface = surfaces; surface; surface = surface->next, ++k) {
    EXPECT_EQ(surface->closure, closed_surface);
    EXPECT_EQ(surface->shading, smooth_shading);
    EXPECT_EQ(Take_census(surface->topology).euler, 2);
    for (const point_geometry_type* p = surface->geometry->first_point; p; p = p->next) {
      vector_type offset = p->position - centres[k];
      // Undoes the scaling along x, so that the points lie on a sphere again. At d² = 0.5 the
      // density is (1 - 0.5)² = 0.25, hence the radius √0.5 ≈ 0.707; the tolerance allows for
      // interpolation on the grid.
      offset.x *= 2;
      EXPECT_NEAR(Vector_length(offset), std::sqrt(0.5f), 0.08f) << k;
    }
  }
  EXPECT_EQ(mesh_topology_list, nullptr);
  while (surfaces) {
    // The successor is read first because Free_surface releases the record that holds the link.
    surface_type* next = surfaces->next;
    Free_surface(&surfaces);
    surfaces = next;
  }
  Free_metaballs(&blob);
}

}  // namespace
