// Starting and clearing the modeller's units outside the engine.
#include "modeller_setup.h"

#include <initializer_list>

#include "modeller/b_rep.h"
#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "modeller/clipping.h"
#include "modeller/extents.h"
#include "modeller/geometry.h"
#include "modeller/grid_prims.h"
#include "modeller/isosurfaces.h"
#include "modeller/make_b_rep.h"
#include "modeller/mesh_prims.h"
#include "modeller/mesh_registry.h"
#include "modeller/mesh_settings.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "modeller/triangulate.h"
#include "modeller/volumes.h"

// Brings the modeller up for one facet count and takes it down again. The facet count is set after
// all the units are initialised, and builders should run between the two calls.
void Start_modeller(int facets) {
  Init_extents();
  Init_geometry();
  Init_topology();
  Init_b_rep();
  Init_make_b_rep();
  Init_meshes();
  Init_mesh_settings();
  Init_grid_prims();
  Init_mesh_prims();
  Init_b_rep_prims();
  Init_polygons();
  Init_polymeshes();
  Init_volumes();
  Init_isomeshes();
  Init_triangles();
  Init_clip_planes();
  Set_facets(facets);
}

// Works from the outside in: cached surfaces go first, then the cached topologies, since a surface
// points at its topology. Six of the start-up steps then run again, once nothing built from them
// is left.
void Stop_modeller() {
  Free_faceted_b_reps();
  // The loop holds the addresses of the unit pointers, so Force_free_surface gets the pointers
  // themselves and not copies.
  for (surface_type** unit : {&unit_triangle_ptr, &unit_parallelogram_ptr, &unit_block_ptr})
    Force_free_surface(unit);
  Free_cached_topologies();
  Init_b_rep();
  Init_geometry();
  Init_meshes();
  Init_make_b_rep();
  Init_isomeshes();
  Init_clip_planes();
}
