// Boundary-representation surfaces: a topology with the geometry bound to it, shared or owned.
//
// Three kinds of surface differ in what they own. A self_similar surface is a unit surface held by a
// cache and shared by every instance; nobody outside the cache counts references to it. A topo_similar
// surface owns its geometry and borrows a cached topology without a reference. A dissimilar surface owns
// both. Because a cached topology serves many surfaces, its elements point at the geometry of whichever
// surface was bound last: every reader binds a surface's own geometry before it reads through the
// topology. Surface records are recycled through surface_free_list.
#pragma once

#include <cstdint>

#include "modeller/edge_array.h"
#include "modeller/vertex_arrays.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"

// What a surface owns.
enum surface_kind_type : int32_t {
  self_similar = 0,  // a cache's shared unit surface
  topo_similar = 1,  // own geometry, borrowed cached topology
  dissimilar = 2,    // own topology and geometry
};

// Whether a surface encloses a volume.
enum surface_closure_type : int32_t {
  open_surface = 0,    // has a boundary or may be seen from both sides
  closed_surface = 1,  // encloses a volume
};

// How a surface is shaded.
enum surface_shading_type : int32_t {
  flat_shading = 0,    // one normal per face
  smooth_shading = 1,  // normals interpolated between vertices
};

// A boundary representation with the renderer's caches.
struct surface_type {
  surface_kind_type kind;           // what the surface owns
  surface_closure_type closure;     // open or closed
  surface_shading_type shading;     // flat or smooth
  topology_type* topology;          // its connectivity
  geometry_type* geometry;          // its data
  geometryArray vertex_arrays;      // the OpenGL renderer's per-vertex arrays
  topologyArray index_arrays;       // the OpenGL renderer's index arrays
  EdgeArray edge_arrays;            // the OpenGL renderer's edge and silhouette segments
  int32_t ref_count;                // references held; 1 at creation
  surface_type* next;               // free-list link, or the next surface of a list
};

// The recycled surface records.
extern surface_type* surface_free_list;

// Empties surface_free_list. Called once at start-up.
void Init_b_rep();

// A surface with one reference and no topology or geometry, its caches in their empty states.
surface_type* New_surface(surface_kind_type kind, surface_closure_type closure, surface_shading_type shading);

// Adds a reference (and one to a dissimilar surface's topology); a null or self_similar surface is
// returned unchanged.
surface_type* Copy_surface(surface_type* surface);

// Releases one reference; at zero frees the geometry and caches, recycles the record and clears *surface.
// A null or self_similar surface is left alone.
void Free_surface(surface_type** surface);

// Free_surface on the head of a surface list (a blob's, one surface per metaball); once the head is released,
// the surfaces that follow it too. While the head is held elsewhere, the list stays with it.
void Free_surface_list(surface_type** surface);

// Frees a surface whatever its kind and count, leaving its topology to the cache that owns it.
void Force_free_surface(surface_type** surface);

// Store the geometry in the surface and point each point (vertex, face) of its topology at the record in
// the same position of the geometry's list.
void Bind_point_geometry(surface_type* surface, geometry_type* geometry);
void Bind_vertex_geometry(surface_type* surface, geometry_type* geometry);
void Bind_face_geometry(surface_type* surface, geometry_type* geometry);

// Prints the surface's topology and geometry ("nil surface" for null).
void Inspect_surface(const surface_type* surface);

// Print the word of a kind, closure or shading (no newline); another value is an impossible case.
void Write_surface_kind(surface_kind_type kind);
void Write_surface_closure(surface_closure_type closure);
void Write_surface_shading(surface_shading_type shading);

// Welds the points of a dissimilar surface that lie closer than mendingTolerance and turns later edges
// between the same two points into duplicates of the earlier ones. Other surfaces share their topology
// and are left alone.
void Mend_surface(surface_type* surface);
