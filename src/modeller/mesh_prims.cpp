// The cached primitive topologies: grid topologies on the quad mesh, the fixed polygons and the block.
#include "modeller/mesh_prims.h"

#include <iterator>

#include "foundation/errors.h"
#include "modeller/make_b_rep.h"
#include "modeller/records.h"

quad_mesh_type* quad_mesh_ptr = nullptr;
topology_type* sphere_topology_ptr = nullptr;
topology_type* cylinder_topology_ptr = nullptr;
topology_type* paraboloid_topology_ptr = nullptr;
topology_type* hyperboloid1_topology_ptr = nullptr;
topology_type* sphere_sweep_topology_ptr = nullptr;
topology_type* cylinder_sweep_topology_ptr = nullptr;
topology_type* paraboloid_sweep_topology_ptr = nullptr;
topology_type* hyperboloid1_sweep_topology_ptr = nullptr;
topology_type* plane_topology_ptr = nullptr;
topology_type* disk_topology_ptr = nullptr;
topology_type* ring_topology_ptr = nullptr;
topology_type* triangle_topology_ptr = nullptr;
topology_type* parallelogram_topology_ptr = nullptr;
topology_type* disk_sweep_topology_ptr = nullptr;
topology_type* ring_sweep_topology_ptr = nullptr;
topology_type* torus_topology_ptr = nullptr;
topology_type* torus_u_sweep_topology_ptr = nullptr;
topology_type* torus_v_sweep_topology_ptr = nullptr;
topology_type* torus_uv_sweep_topology_ptr = nullptr;
topology_type* block_topology_ptr = nullptr;

