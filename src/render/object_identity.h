// Object identity across frames: every declared object gets a small id that stays its own while it
// exists; objects are grouped by the picture (or other caller) that made them; at the end of a group the
// objects that no group's root and no open object reaches are terminated, and Next_object_group frees
// them and puts their ids up for reuse.
#pragma once

#include <cstdint>

#include "render/scene_objects.h"

// The longest names kept; longer ones are cut.
constexpr int kMaxObjectNameLength = 257;
constexpr int kMaxGroupNameLength = 255;

// The record of one object id.
struct object_id_type {
  int32_t id;                              // from 1, never changes
  bool reachable;                          // set by Touch_objects
  bool visited;                            // its members were walked
  char name[kMaxObjectNameLength + 1];
  object_decl_type* decl;                  // the object's current declaration
  object_id_type* next;                    // in the ended, created or free list
  object_id_type* next_terminated;         // in the terminated list
};

// The record of one group key.
struct object_group_id_type {
  int32_t key;
  char name[kMaxGroupNameLength + 1];
  object_decl_type* root;     // the first object started since the group last began
  object_group_id_type* next; // in the group list
};

// Frees the records of an earlier run and starts with no ids, no groups and empty stacks.
void Init_anim();

// Frees every id record and group that Init_anim and the run made.
void Free_anim();

// Starts a new object with an id (a freed one first); returns its open declaration.
object_decl_type* New_object();

// Names the current object or group (cut to the longest name kept).
void Name_object(const char* name);
void Name_object_group(const char* name);

// Ends the current object.
void End_object();

// Begins the group of a key: its root and name are forgotten.
void Begin_object_group(int32_t key);

// Ends the current group: marks what is reachable, lists the created and terminated objects.
void End_object_group();

// Keeps an ended object reachable until it is released, innermost first: a call holds its object while the
// statements that run before it is placed may end groups.
void Hold_object(int32_t id);
void Release_held_object();

// Frees the terminated objects' declarations and their ray-tracing form; their ids are issued again.
void Next_object_group();

// Iterations answering declarations, then null.
void Goto_first_terminated_object();
object_decl_type* Next_terminated_object();
void Goto_first_needed_object();
object_decl_type* Next_needed_object();
void Goto_first_new_object();
object_decl_type* Next_new_object();
void Goto_first_created_object();
object_decl_type* Next_created_object();

// Marks the object of an id and everything it places as reachable.
void Touch_objects(int32_t id);

// The record of an id; null (after "Error - id index out of range\n") beyond the ids issued.
object_id_type* Index_decl_list(int32_t id);
