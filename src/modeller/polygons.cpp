// Polygons, shaded polygons, point sets and polylines: construction and release.
#include "modeller/polygons.h"

#include "modeller/records.h"

namespace {

// Puts a new zero-filled node in front of a list and counts it.
template <class Node>
Node* Push_node(Node** list, int32_t* count) {
  Node* node = Allocate_records<Node>(1, __FILE__, __LINE__);
  // The old head must be linked before the list pointer moves to the new node, or the earlier
  // nodes are lost. Adding A, B, C leaves C, B, A.
  node->next = *list;
  *list = node;
  ++*count;
  return node;
}

// Frees a record's node list and the record, and clears the caller's pointer.
template <class Record, class Node>
void Free_listed(Record** record, Node* Record::*nodes) {
  // A null record is skipped, so a second call on the same cleared pointer does nothing.
  if (!*record) return;
  // The list head is stored in the record, so the nodes go before the record itself.
  Free_record_list((*record)->*nodes);
  OVFree(*record);
  *record = nullptr;
}

}  // namespace

void Init_polygons() {}

// The record must start zeroed: Push_node links to the current head and increments the count
// without setting either first.
polygon_type* New_polygon() { return Allocate_records<polygon_type>(1, __FILE__, __LINE__); }

// The count kept here also picks the topology in Contours_b_rep: a lone contour with 3 or 4
// vertices gets a shared one.
void Add_polygon_vertex(polygon_type* polygon, vector_type position, vector_type texture) {
  flat_polygon_vertex_type* vertex = Push_node(&polygon->vertices, &polygon->vertex_count);
  vertex->position = position;
  vertex->texture = texture;
}

// The link to the next contour goes with the record, so read next before freeing when walking a
// chain.
void Free_polygon(polygon_type** polygon) { Free_listed(polygon, &polygon_type::vertices); }

shaded_polygon_type* New_shaded_polygon() { return Allocate_records<shaded_polygon_type>(1, __FILE__, __LINE__); }

// The normal is stored as given, without normalising, and Shaded_polygon_b_rep passes it on
// unchanged.
void Add_shaded_polygon_vertex(shaded_polygon_type* polygon, vector_type position, vector_type normal,
                               vector_type texture) {
  shaded_polygon_vertex_type* vertex = Push_node(&polygon->vertices, &polygon->vertex_count);
  vertex->position = position;
  vertex->normal = normal;
  vertex->texture = texture;
}

void Free_shaded_polygon(shaded_polygon_type** polygon) { Free_listed(polygon, &shaded_polygon_type::vertices); }

points_type* New_points() { return Allocate_records<points_type>(1, __FILE__, __LINE__); }

void Add_point_vertex(points_type* points, vector_type position) {
  Push_node(&points->points, &points->point_count)->position = position;
}

void Free_points(points_type** points) { Free_listed(points, &points_type::points); }

lines_type* New_lines() { return Allocate_records<lines_type>(1, __FILE__, __LINE__); }

// Since points go in front, the polyline runs from the last point added to the first.
void Add_line_vertex(lines_type* lines, vector_type position) {
  Push_node(&lines->points, &lines->point_count)->position = position;
}

void Free_lines(lines_type** lines) { Free_listed(lines, &lines_type::points); }
