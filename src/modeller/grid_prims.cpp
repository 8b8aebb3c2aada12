// The facet count, the trigonometric tables and the ten grid builders of the curved primitives.
#include "modeller/grid_prims.h"

#include <cmath>

#include "foundation/console.h"
#include "foundation/memory.h"
#include "modeller/records.h"

int32_t grid_facets = 1;
int32_t lookup_table_size = 0;
float longitude[kGridSlots];
float lattitude[kGridSlots];
float reverse_lattitude[kGridSlots];
float sine[kGridSlots];
float cosine[kGridSlots];

namespace {

constexpr float kPi = 3.1415927f;

// An angle range: a full turn read from the tables, or a partial one between two angles in radians.
struct sweep_type {
  bool full;    // read cosine[k] and sine[k]
  float start;  // radians
  float end;    // radians
};

// Applies the rule that an end below the start takes a turn off the start.
void Order_range(float* start, float end) {
  if (end < *start) *start -= 360.0f;
}

// Longitudes arrive with each end in 0..360, so a whole turn that does not begin at 0 (-180 to 180, say)
// has equal ends: those take a turn off the start too, instead of sweeping nothing.
sweep_type Longitude_sweep(float start, float end) {
  if (end == start) start -= 360.0f;
  Order_range(&start, end);
  return {start == 0.0f && end == 360.0f, start * degrees_to_radians, end * degrees_to_radians};
}

// The sphere's latitude range, shifted by a quarter turn so that row 0 of a full range is the south pole.
sweep_type Latitude_sweep(float start, float end) {
  Order_range(&start, end);
  bool full = start == -90.0f && end == 90.0f;
  return {full, (start + 90.0f) * degrees_to_radians, (end + 90.0f) * degrees_to_radians};
}

// The cosine and sine of index k of a range of `cells` cells.
void Sweep_angle(const sweep_type& sweep, int k, int cells, float* c, float* s) {
  if (sweep.full) {
    *c = cosine[k];
    *s = sine[k];
    return;
  }
  float angle = sweep.start + (sweep.end - sweep.start) * float(k) / float(cells);
  *c = std::cos(angle);
  *s = std::sin(angle);
}

// Brings the tables up to date and sets the header: 2f cells along h, `height` along v.
int Start_grid(grid_type* grid, int height, bool h_wraparound, bool v_wraparound) {
  Make_trig_tables();
  grid->width = 2 * grid_facets;
  grid->height = height;
  grid->h_wraparound = h_wraparound;
  grid->v_wraparound = v_wraparound;
  return grid->width;
}

// One sampled node.
struct node_type {
  vector_type point;      // position
  vector_type normal;     // normal, as the builder's formula gives it
  float u, v;             // texture coordinate
  vector_type u_tangent;  // along increasing u
  vector_type v_tangent;  // along increasing v
};

void Set_node(grid_type* grid, int i, int j, const node_type& node) {
  grid->points[i][j] = node.point;
  grid->normals[i][j] = node.normal;
  grid->textures[i][j] = {node.u, node.v, 1.0f};
  grid->u_tangents[i][j] = node.u_tangent;
  grid->v_tangents[i][j] = node.v_tangent;
}

// The tangent of a circle of longitude at angle (c, s).
vector_type Around(float c, float s) { return {-s, c, 0.0f}; }

// Fills a surface of revolution about z over a longitude range: node(c, s, i, j) gives each node from
// the cosine and sine of its longitude.
template <class Node>
void Fill_revolved(grid_type* grid, float start, float end, int height, Node node) {
  sweep_type sweep = Longitude_sweep(start, end);
  int width = Start_grid(grid, height, sweep.full, false);
  for (int i = 0; i <= width; ++i) {
    float c, s;
    Sweep_angle(sweep, i, width, &c, &s);
    for (int j = 0; j <= height; ++j) Set_node(grid, i, j, node(c, s, i, j));
  }
}

// Fills a flat annulus between two radii at z = 0 (a disk when the inner radius is 0).
void Fill_flat_annulus(grid_type* grid, float inner_radius, float start, float end) {
  Fill_revolved(grid, start, end, 1, [inner_radius](float c, float s, int i, int j) {
    float radius = j == 0 ? inner_radius : 1.0f;
    return node_type{{radius * c, radius * s, 0.0f}, z_vector, longitude[i], float(1 - j), Around(c, s), {-c, -s, 0.0f}};
  });
}

void Print_nodes(const grid_type* grid, const char* label, vector_type (*nodes)[kGridSlots]) {
  for (int i = 0; i <= grid->width; ++i)
    for (int j = 0; j <= grid->height; ++j) {
      OVPrintf("%s[%d, %d = ", label, i, j);
      OVPrintf("%3.3f, %3.3f, %3.3f\n", nodes[i][j].x, nodes[i][j].y, nodes[i][j].z);
    }
}

}  // namespace