namespace {

// The number of cells along v.
enum class v_cells_type {
  one,           // a single band (disk, ring, cylinder)
  facets,        // f rows (sphere, paraboloid, hyperboloid)
  twice_facets,  // 2f rows (plane, torus)
};

// The kinds of the h-edges of rows that are not collapsed and not a seam.
enum class h_edge_rule_type {
  all_rows_hard,   // every row hard
  latitude,        // rows 0, f/2 and f hard, the others soft
  quarter_by_row,  // hard when 4 j is a multiple of the v count, else soft
};

// The kinds of the v-edges of columns that are not a seam.
enum class v_edge_rule_type {
  all_columns_hard,  // every column hard
  quarter,   // hard when 4 i is a multiple of the h count (0, 90, 180, 270 degrees), else soft
};

// Slots that use the vertex of slot (0, j) instead of a vertex of their own.
enum class shared_vertex_type {
  none,   // every slot has its own vertex
  apex,   // slot (h, 0)
  poles,  // slots (h, 0) and (h, v)
};

// The shape of one grid topology.
struct grid_topology_desc {
  v_cells_type v_cells;        // rows of cells
  bool collapsed_first;        // row 0 is one point (pole, apex or centre)
  bool collapsed_last;         // row v is one point
  bool closed_h;               // column h repeats column 0
  bool closed_v;               // row v repeats row 0
  h_edge_rule_type h_rule;     // kinds of the h-edges
  v_edge_rule_type v_rule;     // kinds of the v-edges
  shared_vertex_type sharing;  // slots without a vertex of their own
  bool reverse_faces;          // faces by Make_reverse_faces_from_mesh
};

using enum v_cells_type;
using enum h_edge_rule_type;
using enum v_edge_rule_type;
using enum shared_vertex_type;

// Columns: v cells, collapsed first and last rows, closed in h and v, edge rules, sharing, reverse faces.
constexpr grid_topology_desc kPlane{twice_facets, false, false, false, false, all_rows_hard, all_columns_hard,
                                    none, false};
constexpr grid_topology_desc kDisk{one, true, false, true, false, all_rows_hard, quarter, none, false};
constexpr grid_topology_desc kDiskSweep{one, true, false, false, false, all_rows_hard, quarter, none, false};
constexpr grid_topology_desc kBand{one, false, false, true, false, all_rows_hard, quarter, none, false};
constexpr grid_topology_desc kBandSweep{one, false, false, false, false, all_rows_hard, quarter, none, false};
constexpr grid_topology_desc kSphere{facets, true, true, true, false, latitude, quarter, none, true};
constexpr grid_topology_desc kSphereSweep{facets, true, true, false, false, latitude, quarter, poles, false};
constexpr grid_topology_desc kParaboloid{facets, true, false, true, false, latitude, quarter, apex, false};
constexpr grid_topology_desc kParaboloidSweep{facets, true, false, false, false, latitude, quarter, apex, false};
constexpr grid_topology_desc kHyperboloid1{facets, false, false, true, false, latitude, quarter, none, false};
constexpr grid_topology_desc kHyperboloid1Sweep{facets, false, false, false, false, latitude, quarter, none, false};
constexpr grid_topology_desc kTorus{twice_facets, false, false, true, true, quarter_by_row, quarter, none, true};
constexpr grid_topology_desc kTorusUSweep{twice_facets, false, false, false, true, quarter_by_row, quarter, none,
                                          true};
constexpr grid_topology_desc kTorusVSweep{twice_facets, false, false, true, false, quarter_by_row, quarter, none,
                                          true};
constexpr grid_topology_desc kTorusUVSweep{twice_facets, false, false, false, false, quarter_by_row, quarter, none,
                                           true};

int V_count(v_cells_type cells, int facet_count) {
  switch (cells) {
    case one:
      return 1;
    case facets:
      return facet_count;
    case twice_facets:
      return 2 * facet_count;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
  return 1;
}

bool Collapsed_row(const grid_topology_desc& desc, int j, int v) {
  return (j == 0 && desc.collapsed_first) || (j == v && desc.collapsed_last);
}

void Make_grid_points(quad_mesh_type* mesh, const grid_topology_desc& desc) {
  int h = mesh->h_count, v = mesh->v_count;
  for (int j = 0; j <= v; ++j) {
    point_type* shared = Collapsed_row(desc, j, v) ? Make_point_topology() : nullptr;
    for (int i = 0; i <= h; ++i) {
      if (desc.closed_v && j == v)
        mesh->points[i][j] = mesh->points[i][0];
      else if (shared)
        mesh->points[i][j] = shared;
      else if (desc.closed_h && i == h)
        mesh->points[i][j] = mesh->points[0][j];
      else
        mesh->points[i][j] = Make_point_topology();
    }
  }
}

bool Shares_vertex(shared_vertex_type sharing, int i, int j, int h, int v) {
  switch (sharing) {
    case none:
      return false;
    case apex:
      return i == h && j == 0;
    case poles:
      return i == h && (j == 0 || j == v);
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
  return false;
}

void Make_grid_vertices(quad_mesh_type* mesh, const grid_topology_desc& desc) {
  int h = mesh->h_count, v = mesh->v_count;
  for (int j = 0; j <= v; ++j)
    for (int i = 0; i <= h; ++i)
      mesh->vertices[i][j] = Shares_vertex(desc.sharing, i, j, h, v) ? mesh->vertices[0][j]
                                                                      : Make_vertex_topology(mesh->points[i][j]);
}

edge_kind_type Hard_when(bool hard) { return hard ? hard_edge : soft_edge; }

edge_kind_type H_edge_kind(h_edge_rule_type rule, int j, int v) {
  switch (rule) {
    case all_rows_hard:
      return hard_edge;
    case latitude:
      return Hard_when(j == 0 || j == v / 2 || j == v);
    case quarter_by_row:
      return Hard_when(4 * j % v == 0);
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
  return hard_edge;
}

edge_kind_type V_edge_kind(v_edge_rule_type rule, int i, int h) {
  switch (rule) {
    case all_columns_hard:
      return hard_edge;
    case quarter:
      return Hard_when(4 * i % h == 0);
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
  return hard_edge;
}

void Make_grid_edges(quad_mesh_type* mesh, const grid_topology_desc& desc) {
  int h = mesh->h_count, v = mesh->v_count;
  for (int j = 0; j <= v; ++j)
    for (int i = 0; i < h; ++i) {
      edge_type*& edge = mesh->h_edges[i][j];
      if (Collapsed_row(desc, j, v))
        edge = nullptr;
      else if (desc.closed_v && j == v)
        edge = Make_edge_topology(mesh->vertices[i][j], mesh->vertices[i + 1][j], duplicate_edge, mesh->h_edges[i][0]);
      else
        edge = Make_edge_topology(mesh->vertices[i][j], mesh->vertices[i + 1][j], H_edge_kind(desc.h_rule, j, v), nullptr);
    }
  for (int i = 0; i <= h; ++i)
    for (int j = 0; j < v; ++j) {
      edge_type*& edge = mesh->v_edges[i][j];
      if (desc.closed_h && i == h)
        edge = Make_edge_topology(mesh->vertices[i][j], mesh->vertices[i][j + 1], duplicate_edge, mesh->v_edges[0][j]);
      else
        edge = Make_edge_topology(mesh->vertices[i][j], mesh->vertices[i][j + 1], V_edge_kind(desc.v_rule, i, h), nullptr);
    }
}

topology_type* Build_grid_topology(const grid_topology_desc& desc) {
  int facet_count = Get_facets();
  quad_mesh_type* mesh = quad_mesh_ptr;
  mesh->h_count = 2 * facet_count;
  mesh->v_count = V_count(desc.v_cells, facet_count);
  topology_type* topology = Make_topology();
  Make_grid_points(mesh, desc);
  Make_grid_vertices(mesh, desc);
  Make_grid_edges(mesh, desc);
  if (desc.reverse_faces)
    Make_reverse_faces_from_mesh(mesh);
  else
    Make_faces_from_mesh(mesh);
  return topology;
}

// Gives up the cache's reference to a topology and forgets it, also while a copy holds it.
void Drop_cached(topology_type** slot) {
  Free_topology(slot);
  *slot = nullptr;
}

// A cached topology built for another facet count is replaced, not freed: surfaces made before the change
// still borrow it, and they match it.

topology_type* Cached_grid_topology(topology_type** slot, const grid_topology_desc& desc) {
  if (!*slot || (*slot)->facets != Get_facets()) {
    *slot = Build_grid_topology(desc);
    (*slot)->facets = Get_facets();
  }
  return *slot;
}

// A single face bounded by hard edges between consecutive new vertices, closed from the last to the first.
topology_type* Build_polygon_topology(int corners) {
  topology_type* topology = Make_topology();
  vertex_type* vertices[4];
  edge_type* edges[4];
  for (int k = 0; k < corners; ++k) vertices[k] = Make_vertex_topology(Make_point_topology());
  for (int k = 0; k < corners; ++k)
    edges[k] = Make_edge_topology(vertices[k], vertices[(k + 1) % corners], hard_edge, nullptr);
  Make_face_topology();
  for (int k = 0; k < corners; ++k) Make_directed_edge(edges[k], true);
  return topology;
}

// The hard edge already made between two points.
edge_type* Hard_edge_between(const topology_type* topology, const point_type* a, const point_type* b) {
  for (edge_type* edge = topology->first_edge; edge; edge = edge->next)
    if (edge->kind == hard_edge && ((edge->first_point == a && edge->second_point == b) ||
                                    (edge->first_point == b && edge->second_point == a)))
      return edge;
  return nullptr;
}

// The edge of face f from its corner k to corner k + 1, made from the face's own vertices.
edge_type* Make_block_edge(vertex_type* const (&vertices)[6][4], int f, int k, edge_kind_type kind, edge_type* twin) {
  return Make_edge_topology(vertices[f][k], vertices[f][(k + 1) % 4], kind, twin);
}

// Edges: the four of faces 5 and 6 and the first of faces 1 to 4 are hard; every other edge of faces
// 1 to 4 duplicates the hard edge between the same two points.
topology_type* Build_block_topology() {
  topology_type* topology = Make_topology();
  point_type* points[8];
  vertex_type* vertices[6][4];
  edge_type* edges[6][4];
  for (point_type*& point : points) point = Make_point_topology();
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) vertices[f][k] = Make_vertex_topology(points[kBlockFacePoints[f][k]]);
  for (int f = 4; f < 6; ++f)
    for (int k = 0; k < 4; ++k) edges[f][k] = Make_block_edge(vertices, f, k, hard_edge, nullptr);
  for (int f = 0; f < 4; ++f) edges[f][0] = Make_block_edge(vertices, f, 0, hard_edge, nullptr);
  for (int f = 0; f < 4; ++f)
    for (int k = 1; k < 4; ++k) {
      edge_type* twin = Hard_edge_between(topology, vertices[f][k]->point, vertices[f][(k + 1) % 4]->point);
      edges[f][k] = Make_block_edge(vertices, f, k, duplicate_edge, twin);
    }
  for (int f = 0; f < 6; ++f) {
    Make_face_topology();
    for (int k = 0; k < 4; ++k) Make_directed_edge(edges[f][k], true);
  }
  return topology;
}

// The cache: the seventeen facet-dependent topologies first, then the triangle, parallelogram and block.
topology_type** const kCacheSlots[] = {
    &sphere_topology_ptr,       &cylinder_topology_ptr,          &paraboloid_topology_ptr,
    &hyperboloid1_topology_ptr, &sphere_sweep_topology_ptr,      &cylinder_sweep_topology_ptr,
    &paraboloid_sweep_topology_ptr, &hyperboloid1_sweep_topology_ptr, &plane_topology_ptr,
    &disk_topology_ptr,         &ring_topology_ptr,              &disk_sweep_topology_ptr,
    &ring_sweep_topology_ptr,   &torus_topology_ptr,             &torus_u_sweep_topology_ptr,
    &torus_v_sweep_topology_ptr, &torus_uv_sweep_topology_ptr,   &triangle_topology_ptr,
    &parallelogram_topology_ptr, &block_topology_ptr};
constexpr int kFacetDependentSlots = 17;
static_assert(std::size(kCacheSlots) == 20, "twenty cached topologies");

template <class Build>
topology_type* Cached(topology_type** slot, Build build) {
  if (!*slot) *slot = build();
  return *slot;
}

}  // namespace

void Init_mesh_prims() {
  if (!quad_mesh_ptr) {
    quad_mesh_ptr = Allocate_records<quad_mesh_type>(1, __FILE__, __LINE__);
    quad_mesh_ptr->points = Allocate_records<point_type* [kGridSlots]>(kGridSlots, __FILE__, __LINE__);
    quad_mesh_ptr->vertices = Allocate_records<vertex_type* [kGridSlots]>(kGridSlots, __FILE__, __LINE__);
    quad_mesh_ptr->h_edges = Allocate_records<edge_type* [kGridSlots]>(kGridSlots, __FILE__, __LINE__);
    quad_mesh_ptr->v_edges = Allocate_records<edge_type* [kGridSlots]>(kGridSlots, __FILE__, __LINE__);
  }
  Free_cached_topologies();
}

void Free_mesh_prims() {
  Free_cached_topologies();
  if (!quad_mesh_ptr) return;
  OVFree(quad_mesh_ptr->points);
  OVFree(quad_mesh_ptr->vertices);
  OVFree(quad_mesh_ptr->h_edges);
  OVFree(quad_mesh_ptr->v_edges);
  OVFree(quad_mesh_ptr);
  quad_mesh_ptr = nullptr;
}

topology_type* Sphere_topology() { return Cached_grid_topology(&sphere_topology_ptr, kSphere); }
topology_type* Sphere_sweep_topology() { return Cached_grid_topology(&sphere_sweep_topology_ptr, kSphereSweep); }
topology_type* Cylinder_topology() { return Cached_grid_topology(&cylinder_topology_ptr, kBand); }
topology_type* Cylinder_sweep_topology() { return Cached_grid_topology(&cylinder_sweep_topology_ptr, kBandSweep); }
topology_type* Paraboloid_topology() { return Cached_grid_topology(&paraboloid_topology_ptr, kParaboloid); }
topology_type* Paraboloid_sweep_topology() {
  return Cached_grid_topology(&paraboloid_sweep_topology_ptr, kParaboloidSweep);
}
topology_type* Hyperboloid1_topology() { return Cached_grid_topology(&hyperboloid1_topology_ptr, kHyperboloid1); }
topology_type* Hyperboloid1_sweep_topology() {
  return Cached_grid_topology(&hyperboloid1_sweep_topology_ptr, kHyperboloid1Sweep);
}
topology_type* Plane_topology() { return Cached_grid_topology(&plane_topology_ptr, kPlane); }
topology_type* Disk_topology() { return Cached_grid_topology(&disk_topology_ptr, kDisk); }
topology_type* Disk_sweep_topology() { return Cached_grid_topology(&disk_sweep_topology_ptr, kDiskSweep); }
topology_type* Ring_topology() { return Cached_grid_topology(&ring_topology_ptr, kBand); }
topology_type* Ring_sweep_topology() { return Cached_grid_topology(&ring_sweep_topology_ptr, kBandSweep); }
topology_type* Torus_topology() { return Cached_grid_topology(&torus_topology_ptr, kTorus); }
topology_type* Torus_u_sweep_topology() { return Cached_grid_topology(&torus_u_sweep_topology_ptr, kTorusUSweep); }
topology_type* Torus_v_sweep_topology() { return Cached_grid_topology(&torus_v_sweep_topology_ptr, kTorusVSweep); }
topology_type* Torus_uv_sweep_topology() {
  return Cached_grid_topology(&torus_uv_sweep_topology_ptr, kTorusUVSweep);
}
topology_type* Triangle_topology() { return Cached(&triangle_topology_ptr, [] { return Build_polygon_topology(3); }); }
topology_type* Parallelogram_topology() {
  return Cached(&parallelogram_topology_ptr, [] { return Build_polygon_topology(4); });
}
topology_type* Block_topology() { return Cached(&block_topology_ptr, Build_block_topology); }

topology_type* Point_topology(int count) {
  topology_type* topology = Make_topology();
  for (int k = 0; k < count; ++k) {
    point_type* point = Make_point_topology();
    point->on_edge = true;
    Make_vertex_topology(point);
  }
  return topology;
}

topology_type* Line_topology(int count) {
  topology_type* topology = Point_topology(count);
  for (vertex_type* vertex = topology->first_vertex; vertex && vertex->next; vertex = vertex->next)
    Make_edge_topology(vertex, vertex->next, hard_edge, nullptr);
  return topology;
}

namespace {

// One contour: its points, vertices and closed ring of hard edges, then the face (first contour) or a
// hole, then the ring's edges as directed edges.
void Make_contour_topology(int32_t vertex_count, bool first) {
  vertex_type* first_vertex = nullptr;
  vertex_type* previous = nullptr;
  edge_type* first_edge = nullptr;
  for (int32_t k = 0; k < vertex_count; ++k) {
    vertex_type* vertex = Make_vertex_topology(Make_point_topology());
    edge_type* edge = previous ? Make_edge_topology(previous, vertex, hard_edge, nullptr) : nullptr;
    if (!first_edge) first_edge = edge;
    if (!first_vertex) first_vertex = vertex;
    previous = vertex;
  }
  edge_type* closing = vertex_count > 1 ? Make_edge_topology(previous, first_vertex, hard_edge, nullptr) : nullptr;
  if (first)
    Make_face_topology();
  else
    Make_hole();
  // The ring's edges are consecutive in the edge list, from its first edge to its closing edge.
  for (edge_type* edge = first_edge; edge; edge = edge == closing ? nullptr : edge->next)
    Make_directed_edge(edge, true);
}

template <class Polygon>
topology_type* Contours_topology(const Polygon* polygon) {
  topology_type* topology = Make_topology();
  for (const Polygon* contour = polygon; contour; contour = contour->next)
    Make_contour_topology(contour->vertex_count, contour == polygon);
  return topology;
}

}  // namespace

topology_type* Polygon_topology(const polygon_type* polygon) { return Contours_topology(polygon); }

topology_type* Shaded_polygon_topology(const shaded_polygon_type* polygon) { return Contours_topology(polygon); }

void Make_faces_from_mesh(const quad_mesh_type* mesh) {
  for (int j = 0; j < mesh->v_count; ++j)
    for (int i = 0; i < mesh->h_count; ++i) {
      Make_face_topology();
      Make_directed_edge(mesh->v_edges[i][j], true);
      Make_directed_edge(mesh->h_edges[i][j + 1], true);
      Make_directed_edge(mesh->v_edges[i + 1][j], false);
      Make_directed_edge(mesh->h_edges[i][j], false);
    }
}

void Make_reverse_faces_from_mesh(const quad_mesh_type* mesh) {
  for (int j = 0; j < mesh->v_count; ++j)
    for (int i = 0; i < mesh->h_count; ++i) {
      Make_face_topology();
      Make_directed_edge(mesh->v_edges[i][j], false);
      Make_directed_edge(mesh->h_edges[i][j], true);
      Make_directed_edge(mesh->v_edges[i + 1][j], true);
      Make_directed_edge(mesh->h_edges[i][j + 1], false);
    }
}

void Free_faceted_topologies() {
  for (int k = 0; k < kFacetDependentSlots; ++k) Drop_cached(kCacheSlots[k]);
}

void Free_cached_topologies() {
  for (topology_type** slot : kCacheSlots) Drop_cached(slot);
}
