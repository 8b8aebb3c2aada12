// Geometry records: the pools of data records, recycling, indexing and the current geometry.
#include "modeller/geometry.h"

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "modeller/records.h"

geometry_type* geometry_free_list = nullptr;

namespace {

// A block of pooled records, linked to the block made before it so that no block is ever lost.
template <class R>
struct pool_block {
  pool_block* previous;               // the block made before this one
  R records[kGeometryBlockSize];      // the records, handed out in order
};

// The pool of one kind of data record.
template <class R>
struct record_pool {
  R* free_list;                  // released records, last in first out
  pool_block<R>* current;        // the block being handed out
  long handed_out;               // records ever handed out from blocks
  pool_block<R>* all_blocks;     // every block made, newest first; released by Free_geometry only
};

record_pool<point_geometry_type> s_PointPool;
record_pool<vertex_geometry_type> s_VertexPool;
record_pool<edge_geometry_type> s_EdgePool;
record_pool<face_geometry_type> s_FacePool;

// The geometry made current by Set_geometry, and its four arrays.
struct current_geometry_state {
  geometry_type* geometry;         // the current geometry
  point_geometry_type* points;     // its indexed point array
  vertex_geometry_type* vertices;  // its indexed vertex array
  edge_geometry_type* edges;       // its indexed edge array
  face_geometry_type* faces;       // its indexed face array
};
current_geometry_state s_Current;

template <class R>
void Reset_pool(record_pool<R>* pool) {
  pool->free_list = nullptr;
  pool->current = nullptr;
  pool->handed_out = 0;
}

template <class R>
void Release_blocks(record_pool<R>* pool) {
  while (pool_block<R>* block = pool->all_blocks) {
    pool->all_blocks = block->previous;
    OVFree(block);
  }
}

template <class R>
R* Take_record(record_pool<R>* pool) {
  R* record = pool->free_list;
  if (record) {
    pool->free_list = record->next;
  } else {
    long slot = pool->handed_out % kGeometryBlockSize;
    if (slot == 0) {
      auto* block = Allocate_records<pool_block<R>>(1, __FILE__, __LINE__);
      block->previous = pool->all_blocks;
      pool->all_blocks = block;
      pool->current = block;
    }
    record = &pool->current->records[slot];
    ++pool->handed_out;
  }
  record->next = nullptr;
  return record;
}

template <class R>
void Release_record(record_pool<R>* pool, R** record) {
  (*record)->next = pool->free_list;
  pool->free_list = *record;
  *record = nullptr;
}

// Splices a whole list onto the pool's free list and clears the list's head and tail.
template <class R>
void Release_list(record_pool<R>* pool, R** first, R** last) {
  if (*first) {
    (*last)->next = pool->free_list;
    pool->free_list = *first;
  }
  *first = nullptr;
  *last = nullptr;
}

template <class R>
void Free_array(R** array) {
  OVFree(*array);
  *array = nullptr;
}

// Copies a list into a new array whose elements are linked in order; returns the earlier array first.
template <class R>
void Index_list(const R* first, int32_t count, R** array) {
  if (count <= 0) return;
  Free_array(array);
  R* copies = Allocate_records<R>(size_t(count), __FILE__, __LINE__);
  for (int32_t k = 0; k < count; ++k, first = first->next) {
    copies[k] = *first;
    copies[k].next = k + 1 < count ? &copies[k + 1] : nullptr;
  }
  *array = copies;
}

}  // namespace

// Records on the free lists are unused, so the geometry records are returned to the allocator here;
// data records stay in their blocks.
void Init_geometry() {
  Free_record_list(geometry_free_list);
  geometry_free_list = nullptr;
  Reset_pool(&s_PointPool);
  Reset_pool(&s_VertexPool);
  Reset_pool(&s_EdgePool);
  Reset_pool(&s_FacePool);
  s_Current = {};
}

void Shutdown_geometry() {}

void Free_geometry() {
  Init_geometry();
  Release_blocks(&s_PointPool);
  Release_blocks(&s_VertexPool);
  Release_blocks(&s_EdgePool);
  Release_blocks(&s_FacePool);
}

geometry_type* New_geometry() {
  geometry_type* geometry = geometry_free_list;
  if (geometry) {
    geometry_free_list = geometry->next;
    *geometry = geometry_type{};
  } else {
    geometry = Allocate_records<geometry_type>(1, __FILE__, __LINE__);
  }
  return geometry;
}