bool Full_turn(float start, float end) { return Longitude_sweep(start, end).full; }

bool Full_latitude(float start, float end) { return Latitude_sweep(start, end).full; }

void Init_grid_prims() {
  lookup_table_size = 0;
  grid_facets = 1;
}

void Set_facets(int count) {
  grid_facets = count < 1 ? 1 : count > kMaxFacets ? kMaxFacets : count;
  Make_trig_tables();
}

int Get_facets() { return grid_facets; }

void Make_trig_tables() {
  int n = grid_facets;
  if (lookup_table_size == n) return;
  for (int i = 0; i <= 2 * n; ++i) {
    longitude[i] = float(i) / float(2 * n);
    lattitude[i] = float(i) / float(n);
    reverse_lattitude[i] = 1.0f - float(i) / float(n);
    sine[i] = std::sin(float(i) * kPi / float(n));
    cosine[i] = std::cos(float(i) * kPi / float(n));
  }
  lookup_table_size = n;
}

grid_type* New_grid() {
  auto* grid = Allocate_records<grid_type>(1, __FILE__, __LINE__);
  grid->points = Allocate_records<vector_type[kGridSlots]>(kGridSlots, __FILE__, __LINE__);
  grid->normals = Allocate_records<vector_type[kGridSlots]>(kGridSlots, __FILE__, __LINE__);
  grid->textures = Allocate_records<vector_type[kGridSlots]>(kGridSlots, __FILE__, __LINE__);
  grid->u_tangents = Allocate_records<vector_type[kGridSlots]>(kGridSlots, __FILE__, __LINE__);
  grid->v_tangents = Allocate_records<vector_type[kGridSlots]>(kGridSlots, __FILE__, __LINE__);
  return grid;
}

void Dispose_grid(grid_type* grid) {
  OVFree(grid->points);
  OVFree(grid->normals);
  OVFree(grid->textures);
  OVFree(grid->u_tangents);
  OVFree(grid->v_tangents);
  OVFree(grid);
}

void Write_grid(const grid_type* grid) {
  OVPrintf("grid width = %12d\n", grid->width);
  OVPrintf("grid height = %12d\n", grid->height);
  OVPrintf("grid h wraparound = %s\n", grid->h_wraparound ? " TRUE" : "FALSE");
  OVPrintf("grid v wraparound = %s\n", grid->v_wraparound ? " TRUE" : "FALSE");
  Print_nodes(grid, "grid point", grid->points);
  Print_nodes(grid, "grid normal", grid->normals);
}

void Grid_plane(grid_type* grid) {
  int width = Start_grid(grid, 2 * grid_facets, false, false);
  for (int i = 0; i <= width; ++i)
    for (int j = 0; j <= width; ++j)
      Set_node(grid, i, j,
               {{2.0f * longitude[i] - 1.0f, 2.0f * longitude[j] - 1.0f, 0.0f}, z_vector, longitude[i],
                longitude[j], x_vector, y_vector});
}

void Grid_disk(grid_type* grid, float start, float end) { Fill_flat_annulus(grid, 0.0f, start, end); }

void Grid_ring(grid_type* grid, float inner_radius, float start, float end) {
  Fill_flat_annulus(grid, inner_radius, start, end);
}

// The torus's tube is an ellipse of half-width r and half-height 1 about a centre circle of radius 1 - r.
// Its v tangent is the derivative along the tube divided by r; a tube of radius 0 takes the derivative.
void Grid_torus(grid_type* grid, float radius, float u_start, float u_end, float v_start, float v_end) {
  sweep_type u_sweep = Longitude_sweep(u_start, u_end);
  sweep_type v_sweep = Longitude_sweep(v_start, v_end);
  int width = Start_grid(grid, 2 * grid_facets, u_sweep.full, v_sweep.full);
  for (int i = 0; i <= width; ++i) {
    float cp, sp;
    Sweep_angle(u_sweep, i, width, &cp, &sp);
    for (int j = 0; j <= width; ++j) {
      float cq, sq;
      Sweep_angle(v_sweep, j, width, &cq, &sq);
      float ring = (1.0f - radius) + radius * cq;
      vector_type v_tangent = radius != 0.0f ? vector_type{-cp * sq, -sp * sq, cq / radius}
                                             : vector_type{0.0f, 0.0f, cq};
      Set_node(grid, i, j,
               {{ring * cp, ring * sp, sq}, {radius * cq * cp, radius * cq * sp, radius * radius * sq},
                longitude[i], longitude[j], Around(cp, sp), v_tangent});
    }
  }
}

