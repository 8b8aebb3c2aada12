// Mesh_topology and the weld table: welding mesh vertices by position and checking mesh indices.
#include "modeller/mesh_topology.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <unordered_map>
#include <utility>

#include "foundation/errors.h"
#include "host/check_events.h"
#include "modeller/make_b_rep.h"
#include "modeller/mesh_registry.h"
#include "modeller/mesh_settings.h"
#include "modeller/records.h"

namespace {

// Cells per unit of a shifted coordinate.
constexpr float kCellsPerUnit = 1000.0f;

// The cell of a shifted coordinate. Coordinates too large for 64 bits (and NaN) share one cell; they are
// still told apart by distance.
uint64_t Cell_number(float shifted) {
  float cell = std::trunc(shifted * kCellsPerUnit);
  return cell < 9.2e18f ? uint64_t(cell) : UINT64_MAX;
}

// The first slot probed for a cell: (kx·30001 + ky·1601 + kz·2311) mod (size - 1), in unsigned arithmetic so
// that large cells wrap instead of overflowing; never negative.
int64_t Cell_key(uint64_t kx, uint64_t ky, uint64_t kz, int64_t size) {
  uint64_t key = kx * 30001u + ky * 1601u + kz * 2311u;
  return int64_t(key % uint64_t(size - 1));
}

// What a probe found: a coincident vertex's slot, or the first free slot (-1 when every reachable slot
// is taken, which a table sized by Weld_table_size never is).
struct probe_result_type {
  bool match;    // slot holds a coincident vertex
  int64_t slot;  // the matching or free slot
};

// Probes from key, one slot on at a time, until a coincident vertex or a free slot.
probe_result_type Probe(const mesh_vertex_type* vertex, const hash_table_element_type* table, int64_t size,
                        int64_t key) {
  for (int64_t step = 0; step < size - 1; ++step) {
    const hash_table_element_type& slot = table[key];
    if (!slot.vertex) return {false, key};
    if (Coincident_vertices(slot.vertex, vertex)) return {true, key};
    key = (key + 1) % (size - 1);
  }
  return {false, -1};
}

// The probe of the cell of three shifted coordinates.
probe_result_type Probe_cell(const mesh_vertex_type* vertex, const hash_table_element_type* table, int64_t size,
                             float x, float y, float z) {
  return Probe(vertex, table, size, Cell_key(Cell_number(x), Cell_number(y), Cell_number(z), size));
}

// On a match, hands out the stored vertex and point.
bool Take_match(probe_result_type found, const hash_table_element_type* table, mesh_vertex_type** vertex,
                point_type** point) {
  if (!found.match) return false;
  *vertex = table[found.slot].vertex;
  *point = table[found.slot].point;
  return true;
}

// One axis of a vertex: its shifted value, the values just below and above, and whether they fall in
// other cells.
struct axis_probe_type {
  float value[3];  // C-, C, C+
  bool other[3];   // C- in the lower cell, false, C+ in the upper cell
};

axis_probe_type Axis_probe(float coordinate) {
  float centre = std::fabs(coordinate + hash_bucket_shift);
  float low = std::fabs(centre - hash_bucket_neighbor_threshold);
  float high = centre + hash_bucket_neighbor_threshold;
  uint64_t cell = Cell_number(centre);
  return {{low, centre, high}, {Cell_number(low) != cell, false, Cell_number(high) != cell}};
}

// Searches the neighbouring cells, x outermost and z innermost, leaving out the vertex's own cell.
bool Probe_neighbours(mesh_vertex_type** vertex, const hash_table_element_type* table, int64_t size,
                      const axis_probe_type (&axes)[3], point_type** point) {
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) {
        if (x == 1 && y == 1 && z == 1) continue;
        if (!axes[0].other[x] && !axes[1].other[y] && !axes[2].other[z]) continue;
        if (SimpleHash(vertex, table, size, axes[0].value[x], axes[1].value[y], axes[2].value[z], point))
          return true;
      }
  return false;
}

// Where a cell comes in a vertex's probe order: the first neighbour combination (x outermost) that probes
// it, then the own cell last; -1 for a cell that is not probed.
int Probe_rank(const axis_probe_type (&axes)[3], const uint64_t (&cells)[3]) {
  uint64_t probe[3][3];
  for (int a = 0; a < 3; ++a)
    for (int k = 0; k < 3; ++k) probe[a][k] = Cell_number(axes[a].value[k]);
  int rank = 0;
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 3; ++y)
      for (int z = 0; z < 3; ++z) {
        if (x == 1 && y == 1 && z == 1) continue;
        if (!axes[0].other[x] && !axes[1].other[y] && !axes[2].other[z]) continue;
        if (probe[0][x] == cells[0] && probe[1][y] == cells[1] && probe[2][z] == cells[2]) return rank;
        ++rank;
      }
  return probe[0][1] == cells[0] && probe[1][1] == cells[1] && probe[2][1] == cells[2] ? rank : -1;
}