point_geometry_type* New_point_geometry() { return Take_record(&s_PointPool); }

vertex_geometry_type* New_vertex_geometry() {
  vertex_geometry_type* record = Take_record(&s_VertexPool);
  record->normal_agreement = 1;
  return record;
}

edge_geometry_type* New_edge_geometry() {
  edge_geometry_type* record = Take_record(&s_EdgePool);
  record->first = zero_vector;
  record->second = zero_vector;
  return record;
}

face_geometry_type* New_face_geometry() { return Take_record(&s_FacePool); }

void Free_point_geometry(point_geometry_type** record) { Release_record(&s_PointPool, record); }
void Free_vertex_geometry(vertex_geometry_type** record) { Release_record(&s_VertexPool, record); }
void Free_edge_geometry(edge_geometry_type** record) { Release_record(&s_EdgePool, record); }
void Free_face_geometry(face_geometry_type** record) { Release_record(&s_FacePool, record); }

void Free_geometry_points(geometry_type* geometry) {
  Release_list(&s_PointPool, &geometry->first_point, &geometry->last_point);
  Free_array(&geometry->point_array);
}

void Free_geometry_vertices(geometry_type* geometry) {
  Release_list(&s_VertexPool, &geometry->first_vertex, &geometry->last_vertex);
  Free_array(&geometry->vertex_array);
}

void Free_geometry_edges(geometry_type* geometry) {
  Release_list(&s_EdgePool, &geometry->first_edge, &geometry->last_edge);
  Free_array(&geometry->edge_array);
}

void Free_geometry_faces(geometry_type* geometry) {
  Release_list(&s_FacePool, &geometry->first_face, &geometry->last_face);
  Free_array(&geometry->face_array);
}

void Free_geometry(geometry_type** geometry) {
  geometry_type* doomed = *geometry;
  if (!doomed) return;
  Free_geometry_points(doomed);
  Free_geometry_vertices(doomed);
  Free_geometry_edges(doomed);
  Free_geometry_faces(doomed);
  doomed->next = geometry_free_list;
  geometry_free_list = doomed;
  *geometry = nullptr;
}

void Index_geometry(geometry_type* geometry) {
  if (geometry->indexed) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "geometry can only be indexed once");
    return;
  }
  geometry->point_count = List_length(geometry->first_point);
  geometry->vertex_count = List_length(geometry->first_vertex);
  geometry->edge_count = List_length(geometry->first_edge);
  geometry->face_count = List_length(geometry->first_face);
  Index_list(geometry->first_point, geometry->point_count, &geometry->point_array);
  Index_list(geometry->first_vertex, geometry->vertex_count, &geometry->vertex_array);
  Index_list(geometry->first_edge, geometry->edge_count, &geometry->edge_array);
  Index_list(geometry->first_face, geometry->face_count, &geometry->face_array);
  Release_list(&s_PointPool, &geometry->first_point, &geometry->last_point);
  Release_list(&s_VertexPool, &geometry->first_vertex, &geometry->last_vertex);
  Release_list(&s_EdgePool, &geometry->first_edge, &geometry->last_edge);
  Release_list(&s_FacePool, &geometry->first_face, &geometry->last_face);
  geometry->indexed = true;
}

void Set_geometry(geometry_type* geometry) {
  s_Current = {geometry, geometry->point_array, geometry->vertex_array, geometry->edge_array,
               geometry->face_array};
}

point_geometry_type* Get_point_geometry(int index) { return &s_Current.points[index]; }
vertex_geometry_type* Get_vertex_geometry(int index) { return &s_Current.vertices[index]; }
edge_geometry_type* Get_edge_geometry(int index) { return &s_Current.edges[index]; }
face_geometry_type* Get_face_geometry(int index) { return &s_Current.faces[index]; }

void Inspect_geometry(const geometry_type* geometry) {
  if (!geometry) {
    OVPrintf("nil geometry\n");
    return;
  }
  OVPrintf("number of point geometries = %12d\n", List_length(geometry->first_point));
  OVPrintf("number of vertex geometries = %12d\n", List_length(geometry->first_vertex));
  OVPrintf("number of edge geometries = %12d\n", List_length(geometry->first_edge));
  OVPrintf("number of face geometries = %12d\n", List_length(geometry->first_face));
}
