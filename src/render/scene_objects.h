// The scene that an applet builds while its pictures run: declared objects, their member instances, the
// declarations still open, the model transformation and attribute stacks that shapes build under, and the
// object groups whose end decides which objects are no longer reachable. A stand-in for the renderer's
// scene units: it keeps the model and decides reachability as the renderer will, and builds no geometry
// (a primitive counts as the cube -1..1 under its transformation).
//
// An object stays alive while a group's root or an open object reaches it; the others are terminated when
// a group ends and freed by Next_object_group, after which their ids are issued again.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/transform.h"
#include "foundation/transform_stack.h"
#include "render/attributes.h"

struct object_decl_type;

// The kinds of scene instance.
enum object_kind_type : int32_t {
  complex_object = 0,   // an instance of a declared object (decl)
  sphere_object = 1,    // a primitive: 1 to 21 are the shape kinds that the model natives make
  clipping_plane = 22,  // a clipping plane: kept apart from the members
  distant_light = 23,   // the lights (23 to 25): members that do not count and have no extent
  point_light = 24,     // a point light
  spot_light = 25,      // a spot light
};

// One instance in a declaration's member list or the scene instance.
struct object_inst_type {
  object_kind_type kind;              // what it is
  object_decl_type* decl;             // complex_object: the declaration it places
  trans_type trans;                   // maps the instance into the space of its declaration
  trans_type shader_trans;            // the shader transformation when it was added
  object_attributes_type attributes;  // the attributes it draws with
  object_inst_type* next;             // the next member
};

// A declared composite object.
struct object_decl_type {
  int32_t id;                       // the scene object id, from 1; reissued after the object terminates
  int32_t method_id;                // the object id of the shape that built it: its cache key
  int32_t method_id_again;          // the same id, recorded again once the object is closed
  int32_t count;                    // members that are not lights
  object_inst_type* first;          // the members, in the order added
  object_inst_type* last;           // the last member
  object_inst_type* clipping_planes;  // the clipping planes, newest first
  float extent_box[6];              // the members' extents, computed when the declaration ends
  std::string name;                 // the object's name; empty when it has none
  bool reachable;                   // reached from a root at the last group end
  bool visited;                     // its members were walked at the last group end
  object_decl_type* next;           // the next finished declaration, in the order they ended
  object_decl_type* next_terminated;  // the next record of the terminated list
};

// The current model and shader transformation stacks and model attribute stack; made by Init_object_units.
extern trans_stack_type* model_trans_stack_ptr;
extern trans_stack_type* shader_trans_stack_ptr;
extern attributes_stack_type* model_attr_stack_ptr;

// Frees the scene of an earlier run and starts an empty one: no objects, no groups, fresh model stacks.
void Init_object_units();

// Opens a new declaration with the next object id; instances go into it until End_object.
object_decl_type* New_object();

// Names the object opened last.
void Name_object(const char* name);

// Closes the object opened last, computes its extent box and appends it to the finished declarations.
void End_object();

// The object opened last and not yet closed; null at top level.
object_decl_type* Current_object();

// A new instance of a kind with no attributes set and unit transformations, for a native to fill and hand
// to Inst_geom_prim.
object_inst_type* New_geom_object_inst(object_kind_type kind);

// Frees an instance that no declaration took, and clears the caller's pointer.
void Free_geom_object_inst(object_inst_type** inst);

// Places a declared object with a transformation and the current attributes into the open declaration, or
// makes it the scene instance when none is open. A null object is error type 10.
object_inst_type* Inst_geom_object(object_decl_type* decl, trans_type trans);

// Adds a primitive that a native made (its trans in the primitive's own space) with the current attributes
// and transformations to the open declaration, which then owns it. A null instance is ignored; one made
// while no declaration is open belongs to no scene and is freed.
object_inst_type* Inst_geom_prim(object_inst_type* inst);

// The instance last placed at top level: what a picture draws.
const object_inst_type* Scene_instance();

// Begins the object group of a key (a picture's number), forgetting its root and name.
void Begin_object_group(int32_t key);

// Names the current group.
void Name_object_group(const char* name);

// Ends the current group: every finished object that no group's root and no open object reaches is listed
// as terminated.
void End_object_group();

// Iterate over the terminated objects; null at the end.
void Goto_first_terminated_object();
object_decl_type* Next_terminated_object();

// Frees the terminated objects; their ids are issued again.
void Next_object_group();