void Grid_sphere(grid_type* grid, float longitude_start, float longitude_end, float latitude_start,
                 float latitude_end) {
  sweep_type u_sweep = Longitude_sweep(longitude_start, longitude_end);
  sweep_type v_sweep = Latitude_sweep(latitude_start, latitude_end);
  int width = Start_grid(grid, grid_facets, u_sweep.full, v_sweep.full);
  for (int i = 0; i <= width; ++i) {
    float cp, sp;
    Sweep_angle(u_sweep, i, width, &cp, &sp);
    for (int j = 0; j <= grid_facets; ++j) {
      float ct, st;
      Sweep_angle(v_sweep, j, grid_facets, &ct, &st);
      vector_type point{cp * st, sp * st, -ct};
      Set_node(grid, i, j,
               {point, point, longitude[i], lattitude[j], Around(cp, sp), {cp * ct, sp * ct, st}});
    }
  }
}

// The cylinder is the cone whose radius at z = 1 is 1: both evaluate the same formulas.
void Grid_cylinder(grid_type* grid, float start, float end) { Grid_cone(grid, 1.0f, start, end); }

void Grid_cone(grid_type* grid, float radius, float start, float end) {
  float k = 1.0f - radius;
  Fill_revolved(grid, start, end, 1, [k](float c, float s, int i, int j) {
    float ring = 1.0f - k * float(j);
    return node_type{{ring * c, ring * s, float(2 * j - 1)}, {c, s, k / 2.0f}, longitude[i], float(j), Around(c, s),
                     {-(k / 2.0f) * c, -(k / 2.0f) * s, 1.0f}};
  });
}

void Grid_paraboloid(grid_type* grid, float start, float end) {
  Fill_revolved(grid, start, end, grid_facets, [](float c, float s, int i, int j) {
    float w = lattitude[j];
    return node_type{{w * c, w * s, 1.0f - 2.0f * w * w}, {w * c, w * s, 0.25f}, longitude[i], reverse_lattitude[j],
                     Around(c, s), {-0.25f * c, -0.25f * s, w}};
  });
}

// The waist radius g grows from r at z = 1 to 1 at z = -1. The normal's z is n = w (1 - r r) / 2 and the
// v tangent (-n c, -n s, g) is the derivative towards z = 1. At r = 0 (a cone) both are divided by w, so
// that the apex row keeps a direction (a radius whose square underflows counts as 0).
void Grid_hyperboloid1(grid_type* grid, float radius, float start, float end) {
  float rr = radius * radius;
  Fill_revolved(grid, start, end, grid_facets, [rr](float c, float s, int i, int j) {
    float w = lattitude[j];
    float z = 1.0f - 2.0f * w;
    float g = std::sqrt(w * w * (1.0f - rr) + rr);
    float n = (rr - 1.0f) * (z - 1.0f) / 4.0f;
    bool cone = rr == 0.0f;
    return node_type{{g * c, g * s, z},
                     cone ? vector_type{c, s, 0.5f} : vector_type{g * c, g * s, n},
                     longitude[i],
                     reverse_lattitude[j],
                     Around(c, s),
                     cone ? vector_type{-0.5f * c, -0.5f * s, 1.0f} : vector_type{-n * c, -n * s, g}};
  });
}

// z = 1 - 2 (S - r) with S = sqrt(r r + (2r + 1) w w); the normal's z is n = S / (4r + 2), which makes the
// normal perpendicular to the derivative along w. At r = 0 (a cone) the apex's normal and v tangent vanish;
// it takes their limits as r falls to 0, the axis and the direction away from it.
void Grid_hyperboloid2(grid_type* grid, float radius, float start, float end) {
  Fill_revolved(grid, start, end, grid_facets, [radius](float c, float s, int i, int j) {
    float w = lattitude[j];
    float z = 1.0f - 2.0f * (std::sqrt(radius * radius + (2.0f * radius + 1.0f) * w * w) - radius);
    float n = ((1.0f - z) / 2.0f + radius) / (4.0f * radius + 2.0f);
    if (n * n == 0.0f)  // no length left to normalise
      return node_type{{0.0f, 0.0f, z}, z_vector, longitude[i], reverse_lattitude[j], Around(c, s), {-c, -s, 0.0f}};
    return node_type{{w * c, w * s, z}, {w * c, w * s, n}, longitude[i], reverse_lattitude[j], Around(c, s),
                     {-n * c, -n * s, w}};
  });
}
