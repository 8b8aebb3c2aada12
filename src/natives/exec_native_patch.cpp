// The bicubic patch native. The patch P(s, t) = Σ_r Σ_c h_r(t) h_c(s) G[r][c], h the Hermite basis in the
// order point 0, point 1, tangent 0, tangent 1; the normal of a sample is ∂P/∂t × ∂P/∂s, not normalised.
#include "natives/exec_native_patch.h"

#include <string>
#include <vector>

#include "foundation/budgets.h"
#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/runtime_error.h"
#include "modeller/polymeshes.h"
#include "natives/exec_native_meshes.h"
#include "natives/native_arrays.h"

namespace {

constexpr int32_t kDefaultSteps = 8;

// The geometry array: G[r][c] is element 4r + c.
struct patch_geometry_type {
  vector_type g[4][4];
};

patch_geometry_type Read_geometry(int32_t h) {
  patch_geometry_type geometry;
  for (int i = 0; i < 16; i++) geometry.g[i / 4][i % 4] = Vector_element(h, i);
  return geometry;
}

// The grids of one patch: rows of nu + 1 samples, nw + 1 rows.
struct patch_grids_type {
  int32_t nu, nw;
  std::vector<vector_type> vertices, t_tangents, s_tangents;
};

// Row cubic r at s: the Hermite cubic along the second index.
vector_type Row_value(const patch_geometry_type& geo, int r, float s) {
  const vector_type* g = geo.g[r];
  return vpolynomial_get_value(get_hermite_vcubic(g[0], g[2], g[1], g[3]), s);
}

// Column cubic c at t: the Hermite cubic along the first index.
vector_type Column_value(const patch_geometry_type& geo, int c, float t) {
  return vpolynomial_get_value(get_hermite_vcubic(geo.g[0][c], geo.g[2][c], geo.g[1][c], geo.g[3][c]), t);
}

// The cubic in t of the row of constant s, and the cubic in s of the column of constant t.
vcubic_type Cubic_at_s(const patch_geometry_type& geo, float s) {
  return get_hermite_vcubic(Row_value(geo, 0, s), Row_value(geo, 2, s), Row_value(geo, 1, s), Row_value(geo, 3, s));
}
vcubic_type Cubic_at_t(const patch_geometry_type& geo, float t) {
  return get_hermite_vcubic(Column_value(geo, 0, t), Column_value(geo, 2, t), Column_value(geo, 1, t),
                            Column_value(geo, 3, t));
}

void Sample_patch(const patch_geometry_type& geo, patch_grids_type* grids) {
  int32_t nu = grids->nu, nw = grids->nw;
  size_t samples = size_t(nu + 1) * size_t(nw + 1);
  grids->vertices.resize(samples);
  grids->t_tangents.resize(samples);
  grids->s_tangents.resize(samples);
  for (int32_t a = 0; a <= nw; a++) {
    vcubic_type q = Cubic_at_s(geo, float(a) / float(nw));
    size_t row = size_t(a) * size_t(nu + 1);
    vpolynomial_get_values(q, nu, &grids->vertices[row], 1);
    vpolynomial_get_values(vpolynomial_get_derivative(q), nu, &grids->t_tangents[row], 1);
  }
  for (int32_t b = 0; b <= nu; b++) {
    vcubic_type k = vpolynomial_get_derivative(Cubic_at_t(geo, float(b) / float(nu)));
    vpolynomial_get_values(k, nw, &grids->s_tangents[size_t(b)], nu + 1);
  }
}

// The texture point of entry (a, b): x across the row, y down the rows, z the start's.
vector_type Texture_point(vector_type start, vector_type end, const patch_grids_type& grids, int32_t a, int32_t b) {
  return {start.x + (float(b) / float(grids.nu)) * (end.x - start.x),
          start.y + (float(a) / float(grids.nw)) * (end.y - start.y), start.z};
}

// The quads: edges along the rows, then across them column by column, and one face per cell.
void Connect_grid(mesh_type* mesh, int32_t nu, int32_t nw) {
  for (int32_t l = 1; l <= nw + 1; l++) {
    for (int32_t i = 1; i <= nu; i++) {
      int32_t v = (l - 1) * (nu + 1) + i;
      Add_mesh_edge(mesh, v, v + 1);
    }
  }
  for (int32_t i = 1; i <= nu + 1; i++) {
    for (int32_t j = 1; j <= nw; j++) Add_mesh_edge(mesh, i + (j - 1) * (nu + 1), i + j * (nu + 1));
  }
  int32_t row_edges = nu * (nw + 1);
  for (int32_t m = 1; m <= nw; m++) {
    for (int32_t i = 1; i <= nu; i++) {
      Add_mesh_face(mesh, true);
      Add_mesh_edge_index(mesh, i + (m - 1) * nu);
      Add_mesh_edge_index(mesh, row_edges + i * nw + m);
      Add_mesh_edge_index(mesh, -(m * nu + i));
      Add_mesh_edge_index(mesh, -(row_edges + (i - 1) * nw + m));
    }
  }
}

int32_t Step_count(int32_t count) { return count == 0 ? kDefaultSteps : count; }

void Check_step_counts(int32_t nu, int32_t nw) {
  if (nu < 0 || nw < 0) Runtime_error("Bicubic patch step counts must not be negative.");
  const int64_t most = Max_patch_samples();
  if ((int64_t(nu) + 1) * (int64_t(nw) + 1) <= most) return;
  std::string message = "Bicubic patch step counts are too large: (u + 1) x (w + 1) may not pass " +
                        std::to_string(most) + ", what the memory budget allows (setting " + kMemoryFloorSetting +
                        ").";
  Runtime_error(message.c_str());
}

}  // namespace

