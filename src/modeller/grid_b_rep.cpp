// Copying grid nodes into the geometry of a surface on a cached topology, and the face-normal functions.
#include "modeller/grid_b_rep.h"

#include "foundation/errors.h"
#include "modeller/make_b_rep.h"

namespace {

// The number of nodes a row form lists, 2f cells being `width`.
int Row_nodes(row_form_type form, int width) {
  switch (form) {
    case row_form_type::pole:
      return 1;
    case row_form_type::short_row:
    case row_form_type::closing_row:
      return width;
    case row_form_type::long_row:
      return width + 1;
    case row_form_type::omitted:
      // A count of zero makes List_nodes skip the row entirely.
      return 0;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
  return 0;
}

// Calls visit(i, j) for every node listed, rows in listing order.
template <class Visit>
void List_nodes(const grid_type* grid, const row_listing_type& listing, bool top_down, Visit visit) {
  int rows = grid->height;
  // The bound is inclusive because height cells have height + 1 rows of nodes.
  for (int k = 0; k <= rows; ++k) {
    int j = top_down ? rows - k : k;
    // The first and last forms follow listing order, not j: with height 3 and top_down, the first
    // form applies to j = 3.
    row_form_type form = k == 0 ? listing.first : k == rows ? listing.last : listing.inner;
    int count = Row_nodes(form, grid->width);
    // A closing row takes column width in place of column 0, so width 4 lists 4, 1, 2, 3, where a
    // short row lists 0, 1, 2, 3.
    for (int i = 0; i < count; ++i) visit(i == 0 && form == row_form_type::closing_row ? grid->width : i, j);
  }
}

void Append_face_normal(vector_type d1, vector_type d2) { Make_face_geometry(Binormal_to_normal({d1, d2})); }

// The two diagonals use all four corners, so a cell with one side collapsed to a point still has
// two distinct directions.
vector_type Forward_diagonal(const grid_type* grid, int i, int j) {
  return grid->points[i + 1][j + 1] - grid->points[i][j];
}

vector_type Cross_diagonal(const grid_type* grid, int i, int j) {
  return grid->points[i][j + 1] - grid->points[i + 1][j];
}

}  // namespace

surface_type* Grid_case_b_rep(const grid_case_type& grid_case, const grid_type* grid) {
  surface_type* surface = New_surface(grid_case.kind, grid_case.closure, smooth_shading);
  surface->topology = grid_case.topology();
  surface->geometry = Make_geometry();
  // Points and vertices have separate listings, so their counts may differ: at width 4 a short row
  // gives 4 points and a long row 5 vertices.
  List_nodes(grid, grid_case.points, grid_case.top_down,
             [grid](int i, int j) { Make_point_geometry(grid->points[i][j]); });
  // The sign affects vertex normals only; the faces function is not given it and must itself match
  // the orientation and row order.
  float sign = grid_case.negated ? -1.0f : 1.0f;
  List_nodes(grid, grid_case.vertices, grid_case.top_down, [grid, sign](int i, int j) {
    Make_vertex_geometry(grid->normals[i][j] * sign, grid->textures[i][j], grid->u_tangents[i][j],
                         grid->v_tangents[i][j]);
  });
  grid_case.faces(grid);
  Set_geometry_valid(surface->geometry);
  return surface;
}

void Grid_to_face_geometry(const grid_type* grid) {
  for (int j = 0; j < grid->height; ++j)
    for (int i = 0; i < grid->width; ++i) Append_face_normal(Forward_diagonal(grid, i, j), Cross_diagonal(grid, i, j));
}

void Grid_to_reverse_face_geometry(const grid_type* grid) {
  // Only one diagonal is negated, which reverses the sense of the pair; negating both would
  // restore it.
  for (int j = 0; j < grid->height; ++j)
    for (int i = 0; i < grid->width; ++i) Append_face_normal(-Forward_diagonal(grid, i, j), Cross_diagonal(grid, i, j));
}

void Grid_to_face_geometry2(const grid_type* grid) {
  // Only the rows run backwards, columns still ascend, so the normals come in the order of a
  // top-down listing.
  for (int j = grid->height - 1; j >= 0; --j)
    for (int i = 0; i < grid->width; ++i) Append_face_normal(Forward_diagonal(grid, i, j), Cross_diagonal(grid, i, j));
}

void Set_geometry_valid(geometry_type* geometry) {
  geometry->face_normals_valid = true;
  geometry->vertex_normals_valid = true;
  geometry->tangents_valid = true;
}