// A grid coordinate: the cell number while it fits 62 bits, else the quotient's bits. Cells so far out are
// wider apart than any tolerance, so a vertex only ever meets its equal there.
int64_t Grid_coordinate(double quotient) {
  double cell = std::floor(quotient);
  if (std::fabs(cell) < 4.6e18) return int64_t(cell);
  uint64_t bits;
  std::memcpy(&bits, &cell, sizeof bits);
  return int64_t(bits | (uint64_t(1) << 62));
}

// A vertex with a NaN or infinite coordinate is coincident with no vertex (its differences are NaN or
// infinite), so the weld grid neither searches for it nor keeps it.
bool Can_weld(const mesh_vertex_type* vertex) {
  const vector_type& p = vertex->position;
  return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

[[noreturn]] void Report_bad_index(const char* message, int line) {
  OVError(kErrApplication, 0, __FILE__, line, "%s", message);
  std::abort();  // OVError does not return for this type
}

// The topology's vertex for each mesh vertex (slot k for vertex k; slot 0 unused).
scratch_records<vertex_type*> Make_mesh_vertices(const mesh_type* mesh, bool weld) {
  scratch_records<vertex_type*> slots(
      Allocate_records<vertex_type*>(size_t(mesh->vertex_count) + 1, __FILE__, __LINE__));
  Weld_grid grid(weld ? mesh->vertex_count : 0);
  int32_t k = 0;
  for (mesh_vertex_type* vertex = mesh->vertices; vertex && k < mesh->vertex_count; vertex = vertex->next) {
    CheckEvents();
    hash_table_element_type found = {};
    if (!weld || !grid.Find(vertex, &found)) {
      found.point = Make_point_topology();
      if (weld) grid.Keep(vertex, found.point);
    }
    slots[++k] = Make_vertex_topology(found.point);
  }
  return slots;
}

// The first edge made between each pair of points, in either order: what a search of the edges made, in
// the order of creation, would find, without going through them all for every new edge.
class First_edges {
 public:
  edge_type* Find(const vertex_type* a, const vertex_type* b) const {
    auto found = edges_.find(Key(a, b));
    return found == edges_.end() ? nullptr : found->second;
  }
  void Note(edge_type* edge) {
    if (edge) edges_.emplace(Key(edge->first_vertex, edge->second_vertex), edge);
  }

 private:
  using key_type = std::pair<const point_type*, const point_type*>;
  struct Hash {
    size_t operator()(const key_type& key) const {
      return std::hash<const void*>()(key.first) * 31u ^ std::hash<const void*>()(key.second);
    }
  };
  static key_type Key(const vertex_type* a, const vertex_type* b) {
    const point_type* p = a->point;
    const point_type* q = b->point;
    return std::less<const point_type*>()(p, q) ? key_type{p, q} : key_type{q, p};
  }
  std::unordered_map<key_type, edge_type*, Hash> edges_;
};

edge_type* Make_checked_edge(const mesh_edge_type* edge, const mesh_type* mesh, vertex_type* const* vertices,
                             edge_kind_type kind, First_edges* first_edges) {
  if (edge->first < 1 || edge->first > mesh->vertex_count || edge->second < 1) return nullptr;
  if (edge->second > mesh->vertex_count) Report_bad_index("mesh references nonexistent vertex.", __LINE__);
  vertex_type* a = vertices[edge->first];
  vertex_type* b = vertices[edge->second];
  edge_type* earlier = first_edges ? first_edges->Find(a, b) : nullptr;
  if (earlier) return Make_edge_topology(a, b, duplicate_edge, earlier);
  edge_type* made = Make_edge_topology(a, b, kind, nullptr);
  if (first_edges) first_edges->Note(made);
  return made;
}

// Trusted indices; one that is out of range still names nothing rather than memory outside the slots.
edge_type* Make_trusted_edge(const mesh_edge_type* edge, const mesh_type* mesh, vertex_type* const* vertices,
                             edge_kind_type kind) {
  auto in_range = [mesh](int32_t index) { return index >= 1 && index <= mesh->vertex_count; };
  if (!in_range(edge->first) || !in_range(edge->second)) return nullptr;
  return Make_edge_topology(vertices[edge->first], vertices[edge->second], kind, nullptr);
}

scratch_records<edge_type*> Make_mesh_edges(const mesh_type* mesh, vertex_type* const* vertices,
                                            edge_kind_type kind, bool check, bool weld) {
  scratch_records<edge_type*> slots(
      Allocate_records<edge_type*>(size_t(mesh->edge_count) + 1, __FILE__, __LINE__));
  First_edges first_edges;
  int32_t k = 0;
  for (const mesh_edge_type* edge = mesh->edges; edge && k < mesh->edge_count; edge = edge->next) {
    CheckEvents();
    slots[++k] = check ? Make_checked_edge(edge, mesh, vertices, kind, weld ? &first_edges : nullptr)
                       : Make_trusted_edge(edge, mesh, vertices, kind);
  }
  return slots;
}

void Make_mesh_faces(const mesh_type* mesh, edge_type* const* edges, bool check) {
  for (const mesh_face_type* face = mesh->faces; face; face = face->next) {
    CheckEvents();
    Make_face_topology();
    for (const mesh_edge_index_type* index = face->first_index; index; index = index->next) {
      int64_t m = std::abs(int64_t(index->index));
      if (m < 1) continue;
      if (m > mesh->edge_count) {
        if (check) Report_bad_index("mesh references nonexistent edge.", __LINE__);
        continue;
      }
      Make_directed_edge(edges[m], index->index > 0);
    }
  }
}

}  // namespace

