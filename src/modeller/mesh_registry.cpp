// The mesh-topology registry: a list of small link records.
#include "modeller/mesh_registry.h"

#include "foundation/memory.h"
#include "modeller/records.h"

// Keeps mesh and topology pairs in a singly linked list that grows at its head and is searched
// linearly from either side of a pair.
mesh_topology_link_type* mesh_topology_list = nullptr;

namespace {

// Unlinks and frees the first link that matches.
template <class Match>
void Free_first_link(Match matches) {
  // Holds the address of the pointer to each link, so unlinking the head updates
  // mesh_topology_list without a special case.
  for (mesh_topology_link_type** link = &mesh_topology_list; *link; link = &(*link)->next) {
    if (matches(**link)) {
      mesh_topology_link_type* doomed = *link;
      *link = doomed->next;
      OVFree(doomed);
      return;
    }
  }
}

}  // namespace

void Init_meshes() {
  Free_record_list(mesh_topology_list);
  mesh_topology_list = nullptr;
}

void Add_mesh_topology_link(mesh_type* mesh, topology_type* topology) {
  auto* link = Allocate_records<mesh_topology_link_type>(1, __FILE__, __LINE__);
  link->mesh = mesh;
  link->topology = topology;
  link->next = mesh_topology_list;
  mesh_topology_list = link;
}

// A mesh added with topology A and then B loses only B's link here; A's stays until another call.
void Free_mesh_topology_link(const mesh_type* mesh) {
  Free_first_link([mesh](const mesh_topology_link_type& link) { return link.mesh == mesh; });
}

void Free_topology_mesh_link(const topology_type* topology) {
  Free_first_link([topology](const mesh_topology_link_type& link) { return link.topology == topology; });
}
