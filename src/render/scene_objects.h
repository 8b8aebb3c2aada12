// The scene that an applet builds while its pictures run: declarations of composite objects, instances of
// primitives, lights, clipping planes and declared objects, the stack of declarations still open, and the
// scene instance that a picture draws.
//
// An instance owns its attributes record and its kind's data. The frozen shader calls that instances
// point to are owned by those instances and by the shape call that froze them, while it runs: each is
// destroyed once, when the last of them lets it go (a replaced scene instance keeps its holdings until its
// record is taken again).
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "foundation/transform_stack.h"
#include "modeller/bounds.h"
#include "modeller/extents.h"
#include "modeller/polygons.h"
#include "modeller/polymeshes.h"
#include "modeller/volumes.h"
#include "render/attributes.h"

struct object_decl_type;

// The kinds of scene object.
// The order is the table order of scene_objects.cpp.
enum object_kind_type : int32_t {
  complex_object = 0,          // an instance of a declared object: decl
  sphere_object = 1,           // longitude and latitude sweeps
  cylinder_object = 2,         // longitude sweep
  cone_object = 3,             // longitude sweep; datum: the narrow end's radius
  paraboloid_object = 4,       // longitude sweep
  hyperboloid1_object = 5,     // longitude sweep; datum: the narrow end's radius
  hyperboloid2_object = 6,     // longitude sweep; datum: the shape value
  plane_object = 7,            // unbounded; marks its declaration's has_planes
  disk_object = 8,             // longitude sweep
  ring_object = 9,             // longitude sweep; datum: the hole's radius
  triangle_object = 10,        // no data
  parallelogram_object = 11,   // no data
  flat_polygon_object = 12,    // polygon
  torus_object = 13,           // longitude and latitude sweeps; datum: the tube's radius
  block_object = 14,           // no data
  shaded_triangle_object = 15, // normals
  shaded_polygon_object = 16,  // shaded_polygon
  mesh_object = 17,            // mesh and its three flags
  blob_object = 18,            // threshold, blob_scales, metaballs
  points_object = 19,          // points
  lines_object = 20,           // lines
  volume_object = 21,          // volume
  clipping_plane = 22,         // kept apart from the members
  distant_light = 23,          // lights (23 to 25) are members that do not count and have no extent: shadows
  point_light = 24,            // shadows
  spot_light = 25,             // shadows, spot_angle
};

constexpr int kObjectKinds = 26;

// The three vertex normals of a shaded triangle, in the instance's local frame.
struct triangle_normals_type {
  vector_type normals[3];
  triangle_normals_type* next;  // free-list link
};

// One instance in the scene model.
struct object_inst_type {
  object_inst_type* next;              // in a member list, a clipping-plane list or the free list
  object_attributes_type* attributes;  // owned
  trans_type trans;                    // maps the kind's unit shape into the declaration's space
  trans_type shader_trans;             // the shader transformation when it was added
  float longitude_min, longitude_max;  // degrees; 0 for kinds without a sweep
  float latitude_min, latitude_max;
  object_kind_type kind;
  // Kind-specific data.
  object_decl_type* decl;                 // complex_object: the declaration placed
  float datum;                            // ring, cone, hyperboloid1: radius ratio; torus: tube; hyperboloid2: shape
  polygon_type* polygon;                  // flat_polygon: the contours (owned)
  shaded_polygon_type* shaded_polygon;    // shaded_polygon: the contours (owned)
  mesh_type* mesh;                        // mesh (owned), with its flags
  bool smooth, weld_vertices, closed;
  points_type* points;                    // points (owned)
  lines_type* lines;                      // lines (owned)
  volume_type* volume;                    // volume (owned)
  triangle_normals_type* normals;         // shaded_triangle (owned)
  float threshold;                        // blob: threshold, the scales of its box and its metaballs (owned)
  vector_type blob_scales;
  metaball_type* metaballs;
  bool shadows;                           // lights: casts shadows
  float spot_angle;                       // spot_light: the cone's full angle in degrees
};

// A declared composite object.
struct object_decl_type {
  int32_t id;                                // the object id, from 1
  int32_t method_id;                         // the interpreter's: the key of the method that built it
  int32_t method_id_again;                   // the interpreter's: the same key once the object is closed
  int32_t count;                             // members that are not lights
  object_inst_type* first;                   // the members, in the order added
  object_inst_type* last;
  object_inst_type* first_clipping_plane;    // the clipping planes, in the order added
  object_inst_type* last_clipping_plane;
  float extent_box[kExtentBoxSize];          // the members' bounds, computed when the declaration ends
  bool has_lights;                           // a light is a member, or a member object has lights
  bool has_planes;                           // a plane is a member, or a member object has planes
  object_decl_type* next;                    // the finished declarations, in the order they ended
  object_decl_type* prev;
};

// The declaration open innermost (null at top level); the finished declarations; the scene instance.
extern object_decl_type* current_geometry_decl_ptr;
extern object_decl_type* geometry_decls_ptr;
extern object_decl_type* last_geometry_decl_ptr;
extern object_inst_type* geometry_scene_ptr;

// The model and shader transformation stacks and the model attribute stack.
extern trans_stack_type* model_trans_stack_ptr;
extern trans_stack_type* shader_trans_stack_ptr;
extern attributes_stack_type* model_attr_stack_ptr;

// The member count from which the ray tracer builds structures for a declaration.
extern int32_t min_object_complexity;

// Frees the scene of an earlier run, then starts an empty one: no declarations, null pushed on the object
// stack, fresh model stacks.
void Init_objects();

// Frees the scene, the object stack and the model stacks that Init_objects made.
void Free_objects();

// Pushes a declaration (or null) and makes it current; above 255 open ones error type 10 "object stack
// overflow".
void Push_object_stack(object_decl_type* decl);

// Pops the current declaration; the one below becomes current. With none: error type 10.
object_decl_type* Pop_object_stack();

// A new empty declaration, pushed.
object_decl_type* New_geom_object_decl();

// Pops the current declaration, computes its extent box and appends it to the finished ones.
void End_geom_object_decl();

// An instance of a kind with nothing set and no sweep, for a constructor to fill.
object_inst_type* New_geom_object_inst(object_kind_type kind);

// Places a declared object into the open declaration, or makes it the scene instance at top level. The
// transformation is already composed with the model's. A null declaration is error type 10.
void Inst_geom_object(object_decl_type* decl, trans_type trans);

// Adds a constructed primitive, light or clipping plane to the open declaration under the model's
// attributes and transformations. Null is ignored; one made while no declaration is open is freed.
object_inst_type* Inst_geom_prim(object_inst_type* inst);

// A holding of a frozen shader call by other than an instance (the shape call that froze it, while it
// runs), and its release, which destroys the call when nothing holds it any more. Null is ignored.
void Hold_shader_call(stmt_type* call);
void Release_shader_call(stmt_type* call);

// Gives the instance its kind's colour where its attributes have none.
void Set_default_color(object_inst_type* inst);

// A record of three vertex normals.
triangle_normals_type* New_triangle_normals(vector_type n1, vector_type n2, vector_type n3);

// Whether the kind is a distant, point or spot light.
bool Is_light(object_kind_type kind);

// The bounds a kind has; lights and complex objects are error type 17.
bounding_kind_type Object_bounding_kind(object_kind_type kind);

// Prints the kind's name.
void Write_object_kind(object_kind_type kind);

// Frees one instance with its attributes and data, and clears the pointer.
void Free_geom_object_inst(object_inst_type** inst);

// Frees a finished declaration with all its instances.
void Free_geom_object(object_decl_type* decl);