int64_t Weld_table_size(int64_t vertex_count) { return std::max(vertex_count * 142 / 100, vertex_count + 2); }

hash_table_element_type* New_weld_table(int64_t size) {
  return Allocate_records<hash_table_element_type>(size_t(size), __FILE__, __LINE__);
}

bool Coincident_vertices(const mesh_vertex_type* a, const mesh_vertex_type* b) {
  vector_type difference = a->position - b->position;
  return mendingTolerance * mendingTolerance > Dot_product(difference, difference);
}

bool SimpleHash(mesh_vertex_type** vertex, const hash_table_element_type* table, int64_t size, float x, float y,
                float z, point_type** point) {
  return Take_match(Probe_cell(*vertex, table, size, x, y, z), table, vertex, point);
}

bool HashForVertex(mesh_vertex_type** vertex, hash_table_element_type* table, int64_t size, point_type** point,
                   bool insert, int64_t* free_slot) {
  vector_type position = (*vertex)->position;
  const axis_probe_type axes[3] = {Axis_probe(position.x), Axis_probe(position.y), Axis_probe(position.z)};
  if (Probe_neighbours(vertex, table, size, axes, point)) return true;
  probe_result_type own = Probe_cell(*vertex, table, size, axes[0].value[1], axes[1].value[1], axes[2].value[1]);
  if (Take_match(own, table, vertex, point)) return true;
  if (own.slot >= 0 && (insert || *point)) table[own.slot] = {*vertex, *point};
  if (free_slot) *free_slot = own.slot;
  return false;
}

Weld_grid::Weld_grid(int64_t expected) {
  // The grid runs over the shifted coordinates |c + 0.0005| that the 0.001 cells are taken from. A vertex
  // joins only a vertex closer than the tolerance, whose shifted coordinates differ by less than the
  // tolerance and two roundings (at most three tolerances), and only in a 0.001 cell next to its own, less
  // than 0.002 away; the margin covers the rounding of the cell numbers.
  reach_ = 3.03 * std::min(std::fabs(double(mendingTolerance)), 0.0007);
  cell_size_ = 2.0 * reach_;
  size_t size = 1024;
  while (int64_t(size) < 2 * expected && size < (size_t(1) << 30)) size *= 2;
  slots_.assign(size, Slot{0, -1});
  occupied_.assign(size / 16, 0);  // four bits a slot
  kept_.reserve(size_t(std::max<int64_t>(expected, 0)));
}

int64_t Weld_grid::Grid_cell(double shifted) const { return Grid_coordinate(shifted / cell_size_); }

uint64_t Weld_grid::Hash(const Key& key) {
  uint64_t h = uint64_t(key.cell[0]) * 0x9E3779B97F4A7C15u + uint64_t(key.cell[1]) * 0xC2B2AE3D27D4EB4Fu +
               uint64_t(key.cell[2]) * 0x165667B19E3779F9u;
  h = (h ^ (h >> 33)) * 0xFF51AFD7ED558CCDu;  // mixes every bit into every other
  h = (h ^ (h >> 33)) * 0xC4CEB9FE1A85EC53u;
  return h ^ (h >> 33);
}

