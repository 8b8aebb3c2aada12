// The records of a generated picture scene: a camera, lights and a tree of groups that hold primitives and
// clipping planes, each group with its own transformation. The scene text writer turns one into program text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/transform.h"

namespace picture_diff {

// The primitive kinds the shape natives make. The order is that of the shape table (scene_shapes.cpp).
enum shape_kind_type : int {
  sphere_shape,           // centre, radius, longitude and latitude sweeps
  cylinder_shape,         // two ends, radius, longitude sweep
  cone_shape,             // two ends, two radii, longitude sweep
  paraboloid_shape,       // top, base, radius, longitude sweep
  hyperboloid1_shape,     // two ends, two radii, longitude sweep
  hyperboloid2_shape,     // two ends, radius, shape value, longitude sweep
  torus_shape,            // centre, normal, inner and outer radii, longitude and tube sweeps
  ring_shape,             // centre, normal, inner and outer radii, longitude sweep
  disk_shape,             // centre, normal, radius, longitude sweep
  plane_shape,            // origin, normal
  triangle_shape,         // three vertices
  shaded_triangle_shape,  // three vertices and their normals
  parallelogram_shape,    // corner and two edges
  block_shape,            // corner and three edges
  polygon_shape,          // an outer contour and holes (each contour closed by repeating its first vertex)
  shaded_polygon_shape,   // one contour with a normal at each vertex
  mesh_shape,             // vertices, edges and faces of a closed or open polyhedron
  blob_shape,             // metaball centres, radii, strengths and a threshold
  volume_shape,           // a box of density samples and a threshold
  nurbs_shape,            // a NURBS surface: orders, knots, control points and weights
  patch_shape,            // a bicubic patch of 16 control points
  shape_kinds             // the number of kinds
};

// The light kinds, each made by its native.
enum light_kind_type : int {
  distant_light,  // a direction: lights the whole scene from one side
  point_light,    // placed by its group's transformation, shines every way
  spot_light,     // placed by its group's transformation, a cone around its direction
  light_kinds     // the number of kinds
};

// The picture's render modes, in the applet's numbering less 1.
enum render_mode_type : int { pointplot_mode, wireframe_mode, hidden_line_mode, shaded_mode, shaded_line_mode,
                              render_modes };

// The shading kinds, in the applet's numbering less 1.
enum shading_type : int { face_shading, vertex_shading, pixel_shading, shadings };

// Where the generator put the camera.
enum camera_kind_type : int {
  outside_camera,  // some way off, looking at the objects
  grazing_camera,  // just above a large flat object, looking along it
  inside_camera,   // inside a closed object
  near_camera,     // close to the objects, some of them partly behind the eye
  far_camera,      // far off with a narrow field of view
  camera_kinds     // the number of kinds
};

// What a seed's scene was made to show.
enum scene_kind_type : int {
  mixed_scene,        // primitives of every kind in nested groups
  color_scene,        // shapes, lights and shading whose colours the renderers' rules make alike
  flat_group_scene,   // groups of flat primitives in one axis plane of their group, small and large on the screen
  shared_edge_scene,  // separate flat primitives sharing edges and corners that lie on the rays of pixel centres
  far_scene,          // objects thousands of their sizes away, seen through a narrow view
  near_far_scene,     // a small object near the eye before a far wall
  scene_kinds         // the number of kinds
};

// One parameter value of a native call.
struct argument_type {
  enum kind_type : int {
    vector,          // numbers holds x, y, z
    scalar,          // numbers holds the value
    boolean,         // numbers holds 0 or 1
    integer,         // numbers holds the value
    vector_array,    // numbers holds x, y, z per element; dims the array's extents
    scalar_array,    // numbers holds one value per element; dims the extents
    integer_array,   // numbers holds one value per element; dims the extents
    nil_array        // an absent optional array
  };
  kind_type kind = scalar;
  std::vector<double> numbers;
  std::vector<int> dims;  // extents of an array, outermost first
};

// A surface description; every term is a colour.
struct material_type {
  double diffuse[3] = {1, 1, 1};
  double specular[3] = {0, 0, 0};
  double specular_exponent = 0;
  double ambient[3] = {1, 1, 1};
  double emissive[3] = {0, 0, 0};
  double reflection[3] = {0, 0, 0};
  double refraction[3] = {0, 0, 0};
  double color[3] = {1, 1, 1};
};

// How a shape looks: a colour, or a material with its colour.
struct appearance_type {
  bool has_color = false;
  double color[3] = {1, 1, 1};
  bool has_material = false;
  material_type material;
};

// One primitive: its kind, its native's arguments (in the shape's own coordinates) and its look.
struct shape_type {
  shape_kind_type kind = sphere_shape;
  std::vector<argument_type> arguments;
  appearance_type appearance;
  bool cut = false;  // a sweep of less than a whole turn (or a sphere's latitudes short of the poles)
};

// A light: its kind, its direction (distant and spot), brightness, colour, spot angle and shadows flag.
struct light_type {
  light_kind_type kind = distant_light;
  vector_type direction = {0, 0, -1};
  double brightness = 1;
  double color[3] = {1, 1, 1};
  double spot_angle = 40;
  bool shadows = false;
};

// A clipping plane: a point on it and its normal, which points to the side that is kept or cut.
struct clip_type {
  vector_type origin = {0, 0, 0};
  vector_type normal = {0, 0, 1};
};

// What a node of the scene tree is.
enum node_kind_type : int {
  shape_node,  // a primitive (shape)
  light_node,  // a light (light)
  clip_node,   // a clipping plane (clip): it cuts the members of its group
  group_node   // a group of the applet, drawn as a shape of its own whose body places the members in order
};

// A node of the scene tree, placed in its parent group's frame by its transformation.
struct node_type {
  node_kind_type kind = shape_node;
  trans_type trans = unit_trans;
  shape_type shape;
  light_type light;
  clip_type clip;
  appearance_type appearance;           // a group's own look, inherited by its members
  std::vector<node_type> members;       // a group's members, in order
};

// An empty node of a kind.
inline node_type New_node(node_kind_type kind) {
  node_type node;
  node.kind = kind;
  return node;
}

// The picture's settings.
struct picture_type {
  int width = 128, height = 96;
  render_mode_type render_mode = shaded_mode;
  shading_type shading = face_shading;
  int facets = 16;                      // for the z-buffer pictures; the traced picture has 0
  bool right_handed = true;
  vector_type eye = {0, -10, 0}, lookat = {0, 0, 0};
  double field_of_view = 40;
  camera_kind_type camera = outside_camera;
  // A quarter of a step above whole 8-bit values, so that renderers that truncate and those that round
  // make the same background pixel.
  double background[3] = {0.1304, 0.2873, 0.7108};
  double ambient[3] = {0.2, 0.2, 0.2};
  bool shadows = false, reflections = false, refractions = false;
};

// A whole generated scene: the picture settings and the root group, whose members the picture places.
struct scene_type {
  uint32_t seed = 0;
  scene_kind_type kind = mixed_scene;
  std::vector<int> leaves;  // the leaves of the seed's scene that this one keeps, in order; empty: all of them
  picture_type picture;
  node_type root = New_node(group_node);
};

}  // namespace picture_diff
