// The quadric builders: the cases of each shape, their cached topologies and their row orders.
#include "modeller/b_rep_quads.h"

#include "modeller/grid_b_rep.h"
#include "modeller/mesh_prims.h"

grid_type* grid_ptr = nullptr;
surface_type* unit_sphere_ptr = nullptr;
surface_type* unit_cylinder_ptr = nullptr;
surface_type* unit_cone_ptr = nullptr;
surface_type* unit_paraboloid_ptr = nullptr;

namespace {

using enum row_form_type;

// Listings: a collapsed first row; short or long rows everywhere; first and last rows short.
constexpr row_listing_type kPoleShort{pole, short_row, short_row};
constexpr row_listing_type kPoleLong{pole, long_row, long_row};
constexpr row_listing_type kPoles{pole, short_row, pole};
constexpr row_listing_type kPolesLong{pole, long_row, pole};
constexpr row_listing_type kShort{short_row, short_row, short_row};
constexpr row_listing_type kLong{long_row, long_row, long_row};
constexpr row_listing_type kShortFirst{short_row, long_row, long_row};
// The sphere sweep's north pole slot 0 shares its vertex with the seam slot, whose cell is the only face
// that starts an edge there: it takes the seam node, so that cell does not span the whole texture.
constexpr row_listing_type kShortEnds{short_row, long_row, closing_row};

// The eight sphere cases, by longitude (complete or partial) and latitude (whole, from the south pole,
// to the north pole, or between).
constexpr grid_case_type kSphereCases[2][4] = {
    {{self_similar, closed_surface, Sphere_topology, kPoles, kLong, false, false, Grid_to_face_geometry},
     {topo_similar, open_surface, Paraboloid_topology, kPoleShort, kShortFirst, false, true,
      Grid_to_reverse_face_geometry},
     {topo_similar, open_surface, Paraboloid_topology, kPoleShort, kShortFirst, true, false, Grid_to_face_geometry2},
     {topo_similar, open_surface, Hyperboloid1_topology, kShort, kLong, false, true, Grid_to_reverse_face_geometry}},
    {{topo_similar, open_surface, Sphere_sweep_topology, kPolesLong, kShortEnds, false, true,
      Grid_to_reverse_face_geometry},
     {topo_similar, open_surface, Paraboloid_sweep_topology, kPoleLong, kShortFirst, false, true,
      Grid_to_reverse_face_geometry},
     {topo_similar, open_surface, Paraboloid_sweep_topology, kPoleLong, kShortFirst, true, false,
      Grid_to_face_geometry2},
     {topo_similar, open_surface, Hyperboloid1_sweep_topology, kLong, kLong, false, true,
      Grid_to_reverse_face_geometry}},
};

// Cylinder and cone, complete and partial; the complete cylinder is the cached unit surface.
constexpr grid_case_type kCylinderCases[2] = {
    {self_similar, open_surface, Cylinder_topology, kShort, kLong, false, true, Grid_to_reverse_face_geometry},
    {topo_similar, open_surface, Cylinder_sweep_topology, kLong, kLong, false, true, Grid_to_reverse_face_geometry}};
constexpr grid_case_type kConeCases[2] = {
    {topo_similar, open_surface, Cylinder_topology, kShort, kLong, false, true, Grid_to_reverse_face_geometry},
    {topo_similar, open_surface, Cylinder_sweep_topology, kLong, kLong, false, true, Grid_to_reverse_face_geometry}};

// Shapes with an apex at row 0: the paraboloid (cached when complete) and the two-sheet hyperboloid.
constexpr grid_case_type kParaboloidCases[2] = {
    {self_similar, open_surface, Paraboloid_topology, kPoleShort, kShortFirst, false, false,
     Grid_to_reverse_face_geometry},
    {topo_similar, open_surface, Paraboloid_sweep_topology, kPoleLong, kShortFirst, false, false,
     Grid_to_reverse_face_geometry}};
constexpr grid_case_type kHyperboloid2Cases[2] = {
    {topo_similar, open_surface, Paraboloid_topology, kPoleShort, kShortFirst, false, false,
     Grid_to_reverse_face_geometry},
    {topo_similar, open_surface, Paraboloid_sweep_topology, kPoleLong, kShortFirst, false, false,
     Grid_to_reverse_face_geometry}};

constexpr grid_case_type kHyperboloid1Cases[2] = {
    {topo_similar, open_surface, Hyperboloid1_topology, kShort, kLong, false, false, Grid_to_reverse_face_geometry},
    {topo_similar, open_surface, Hyperboloid1_sweep_topology, kLong, kLong, false, false,
     Grid_to_reverse_face_geometry}};

// 0 whole, 1 from the south pole, 2 to the north pole, 3 both ends inside.
int Latitude_case(float start, float end) {
  if (Full_latitude(start, end)) return 0;
  if (start == -90.0f) return 1;
  if (end == 90.0f) return 2;
  return 3;
}

}  // namespace

void Init_b_rep_quads() {
  if (!grid_ptr) grid_ptr = New_grid();
  unit_sphere_ptr = nullptr;
  unit_cylinder_ptr = nullptr;
  unit_cone_ptr = nullptr;
  unit_paraboloid_ptr = nullptr;
}

void Free_b_rep_quads() {
  if (grid_ptr) Dispose_grid(grid_ptr);
  grid_ptr = nullptr;
}

void Free_faceted_quads() {
  Force_free_surface(&unit_sphere_ptr);
  Force_free_surface(&unit_cylinder_ptr);
  Force_free_surface(&unit_cone_ptr);
  Force_free_surface(&unit_paraboloid_ptr);
}

surface_type* Sphere_b_rep(float longitude_start, float longitude_end, float latitude_start, float latitude_end) {
  const grid_case_type& grid_case =
      kSphereCases[Sweep_index(longitude_start, longitude_end)][Latitude_case(latitude_start, latitude_end)];
  return Case_b_rep(grid_case, grid_ptr, &unit_sphere_ptr, [=](grid_type* grid) {
    Grid_sphere(grid, longitude_start, longitude_end, latitude_start, latitude_end);
  });
}

surface_type* Cylinder_b_rep(float start, float end) {
  return Case_b_rep(kCylinderCases[Sweep_index(start, end)], grid_ptr, &unit_cylinder_ptr,
                    [=](grid_type* grid) { Grid_cylinder(grid, start, end); });
}

surface_type* Cone_b_rep(float radius, float start, float end) {
  return Case_b_rep(kConeCases[Sweep_index(start, end)], grid_ptr, &unit_cone_ptr,
                    [=](grid_type* grid) { Grid_cone(grid, radius, start, end); });
}

surface_type* Paraboloid_b_rep(float start, float end) {
  return Case_b_rep(kParaboloidCases[Sweep_index(start, end)], grid_ptr, &unit_paraboloid_ptr,
                    [=](grid_type* grid) { Grid_paraboloid(grid, start, end); });
}

surface_type* Hyperboloid1_b_rep(float radius, float start, float end) {
  return Case_b_rep(kHyperboloid1Cases[Sweep_index(start, end)], grid_ptr, nullptr,
                    [=](grid_type* grid) { Grid_hyperboloid1(grid, radius, start, end); });
}

surface_type* Hyperboloid2_b_rep(float radius, float start, float end) {
  return Case_b_rep(kHyperboloid2Cases[Sweep_index(start, end)], grid_ptr, nullptr,
                    [=](grid_type* grid) { Grid_hyperboloid2(grid, radius, start, end); });
}
