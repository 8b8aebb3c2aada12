// The table of primitives the probe can build, each calling its modeller builder.
#include "primitives.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "modeller/b_rep_prims.h"
#include "modeller/b_rep_quads.h"
#include "list_shapes.h"

namespace {

// Maps a kind's name to a builder that takes a plain array of floats. The caller looks a kind up
// by name, copies its defaults, overwrites those the user gave and passes the array to build,
// whose lambda unpacks it into the builder's own arguments. Whole counts go through Count, which
// cuts 2.9 to 2 and turns NaN into -1, while flags are set by any nonzero number.
vector_type Vector_at(const float* p) { return {p[0], p[1], p[2]}; }

// A count given as a number: its whole part, or -1 (which every kind refuses) for a number no int holds.
int Count(float value) { return value > -1e9f && value < 1e9f ? int(value) : -1; }

// A row holds the name, the parameter count, the defaults, the parameter names and the builder.
// The count must match both the names and the highest index the lambda reads, and may not pass
// kMaxProbeParameters. Defaults left out are zero. The lambdas capture nothing, which lets them
// convert to the plain function pointer in build. In shaded_triangle, p, p + 3 and p + 6 start the
// three normals, so its nine numbers must stay in x, y, z order.
const probe_primitive kPrimitives[] = {
    {"sphere", 4, {0, 360, -90, 90}, "longitude_start longitude_end latitude_start latitude_end",
     [](const float* p) { return Sphere_b_rep(p[0], p[1], p[2], p[3]); }},
    {"cylinder", 2, {0, 360}, "start end", [](const float* p) { return Cylinder_b_rep(p[0], p[1]); }},
    {"cone", 3, {0.5f, 0, 360}, "radius start end", [](const float* p) { return Cone_b_rep(p[0], p[1], p[2]); }},
    {"paraboloid", 2, {0, 360}, "start end", [](const float* p) { return Paraboloid_b_rep(p[0], p[1]); }},
    {"hyperboloid1", 3, {0.5f, 0, 360}, "radius start end",
     [](const float* p) { return Hyperboloid1_b_rep(p[0], p[1], p[2]); }},
    {"hyperboloid2", 3, {0.5f, 0, 360}, "radius start end",
     [](const float* p) { return Hyperboloid2_b_rep(p[0], p[1], p[2]); }},
    {"plane", 0, {}, "", [](const float*) { return Plane_b_rep(); }},
    {"disk", 2, {0, 360}, "start end", [](const float* p) { return Disk_b_rep(p[0], p[1]); }},
    {"ring", 3, {0.5f, 0, 360}, "inner_radius start end", [](const float* p) { return Ring_b_rep(p[0], p[1], p[2]); }},
    {"torus", 5, {0.25f, 0, 360, 0, 360}, "radius u_start u_end v_start v_end",
     [](const float* p) { return Torus_b_rep(p[0], p[1], p[2], p[3], p[4]); }},
    {"triangle", 0, {}, "", [](const float*) { return Triangle_b_rep(); }},
    {"parallelogram", 0, {}, "", [](const float*) { return Parallelogram_b_rep(); }},
    {"shaded_triangle", 9, {0, 0, 1, 0, 0, 1, 0, 0, 1}, "n1x n1y n1z n2x n2y n2z n3x n3y n3z",
     [](const float* p) { return Shaded_triangle_b_rep(Vector_at(p), Vector_at(p + 3), Vector_at(p + 6)); }},
    {"block", 0, {}, "", [](const float*) { return Block_b_rep(); }},
    {"polygon", 2, {5, 0}, "corners hole", [](const float* p) { return Probe_polygon_b_rep(Count(p[0]), p[1] != 0); }},
    {"mesh", 2, {1, 1}, "weld smooth", [](const float* p) { return Probe_cube_mesh_b_rep(p[0] != 0, p[1] != 0); }},
    {"volume", 3, {8, 0, 1}, "samples capping smoothing",
     [](const float* p) { return Probe_ball_volume_b_rep(Count(p[0]), p[1] != 0, p[2] != 0); }},
    {"blob", 2, {2, 0.25f}, "metaballs threshold", [](const float* p) { return Probe_blob_b_rep(Count(p[0]), p[1]); }},
};

}  // namespace

// The match is exact, case included. The result points into the static table, so it stays valid
// for the whole run and must not be freed.
const probe_primitive* Find_probe_primitive(const char* name) {
  for (const probe_primitive& primitive : kPrimitives)
    if (std::strcmp(primitive.name, name) == 0) return &primitive;
  return nullptr;
}

// Lists the kinds in table order; a kind without parameters shows just its name.
void Print_probe_primitives() {
  for (const probe_primitive& primitive : kPrimitives)
    std::fprintf(stderr, "  %s %s\n", primitive.name, primitive.parameters);
}
