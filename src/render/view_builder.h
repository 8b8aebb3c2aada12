// The view-object builder: one view declaration per scene object id, kept across frames, rebuilt when the
// facet count changes, freed when its object terminates, and the view scene instantiated every frame.
//
// The table is a chain of blocks of 64 slots; the declaration of id n sits in slot (n - 1) mod 64 of block
// (n - 1) div 64. It only grows, to the largest id ever needed.
#pragma once

#include <cstdint>

struct object_inst_type;
struct ray_object_inst_type;
struct view_object_decl_type;

// Slots per table block.
constexpr int kDeclBlockSlots = 64;

// One block of the view table.
struct decl_block_type {
  view_object_decl_type* slots[kDeclBlockSlots];  // by (id - 1) mod 64
  decl_block_type* next;                          // the next block
};

// The facet count the table was built for; -1 at start-up.
extern int32_t previous_facets;

// The ray object paired with the member being turned into a view instance, or null.
extern ray_object_inst_type* ray_object_ptr;

// The modeller's cached primitives, an empty table, no facet count yet.
void Init_preview();

// Releases the view objects, their table and the modeller's cached primitives: the end of a run.
void Release_preview();

// Brings the view objects up to date: facet change, terminated objects, needed objects, the view scene.
void Make_preview();

// Whether this frame pairs view members with ray objects: a shaded or shaded-line frame that traces
// shadows, reflections or refractions, or traces everything (no facets).
bool Pairs_ray_objects();

// The view declaration of an object id, or null (also beyond the table).
view_object_decl_type* Find_view_object(int32_t id);

// Frees the view declaration of an object id whose object is being freed, so that the id's next object gets
// its own, and the view scene instance when it places that declaration; nothing when there is none.
void Free_view_object_of(int32_t id);

// Adds a view instance for each instance of the list (lights excepted) to the open view declaration.
void Make_view_sub_objects(object_inst_type* first);

// The slot of id: index ((id - 1) mod 64) + 1 in *block; a null block and index 0 beyond the table.
void Index_decl_list(int32_t id, decl_block_type** block, int* index);

// The number of slots in the table, a multiple of 64 (other units keep tables of their own of this name).
int32_t View_table_entries();

// A block of null slots.
decl_block_type* New_decl_block();
