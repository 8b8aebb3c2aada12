// Topology records: allocation, reference counting, release and the diagnostic printers.
#include "modeller/topology.h"

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "modeller/records.h"

namespace {

// Makes one zero-filled record, so every pointer, flag and id starts out null, false or 0. The
// file and line passed on are those of this helper, so an allocation failure reported from here
// doesn't name the caller.
template <class T>
T* New_element() {
  return Allocate_records<T>(1, __FILE__, __LINE__);
}

// Frees every element of a list after release_parts has freed what hangs from it.
template <class T, class Release>
void Free_chain(T* element, Release release_parts) {
  // next is read before the element is freed, since the link lives inside it. release_parts must
  // free only what hangs from the element, as the element itself is freed here.
  while (element) {
    T* next = element->next;
    release_parts(element);
    OVFree(element);
    element = next;
  }
}

// Each list is released through its own links only; cross links such as twin, point and face are
// never followed, so the order of the four lists doesn't matter. Geometry pointers and edge_data
// are not freed. The list heads are left dangling, so the topology record must not be used
// afterwards.
void Free_elements(topology_type* topology) {
  Free_chain(topology->first_point, [](point_type* point) { Free_record_list(point->first_edge_ref); });
  Free_chain(topology->first_vertex, [](vertex_type* vertex) { Free_record_list(vertex->first_face_ref); });
  Free_chain(topology->first_edge, [](edge_type* edge) { Free_record_list(edge->first_face_ref); });
  // Faces nest two levels deep: each cycle's directed edges go first, then the cycle, then the
  // face.
  Free_chain(topology->first_face, [](face_type* face) {
    Free_chain(face->first_cycle, [](cycle_type* cycle) { Free_record_list(cycle->first_directed_edge); });
  });
}

// The numbers that Inspect_topology and Report_topology print.
struct topology_counts {
  long points;          // points
  long vertices;        // vertices
  long edges;           // edges
  long faces;           // faces
  long edge_refs;       // edge references of all points
  long face_refs;       // face references of all edges
  long cycles;          // cycles of all faces
  long directed_edges;  // directed edges of all cycles
};

// Counts by walking the lists, not from the stored counters. topology must not be null.
topology_counts Walk_topology(const topology_type* topology) {
  topology_counts counts{};
  counts.points = List_length(topology->first_point);
  counts.vertices = List_length(topology->first_vertex);
  counts.edges = List_length(topology->first_edge);
  counts.faces = List_length(topology->first_face);
  for (const point_type* point = topology->first_point; point; point = point->next)
    counts.edge_refs += List_length(point->first_edge_ref);
  // Sums the edges' lists only; the face references that hang from vertices are not included.
  for (const edge_type* edge = topology->first_edge; edge; edge = edge->next)
    counts.face_refs += List_length(edge->first_face_ref);
  for (const face_type* face = topology->first_face; face; face = face->next) {
    counts.cycles += List_length(face->first_cycle);
    for (const cycle_type* cycle = face->first_cycle; cycle; cycle = cycle->next)
      counts.directed_edges += List_length(cycle->first_directed_edge);
  }
  return counts;
}

void Print_element_counts(const topology_counts& counts) {
  OVPrintf("number of points = %d\n", int(counts.points));
  OVPrintf("number of vertices = %d\n", int(counts.vertices));
  OVPrintf("number of edges = %d\n", int(counts.edges));
  OVPrintf("number of faces = %d\n", int(counts.faces));
}

}  // namespace

void Init_topology() {}

topology_type* New_topology() {
  topology_type* topology = New_element<topology_type>();
  // The creator holds the first reference. Left at 0, one Copy_topology would give 1, and the next
  // release would free a topology that still has a holder.
  topology->ref_count = 1;
  return topology;
}

// No elements are duplicated: both holders share the same record, so a change through one is seen
// by the other. topology must not be null.
topology_type* Copy_topology(topology_type* topology) {
  ++topology->ref_count;
  return topology;
}

void Free_topology(topology_type** topology) {
  topology_type* doomed = *topology;
  if (!doomed) return;
  // With ref_count 2, the first call leaves 1 and returns with the caller's pointer unchanged; the
  // second reaches 0, frees everything and clears the pointer.
  if (--doomed->ref_count > 0) return;
  Free_elements(doomed);
  OVFree(doomed);
  *topology = nullptr;
}

// These makers touch no topology: until the caller links an element into a list, Free_topology
// can't reach it, and the stored counters don't include it.
point_type* New_point() { return New_element<point_type>(); }
vertex_type* New_vertex() { return New_element<vertex_type>(); }
edge_type* New_edge() { return New_element<edge_type>(); }
edge_ref_type* New_edge_ref() { return New_element<edge_ref_type>(); }
face_ref_type* New_face_ref() { return New_element<face_ref_type>(); }
directed_edge_type* New_directed_edge() { return New_element<directed_edge_type>(); }
cycle_type* New_cycle() { return New_element<cycle_type>(); }
face_type* New_face() { return New_element<face_type>(); }

void Inspect_topology(const topology_type* topology) {
  if (!topology) {
    OVPrintf("nil topology\n");
    return;
  }
  topology_counts counts = Walk_topology(topology);
  Print_element_counts(counts);
  OVPrintf("number of edge refs = %d\n", int(counts.edge_refs));
  OVPrintf("number of face refs = %d\n", int(counts.face_refs));
  OVPrintf("number of cycles = %d\n", int(counts.cycles));
  OVPrintf("number of directed edges = %d\n", int(counts.directed_edges));
}

void Report_topology(const topology_type* topology) {
  if (!topology) {
    OVPrintf("nil topology\n");
    return;
  }
  // The values must follow the field order of topology_counts. The last four are 0 because
  // Print_element_counts reads only the first four.
  Print_element_counts({topology->point_count, topology->vertex_count, topology->edge_count,
                        topology->face_count, 0, 0, 0, 0});
  OVPrintf("number of edge refs = %ld\n", long(topology->edge_ref_count));
  OVPrintf("number of face refs = %ld\n", long(topology->face_ref_count));
  OVPrintf("number of cycles = %ld\n", long(topology->cycle_count));
  OVPrintf("number of directed edges = %ld\n", long(topology->directed_edge_count));
}

void Write_edge_kind(edge_kind_type kind) {
  switch (kind) {
    case hard_edge:
      OVPrintf("hard_edge");
      return;
    case soft_edge:
      OVPrintf("soft_edge");
      return;
    case duplicate_edge:
      OVPrintf("duplicate_edge");
      return;
  }
  // Reached only by a value outside the three enumerators, since each case returns.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}
