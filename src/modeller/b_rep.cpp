// Surfaces: creation, sharing, reference counting, recycling and the binding of geometry to topology.
#include "modeller/b_rep.h"

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "modeller/mesh_registry.h"
#include "modeller/records.h"

// Linked through next. Free_surface pushes a record when its last reference goes, and New_surface
// pops one before it allocates.
surface_type* surface_free_list = nullptr;

namespace {

// Walks a topology list and a geometry list together, pointing each element at its record. The walk
// ends with the topology list; a short geometry list leaves the remaining elements unbound.
template <class Element, class Record>
void Bind_list(Element* element, Record* record, Record* Element::*field) {
  for (; element; element = element->next) {
    // Once the records run out this stores null, so no element keeps a pointer to the geometry of
    // a surface bound earlier. With three elements and two records, the third gets null.
    element->*field = record;
    if (record) record = record->next;
  }
}

}  // namespace

// Records on the free list are unused, so they are returned to the allocator.
void Init_b_rep() {
  Free_record_list(surface_free_list);
  surface_free_list = nullptr;
}

surface_type* New_surface(surface_kind_type kind, surface_closure_type closure, surface_shading_type shading) {
  surface_type* surface = surface_free_list;
  if (surface) {
    surface_free_list = surface->next;
  } else {
    surface = Allocate_records<surface_type>(1, __FILE__, __LINE__);
  }
  // A recycled record still holds its former values, so every field is set again here.
  surface->kind = kind;
  surface->closure = closure;
  surface->shading = shading;
  surface->topology = nullptr;
  surface->geometry = nullptr;
  surface->ref_count = 1;
  // Cuts the free-list link, which Free_surface_list would otherwise follow as if it led to
  // further surfaces of a list.
  surface->next = nullptr;
  surface->vertex_arrays.InitGeometryArray();
  surface->index_arrays.InitTopologyArray();
  surface->edge_arrays.InitEdgeArray();
  return surface;
}

surface_type* Copy_surface(surface_type* surface) {
  if (!surface || surface->kind == self_similar) return surface;
  ++surface->ref_count;
  // The topology's count rises with the surface's because each Free_surface of a dissimilar
  // surface also releases one topology reference.
  if (surface->kind == dissimilar) Copy_topology(surface->topology);
  return surface;
}

void Free_surface(surface_type** surface) {
  surface_type* released = *surface;
  if (!released || released->kind == self_similar) return;
  released->index_arrays.FreeTopologyArray();
  if (released->kind == dissimilar && released->topology) {
    // The mesh link goes just before the topology's last reference does, while the topology can
    // still be read.
    if (released->topology->ref_count == 1) Free_topology_mesh_link(released->topology);
    Free_topology(&released->topology);
  }
  // While references remain, *surface keeps its value; it is cleared only when the record is
  // recycled. Free_surface_list relies on this to tell the two outcomes apart.
  if (--released->ref_count > 0) return;
  released->vertex_arrays.FreeGeometryArray();
  released->edge_arrays.FreeEdgeArray();
  Free_geometry(&released->geometry);
  released->next = surface_free_list;
  surface_free_list = released;
  *surface = nullptr;
}

void Free_surface_list(surface_type** surface) {
  // Read before the release, because recycling the head overwrites its next with the free-list
  // link. The loop below saves next for the same reason.
  surface_type* rest = *surface ? (*surface)->next : nullptr;
  Free_surface(surface);
  // Still set means that the head was not recycled, so the surfaces behind it must stay.
  if (*surface) return;
  while (rest) {
    surface_type* next = rest->next;
    Free_surface(&rest);
    rest = next;
  }
}

// Posing as topo_similar gets a self_similar surface past the early return in Free_surface and
// skips the topology release. A count of 1 makes that single call reach zero, so the record is
// recycled and *surface cleared.
void Force_free_surface(surface_type** surface) {
  if (!*surface) return;
  (*surface)->kind = topo_similar;
  (*surface)->ref_count = 1;
  Free_surface(surface);
}

// Binds the points alone; vertices and faces keep their earlier records until their own functions
// are called. The surface must already have a topology, and geometry must not be null.
void Bind_point_geometry(surface_type* surface, geometry_type* geometry) {
  surface->geometry = geometry;
  Bind_list(surface->topology->first_point, geometry->first_point, &point_type::point_geometry);
}

void Bind_vertex_geometry(surface_type* surface, geometry_type* geometry) {
  surface->geometry = geometry;
  Bind_list(surface->topology->first_vertex, geometry->first_vertex, &vertex_type::vertex_geometry);
}

void Bind_face_geometry(surface_type* surface, geometry_type* geometry) {
  surface->geometry = geometry;
  Bind_list(surface->topology->first_face, geometry->first_face, &face_type::face_geometry);
}

void Inspect_surface(const surface_type* surface) {
  if (!surface) {
    OVPrintf("nil surface\n");
    return;
  }
  Inspect_topology(surface->topology);
  Inspect_geometry(surface->geometry);
}

void Write_surface_kind(surface_kind_type kind) {
  // Each listed kind returns from its case, so only a value outside the list reaches OVError. A
  // new enumerator needs a case of its own here.
  switch (kind) {
    case self_similar:
      OVPrintf("self_similar");
      return;
    case topo_similar:
      OVPrintf("topo_similar");
      return;
    case dissimilar:
      OVPrintf("dissimilar");
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}

void Write_surface_closure(surface_closure_type closure) {
  switch (closure) {
    case open_surface:
      OVPrintf("open surface");
      return;
    case closed_surface:
      OVPrintf("closed surface");
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}

void Write_surface_shading(surface_shading_type shading) {
  switch (shading) {
    case flat_shading:
      OVPrintf("flat shading");
      return;
    case smooth_shading:
      OVPrintf("smooth_shading");
      return;
  }
  // Reached only when no case above matched, as in the other two writers.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}
