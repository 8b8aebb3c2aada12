// Surfaces of meshes, volumes and blobs.
#include "modeller/mesh_b_rep.h"

#include "host/check_events.h"
#include "modeller/extents.h"
#include "modeller/grid_prims.h"
#include "modeller/isosurfaces.h"
#include "modeller/make_b_rep.h"
#include "modeller/mesh_normals.h"
#include "modeller/mesh_registry.h"
#include "modeller/mesh_topology.h"
#include "modeller/records.h"

namespace {

// The point and vertex geometry of the mesh's vertices; with weld, a point geometry only for the first of
// each set of coincident vertices, matching the welded points of the topology.
void Make_mesh_vertex_geometry(mesh_type* mesh, bool weld) {
  Weld_grid grid(weld ? mesh->vertex_count : 0);
  for (mesh_vertex_type* vertex = mesh->vertices; vertex; vertex = vertex->next) {
    CheckEvents();
    hash_table_element_type found = {};
    if (!weld || !grid.Find(vertex, &found)) {
      Make_point_geometry(vertex->position);
      if (weld) grid.Keep(vertex, nullptr);
    }
    Make_vertex_geometry(&vertex->normal, &vertex->texture, &x_vector, &y_vector, &vertex->back_texture);
  }
}

// The surface of a temporary isosurface mesh, which is released afterwards.
surface_type* Isosurface_b_rep(const volume_type* volume, bool smooth, bool closed) {
  mesh_type* mesh = Volume_to_mesh(volume);
  surface_type* surface = Mesh_b_rep(mesh, smooth, false, closed, false);
  Free_mesh_topology_link(mesh);
  Free_mesh(&mesh);
  return surface;
}

// The surface comes out in the -1..1 frame of the metaball's box: scaled by its radius, moved by its centre.
void Place_blob_surface(surface_type* surface, const metaball_type* metaball, vector_type scale) {
  for (point_geometry_type* p = surface->geometry->first_point; p; p = p->next)
    p->position = Vector_divide(p->position * metaball->radius + metaball->centre, scale);
}

}  // namespace

surface_type* Mesh_b_rep(mesh_type* mesh, bool smooth, bool weld, bool closed, bool check) {
  surface_type* surface = New_surface(dissimilar, closed ? closed_surface : open_surface,
                                      smooth ? smooth_shading : flat_shading);
  surface->topology = Mesh_topology(mesh, smooth ? soft_edge : hard_edge, check, weld);
  surface->geometry = Make_geometry();
  Make_mesh_vertex_geometry(mesh, weld);
  for (int32_t face = 0; face < mesh->face_count; ++face) Make_face_geometry(z_vector);
  if (smooth) {
    Bind_point_geometry(surface, surface->geometry);
    Bind_face_geometry(surface, surface->geometry);
    Find_mesh_hard_edges(surface->topology, surface);
  }
  surface->geometry->face_normals_valid = false;
  surface->geometry->vertex_normals_valid = false;
  surface->geometry->tangents_valid = false;
  return surface;
}

surface_type* Volume_b_rep(const volume_type* volume) {
  return Isosurface_b_rep(volume, volume->smoothing, volume->capping);
}

surface_type* Blob_b_rep(const metaball_type* metaballs, float threshold, vector_type scale) {
  int32_t samples = 2 * Get_facets();
  volume_type* volume = New_volume(threshold, false, true);
  volume->densities = New_density_array(samples, samples, samples);
  surface_type* surfaces = nullptr;
  for (const metaball_type* metaball = metaballs; metaball; metaball = metaball->next) {
    float box[kExtentBoxSize];
    Blob_to_volume(metaballs, volume, Metaball_extents(box, metaball));
    surface_type* surface = Isosurface_b_rep(volume, true, true);
    Place_blob_surface(surface, metaball, scale);
    surface->next = surfaces;
    surfaces = surface;
  }
  Free_volume(&volume);
  return surfaces;
}