int64_t Max_patch_samples() { return int64_t(Memory_budget(0) / kPatchSampleBytes); }

vcubic_type get_hermite_vcubic(vector_type p0, vector_type t0, vector_type p1, vector_type t1) {
  return {{p0, t0, 3.0f * (p1 - p0) - 2.0f * t0 - t1, 2.0f * (p0 - p1) + t0 + t1}};
}

vector_type vpolynomial_get_value(const vcubic_type& cubic, float x) {
  vector_type sum = cubic.c[0];
  float power = 1.0f;
  for (int k = 1; k < 4; k++) {
    power *= x;
    sum += cubic.c[k] * power;
  }
  return sum;
}

vcubic_type vpolynomial_get_derivative(const vcubic_type& cubic) {
  return {{cubic.c[1], 2.0f * cubic.c[2], 3.0f * cubic.c[3], vector_type{}}};
}

void vpolynomial_get_values(const vcubic_type& cubic, int32_t n, vector_type* out, int64_t stride) {
  for (int32_t i = 0; i <= n && n > 0; i++) out[i * stride] = vpolynomial_get_value(cubic, float(i) / float(n));
}

void Exec_bicubic_patch() {
  long c = 1;
  int32_t nu = Step_count(Get_integer_param(&c)), nw = Step_count(Get_integer_param(&c));
  int32_t geometry = Get_handle_param(&c);
  bool smooth = Get_boolean_param(&c), closed = Get_boolean_param(&c), mapping = Get_boolean_param(&c);
  vector_type start = Get_vector_param(&c), end = Get_vector_param(&c);
  Check_step_counts(nu, nw);
  patch_grids_type grids{nu, nw, {}, {}, {}};
  Sample_patch(Read_geometry(geometry), &grids);
  mesh_owner_type owner;
  for (int32_t a = 0; a <= nw; a++) {
    for (int32_t b = 0; b <= nu; b++) {
      size_t e = size_t(a) * size_t(nu + 1) + size_t(b);
      vector_type position = grids.vertices[e];
      vector_type normal = Cross_product(grids.t_tangents[e], grids.s_tangents[e]);
      vector_type texture = mapping ? Texture_point(start, end, grids, a, b) : position;
      Add_mesh_vertex(owner.mesh, position, normal, texture, vector_type{});
    }
  }
  Connect_grid(owner.mesh, nu, nw);
  Hand_mesh_to_scene(&owner, smooth, false, closed);
}
