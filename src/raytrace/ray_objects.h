// The ray tracer's own records of placed objects: an instance with its frames and kind data, the per-hit
// interpolation record and the tessellated form of an instance.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "foundation/vector.h"
#include "modeller/bounds.h"
#include "render/attributes.h"
#include "render/object_paths.h"
#include "render/scene_objects.h"

struct ray_object_decl_type;
struct ray_object_inst_type;
struct surface_type;
struct triangle_type;
struct mesh_voxel_type;
struct triangle_voxel_type;
struct face_node_type;
struct triangle_node_type;
struct face_type;

// A value blended from four corners: P + (Q - P)·t with P = A + (B - A)·u and Q = C + (D - C)·v.
struct interpolation_type {
  float t, u, v;              // the weights
  vector_type A, B, C, D;     // the corner values
  interpolation_type* next;   // free-list link
};

// The blended value of an interpolation record.
vector_type Interpolate(const interpolation_type& blend);

// The tessellated form of an instance, for the mesh and triangle tracers, with the records of its last hit.
struct ray_mesh_data_type {
  surface_type* surface;                    // counted reference
  triangle_type* triangles;                 // the triangles of its faces
  interpolation_type normal_interpolation;  // the last hit's records
  interpolation_type texture_interpolation;
  interpolation_type u_axis_interpolation;
  interpolation_type v_axis_interpolation;
  vector_type face_normal;                  // the last hit's flat normal
  face_node_type* face_nodes;
  mesh_voxel_type* mesh_voxels;
  triangle_node_type* triangle_nodes;
  triangle_voxel_type* triangle_voxels;
  bool framed;                              // the faces lie in a frame of their own (a blob's unit facets)
  trans_type to_faces;                      // when framed: from the primitive's frame into the faces'
  ray_mesh_data_type* next;                 // free-list link
};

// Sweep slots: longitude start and end, latitude (or the torus's tube angle) start and end, in degrees.
enum sweep_slot : int { kLongStart = 0, kLongEnd = 1, kLatStart = 2, kLatEnd = 3 };

// A bound of the squared radius of the ball about frame's origin that holds the unit sphere the frame places:
// the frame's largest column sum times its largest row sum of magnitudes (at least the square of the largest
// stretch), widened by 0.6 %.
float Unit_ball_reach(const trans_type& frame);

// A ball_reach that rules nothing out.
inline constexpr float kNoBallReach = 1e38f;

// The grid that the corners of flat shapes are held to in a declaration's unit cube when they reach its faces
// (planar_tracer.h).
inline constexpr float kCornerGrid = 1.0f / 131072;

// One placed object of the ray tracer's copy of the scene. What a ray search reads of every object it tests
// comes first, to share few cache lines.
struct ray_object_inst_type {
  int32_t id;                       // object id (a complex object's: its declaration's)
  object_kind_type kind;
  ray_object_inst_type* next;       // in its list or a free list
  ray_object_decl_type* decl;       // complex object
  ray_mesh_data_type* mesh_data;    // tessellated form, or null
  float sweep[4];                   // see sweep_slot
  float ratio;                      // cone, hyperboloids, ring, torus: the shape value
  uint32_t last_search;             // the search that made the mailbox below (0: none)
  ray_type last_ray;                // the last intersection with this instance, within that search
  float last_distance;
  float ball_reach = kNoBallReach;  // Unit_ball_reach of object_axes, kept with it wherever it is set
  coord_axes_type object_axes;      // local (unit shape or nested unit cube) to the enclosing frame
  hierarchical_object_type last_hit;
  object_attributes_type attributes;
  coord_axes_type shader_axes;
  coord_axes_type normal_axes;
  coord_axes_type shader_normal_axes;
  ray_object_inst_type* owner;      // the instance owning mesh_data
  bounding_type bounds;
  // The other kinds' data.
  float threshold;                    // blob
  polygon_type* polygon;              // flat polygon
  shaded_polygon_type* shaded_polygon;
  mesh_type* mesh;
  metaball_type* metaballs;           // blob
  points_type* points;
  lines_type* lines;
  volume_type* volume;
  triangle_normals_type* normals;     // shaded triangle
  // The further words.
  interpolation_type* interpolation;  // shaded triangle: the last hit's normal blend
  bool mesh_flags[3];                 // mesh: smooth, weld vertices, closed
  vector_type blob_scale;             // blob: the half-extents of its box
  float corner_grid = kCornerGrid;    // ruled flat kinds: the grid its corners are held to (Set_corner_grids)
};
