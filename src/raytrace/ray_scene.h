// The ray tracer's copy of the scene: one declaration per object in use, found by object id, with its placed
// instances in unit-cube coordinates, and the instance of the scene root placed in world coordinates.
//
// Declarations live from the frame their object is first needed until it ends; Make_precalc brings the copy
// up to date once per frame. Records are recycled through free lists, so a rebuild allocates nothing once the
// lists have grown.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "raytrace/ray_objects.h"
#include "render/scene_objects.h"

struct voxel_type;

// The ray form of one object declaration.
struct ray_object_decl_type {
  voxel_type* voxels;                         // root of its object octree, or null
  int32_t id;                                 // the object id
  int32_t count;                              // members that are not lights
  ray_object_inst_type* first;                // the members, in order
  ray_object_inst_type* last;
  ray_object_inst_type* first_clipping_plane; // the clipping planes, in order
  ray_object_inst_type* last_clipping_plane;
  bool contains_plane;                        // a plane is a member, or a member declaration has one
  int32_t levels;                             // the most instances nested in it, from a member to a primitive
  coord_axes_type axes;                       // the unit cube onto the extent box
  int32_t mesh_facets;                        // the facet count its curved members' mesh data were made at
  uint32_t mesh_generation;                   // and the modeller's faceted caches they were made from
  ray_object_decl_type* next;                 // in the list in use, or the free list
  ray_object_decl_type* previous;
};

// The declarations in use, the one being built, the scene root's instance, declaration records ever made.
extern ray_object_decl_type* raytracing_decls_ptr;
extern ray_object_decl_type* last_raytracing_decl_ptr;
extern ray_object_decl_type* current_raytracing_decl_ptr;
extern ray_object_inst_type* raytracing_scene_ptr;
extern int32_t ray_object_number;

// Whether an instance of the copy may carry a shader: set by Make_precalc, true until then. Without one a
// shadow ray only asks whether anything blocks it.
extern bool ray_scene_shaded;

// Entries of the ray object stack (the bottom one empty).
constexpr int kRayObjectStackSize = 256;

// Empties the declarations, the scene instance, the stack and every free list.
void Init_raytrace();

// Init_raytrace, then empties the declaration table.
void Init_precalc();

// Releases every record kept, in use or free.
void Shutdown_raytrace();

// Brings the declarations up to date with this frame's objects and places the scene root anew.
void Make_precalc();

// The declaration of an object id, or null.
ray_object_decl_type* Find_ray_object(int32_t id);

// Stops the run with error type 9 "transformation stack overflow" when the scene's instances nest deeper than
// a picture's drawing walk holds (kMaxPictureLevels), as that walk stops.
void Check_picture_levels(const ray_object_inst_type* scene);

// Drops the declaration of an object id, if any, with its voxels and the scene instance placing it: a
// declaration never outlives its object, or a later object given the same id would find it.
void Free_ray_object_of(int32_t id);

// A fresh declaration, pushed as the current one.
ray_object_decl_type* New_ray_object_decl();

// Appends the current declaration to the list in use and pops it.
void End_ray_object_decl();

// Makes decl the current declaration; over 255 entries error type 10 "ray object stack overflow".
void Push_ray_object_stack(ray_object_decl_type* decl);

// An instance from the free list or new: no sweep, no mesh data, no owner, a zero mailbox.
ray_object_inst_type* New_ray_object_inst();

// Sets a primitive's normal frames and adds it to the current declaration.
void Inst_ray_prim(ray_object_inst_type* inst);

// An instance of decl: in the current declaration, or the scene instance when none is being built.
void Inst_ray_object(ray_object_decl_type* decl, coord_axes_type object_axes, const object_attributes_type* attributes,
                     coord_axes_type shader_axes);

// Adds the ray form of each scene instance of the list to the current declaration.
void Make_ray_sub_objects(object_inst_type* list, coord_axes_type axes);

// Return records to their free lists and clear the pointer.
void Free_ray_object(ray_object_decl_type** decl);
void Free_ray_object_inst(ray_object_inst_type** inst);
void Free_ray_object_copy(ray_object_inst_type** inst);
void Free_ray_mesh_data(ray_mesh_data_type** data);

// Interpolation and mesh data records from their free lists.
interpolation_type* New_interpolation();
void Free_interpolation(interpolation_type** blend);
ray_mesh_data_type* New_ray_mesh_data();

// A swept primitive that is not complete.
bool Partial_surface(const ray_object_inst_type* inst);

// A primitive whose tessellation is the same unit mesh for every instance.
bool Self_similar_surface(const ray_object_inst_type* inst);

// The shared unit mesh of a kind at a facet count, or null; storing one keeps it until Init_raytrace or until
// the modeller releases the unit surface it was made from.
ray_mesh_data_type* Shared_prim_mesh(object_kind_type kind, int32_t facets);
void Store_shared_prim_mesh(object_kind_type kind, int32_t facets, ray_mesh_data_type* data);