size_t Weld_grid::Slot_of(uint64_t hash) const {
  const size_t mask = slots_.size() - 1;
  size_t slot = size_t(hash) & mask;
  while (slots_[slot].head >= 0 && slots_[slot].hash != hash) slot = (slot + 1) & mask;
  return slot;
}

bool Weld_grid::Maybe_occupied(uint64_t hash) const {
  const size_t bit = size_t(hash >> 32) & (occupied_.size() * 64 - 1);
  return (occupied_[bit / 64] >> (bit % 64)) & 1u;
}

void Weld_grid::Mark_occupied(uint64_t hash) {
  const size_t bit = size_t(hash >> 32) & (occupied_.size() * 64 - 1);
  occupied_[bit / 64] |= uint64_t(1) << (bit % 64);
}

void Weld_grid::Grow() {
  std::vector<Slot> old(slots_.size() * 2, Slot{0, -1});
  old.swap(slots_);
  occupied_.assign(slots_.size() / 16, 0);
  for (const Slot& slot : old) {
    if (slot.head < 0) continue;
    slots_[Slot_of(slot.hash)] = slot;
    Mark_occupied(slot.hash);
  }
}

bool Weld_grid::Find(const mesh_vertex_type* vertex, hash_table_element_type* found) const {
  if (!(reach_ > 0.0) || kept_.empty() || !Can_weld(vertex)) return false;
  const vector_type position = vertex->position;
  const axis_probe_type axes[3] = {Axis_probe(position.x), Axis_probe(position.y), Axis_probe(position.z)};
  int64_t cells[3][2];  // the one or two grid cells within reach along each axis
  int counts[3];
  for (int a = 0; a < 3; ++a) {
    cells[a][0] = Grid_cell(double(axes[a].value[1]) - reach_);
    cells[a][1] = Grid_cell(double(axes[a].value[1]) + reach_);
    counts[a] = cells[a][0] == cells[a][1] ? 1 : 2;
  }
  int best_rank = INT32_MAX;
  int32_t best = -1;
  for (int i = 0; i < counts[0]; ++i)
    for (int j = 0; j < counts[1]; ++j)
      for (int k = 0; k < counts[2]; ++k) {
        const uint64_t hash = Hash({{cells[0][i], cells[1][j], cells[2][k]}});
        if (!Maybe_occupied(hash)) continue;
        for (int32_t index = slots_[Slot_of(hash)].head; index >= 0; index = kept_[size_t(index)].next) {
          const Kept& kept = kept_[size_t(index)];
          if (!Coincident_vertices(kept.element.vertex, vertex)) continue;
          int rank = Probe_rank(axes, kept.cells);
          if (rank < 0 || rank > best_rank || (rank == best_rank && index > best)) continue;
          best_rank = rank;
          best = index;
        }
      }
  if (best < 0) return false;
  *found = kept_[size_t(best)].element;
  return true;
}

void Weld_grid::Keep(mesh_vertex_type* vertex, point_type* point) {
  if (!(reach_ > 0.0) || !Can_weld(vertex)) return;  // nothing is ever coincident with it
  const vector_type p = vertex->position;
  const axis_probe_type axes[3] = {Axis_probe(p.x), Axis_probe(p.y), Axis_probe(p.z)};
  const uint64_t hash =
      Hash({{Grid_cell(axes[0].value[1]), Grid_cell(axes[1].value[1]), Grid_cell(axes[2].value[1])}});
  if (2 * (used_ + 1) > slots_.size()) Grow();
  Slot& slot = slots_[Slot_of(hash)];
  if (slot.head < 0) slot.hash = hash, ++used_;
  Mark_occupied(hash);
  kept_.push_back({{vertex, point},
                   {Cell_number(axes[0].value[1]), Cell_number(axes[1].value[1]), Cell_number(axes[2].value[1])},
                   slot.head});
  slot.head = int32_t(kept_.size() - 1);
}

topology_type* Mesh_topology(mesh_type* mesh, edge_kind_type edge_kind, bool check, bool weld) {
  topology_type* topology = Make_topology();
  if (!mesh) return topology;
  Add_mesh_topology_link(mesh, topology);
  scratch_records<vertex_type*> vertices = Make_mesh_vertices(mesh, weld);
  scratch_records<edge_type*> edges = Make_mesh_edges(mesh, vertices.get(), edge_kind, check, weld);
  Make_mesh_faces(mesh, edges.get(), check);
  return topology;
}
