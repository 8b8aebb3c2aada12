// Object ids, object groups and the reachability of objects across frames.
#include "render/object_identity.h"

#include <cstring>
#include <vector>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "render/render_calls.h"
#include "render/tracer_calls.h"
#include "render/view_builder.h"

namespace {

constexpr int kIdsPerBlock = 64;
constexpr int kStackSlots = 257;  // slot 0 holds the null base
constexpr int kStackTop = kStackSlots - 1;

// A block of the id table. The blocks are chained from the first; the state also keeps them by number, so that
// a lookup takes one step instead of a walk along the chain.
struct id_block_type {
  object_id_type* entries[kIdsPerBlock];
  id_block_type* next;
};

// A record list with its last record.
struct id_list_type {
  object_id_type* first = nullptr;
  object_id_type* last = nullptr;
};

struct identity_state_type {
  int32_t number_of_entries = 0;            // the largest id issued
  id_block_type* first_block = nullptr;
  id_block_type* last_block = nullptr;
  std::vector<id_block_type*> blocks;       // the chain's blocks in order: block n holds ids 64n + 1 .. 64n + 64
  object_id_type* free_ids = nullptr;       // records of freed objects, keeping their ids
  id_list_type ended;                       // ended since the last group end
  id_list_type created;                     // what the last group end took out of the ended list
  object_id_type* terminated = nullptr;     // in reverse declaration order
  object_id_type* terminated_cursor = nullptr;
  object_group_id_type* groups = nullptr;   // every group begun, newest first
  object_id_type* id_stack[kStackSlots] = {};
  int id_top = 0;
  object_group_id_type* group_stack[kStackSlots] = {};
  int group_top = 0;
  int32_t held[kStackSlots] = {};  // ids of ended objects kept reachable (Hold_object), from slot 1
  int held_top = 0;
  object_group_id_type* previous_group = nullptr;  // the group that ended last
  object_decl_type* needed_cursor = nullptr;
  object_decl_type* new_cursor = nullptr;
  object_id_type* created_cursor = nullptr;
};

identity_state_type* s_Ids = nullptr;

object_id_type* Current_id() { return s_Ids->id_stack[s_Ids->id_top]; }
object_group_id_type* Current_group() { return s_Ids->group_stack[s_Ids->group_top]; }

void Copy_name(char* to, const char* from, size_t longest) {
  size_t length = strnlen(from, longest);
  memcpy(to, from, length);
  to[length] = '\0';
}

void Append(id_list_type* list, object_id_type* record) {
  record->next = nullptr;
  (list->last ? list->last->next : list->first) = record;
  list->last = record;
}

// Keeps, in order, the records of a list whose declaration has not been freed.
void Drop_freed(id_list_type* list) {
  id_list_type kept;
  for (object_id_type* r = list->first; r;) {
    object_id_type* next = r->next;
    if (r->decl) Append(&kept, r);
    r = next;
  }
  *list = kept;
}

// A record with a new id, its table entry made.
object_id_type* Issue_id() {
  if (s_Ids->number_of_entries % kIdsPerBlock == 0) {
    auto* block = new id_block_type{};
    (s_Ids->last_block ? s_Ids->last_block->next : s_Ids->first_block) = block;
    s_Ids->last_block = block;
    s_Ids->blocks.push_back(block);
  }
  auto* record = new object_id_type{};
  record->id = ++s_Ids->number_of_entries;
  s_Ids->last_block->entries[(record->id - 1) % kIdsPerBlock] = record;
  return record;
}

void Clear_marks(object_id_type* record) {
  if (record) record->reachable = record->visited = false;
}

void Clear_declaration_marks() {
  for (object_decl_type* decl = geometry_decls_ptr; decl; decl = decl->next) Clear_marks(Index_decl_list(decl->id));
}

bool Reachable(const object_decl_type* decl) {
  const object_id_type* record = Index_decl_list(decl->id);
  return record && record->reachable;
}

// The next declaration from a cursor whose record is reachable.
object_decl_type* Next_reachable(object_decl_type** cursor) {
  while (object_decl_type* decl = *cursor) {
    *cursor = decl->next;
    if (Reachable(decl)) return decl;
  }
  return nullptr;
}

// Moves the reachable records of the ended list, in order, to the emptied created list.
void Move_reachable_ended() {
  id_list_type kept;
  s_Ids->created = id_list_type{};
  for (object_id_type* r = s_Ids->ended.first; r;) {
    object_id_type* next = r->next;
    Append(r->reachable ? &s_Ids->created : &kept, r);
    r = next;
  }
  s_Ids->ended = kept;
}

void Free_identities() {
  for (id_block_type* block = s_Ids->first_block; block;) {
    for (object_id_type* record : block->entries) delete record;
    id_block_type* next = block->next;
    delete block;
    block = next;
  }
  while (object_group_id_type* group = s_Ids->groups) {
    s_Ids->groups = group->next;
    delete group;
  }
  delete s_Ids;
}

}  // namespace

void Init_anim() {
  Free_anim();
  s_Ids = new identity_state_type;
}

void Free_anim() {
  if (s_Ids) Free_identities();
  s_Ids = nullptr;
}

object_id_type* Index_decl_list(int32_t id) {
  if (id < 1 || id > s_Ids->number_of_entries) {
    OVPrintf("Error - id index out of range\n");
    return nullptr;
  }
  return s_Ids->blocks[(id - 1) / kIdsPerBlock]->entries[(id - 1) % kIdsPerBlock];
}

object_decl_type* New_object() {
  object_id_type* record = s_Ids->free_ids;
  if (record) {
    s_Ids->free_ids = record->next;
  } else {
    record = Issue_id();
  }
  record->name[0] = '\0';
  record->next = record->next_terminated = nullptr;
  object_decl_type* decl = New_geom_object_decl();
  record->decl = decl;
  decl->id = record->id;
  Record_render_call(new_object_call, decl->id);
  if (s_Ids->id_top >= kStackTop) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object id stack overflow");
    return decl;
  }
  s_Ids->id_stack[++s_Ids->id_top] = record;
  object_group_id_type* group = Current_group();
  if (group && !group->root) group->root = decl;
  return decl;
}

void Name_object(const char* name) {
  if (object_id_type* record = Current_id()) Copy_name(record->name, name, kMaxObjectNameLength);
}

void Name_object_group(const char* name) {
  if (object_group_id_type* group = Current_group()) Copy_name(group->name, name, kMaxGroupNameLength);
}

void End_object() {
  End_geom_object_decl();
  if (s_Ids->id_top < 1) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object id stack underflow");
    return;
  }
  object_id_type* record = s_Ids->id_stack[s_Ids->id_top--];
  Append(&s_Ids->ended, record);
  Record_render_call(end_object_call, record->id);
}

void Begin_object_group(int32_t key) {
  object_group_id_type* group = s_Ids->groups;
  while (group && group->key != key) group = group->next;
  if (!group) {
    group = new object_group_id_type{};
    group->key = key;
    group->next = s_Ids->groups;
    s_Ids->groups = group;
  }
  group->name[0] = '\0';
  group->root = nullptr;
  if (s_Ids->group_top >= kStackTop) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object group id stack overflow");
    return;
  }
  s_Ids->group_stack[++s_Ids->group_top] = group;
  Record_render_call(begin_object_group_call, key);
}

void Touch_objects(int32_t id) {
  object_id_type* record = Index_decl_list(id);
  if (!record) return;
  record->reachable = true;
  if (record->visited) return;
  record->visited = true;
  for (const object_inst_type* member = record->decl->first; member; member = member->next) {
    if (member->kind == complex_object) Touch_objects(member->decl->id);
  }
}

void End_object_group() {
  object_group_id_type* current = Current_group();
  Clear_declaration_marks();
  for (int i = 1; i <= s_Ids->id_top; i++) Clear_marks(s_Ids->id_stack[i]);
  for (object_group_id_type* group = s_Ids->groups; group; group = group->next) {
    if (group != current && group->root) Touch_objects(group->root->id);
  }
  if (current && current->root) Touch_objects(current->root->id);
  if (s_Ids->group_top <= 1) {
    s_Ids->created = s_Ids->ended;
    s_Ids->ended = id_list_type{};
  } else {
    Move_reachable_ended();
  }
  for (int i = 1; i <= s_Ids->id_top; i++) Touch_objects(s_Ids->id_stack[i]->id);
  for (int i = 1; i <= s_Ids->held_top; i++) Touch_objects(s_Ids->held[i]);
  s_Ids->terminated = nullptr;
  int32_t terminated = 0;
  for (object_decl_type* decl = geometry_decls_ptr; decl; decl = decl->next) {
    object_id_type* record = Index_decl_list(decl->id);
    if (!record || record->reachable) continue;
    record->next_terminated = s_Ids->terminated;
    s_Ids->terminated = record;
    terminated++;
  }
  Record_render_call(end_object_group_call, terminated);
  s_Ids->terminated_cursor = s_Ids->terminated;
  s_Ids->new_cursor = geometry_decls_ptr;
  s_Ids->previous_group = current;
  if (s_Ids->group_top < 1) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "object group id stack underflow");
    return;
  }
  s_Ids->group_top--;
}

void Hold_object(int32_t id) {
  if (s_Ids->held_top >= kStackTop) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "held object stack overflow");
    return;
  }
  s_Ids->held[++s_Ids->held_top] = id;
}

void Release_held_object() {
  if (s_Ids->held_top < 1) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "held object stack underflow");
    return;
  }
  s_Ids->held_top--;
}

void Next_object_group() {
  int32_t freed = 0;
  for (object_id_type* record = s_Ids->terminated; record; record = record->next_terminated) {
    tracer_calls.free_ray_object_of(record->id);  // a picture that was not traced left it
    Free_view_object_of(record->id);              // and one that made no view objects this
    Free_geom_object(record->decl);
    record->decl = nullptr;
    freed++;
  }
  // The freed records leave the ended and created lists in one pass each, before their links serve the free list.
  if (freed > 0) {
    Drop_freed(&s_Ids->ended);
    Drop_freed(&s_Ids->created);
  }
  while (object_id_type* record = s_Ids->terminated) {
    s_Ids->terminated = record->next_terminated;
    record->next_terminated = nullptr;
    record->next = s_Ids->free_ids;
    s_Ids->free_ids = record;
  }
  s_Ids->terminated_cursor = nullptr;
  s_Ids->created_cursor = nullptr;
  Record_render_call(next_object_group_call, freed);
}

void Goto_first_terminated_object() { s_Ids->terminated_cursor = s_Ids->terminated; }

object_decl_type* Next_terminated_object() {
  object_id_type* record = s_Ids->terminated_cursor;
  if (!record) return nullptr;
  s_Ids->terminated_cursor = record->next_terminated;
  return record->decl;
}

void Goto_first_needed_object() {
  Clear_declaration_marks();
  if (s_Ids->previous_group && s_Ids->previous_group->root) Touch_objects(s_Ids->previous_group->root->id);
  s_Ids->needed_cursor = geometry_decls_ptr;
}

object_decl_type* Next_needed_object() { return Next_reachable(&s_Ids->needed_cursor); }

void Goto_first_new_object() { s_Ids->new_cursor = geometry_decls_ptr; }

object_decl_type* Next_new_object() { return Next_reachable(&s_Ids->new_cursor); }

void Goto_first_created_object() { s_Ids->created_cursor = s_Ids->created.first; }

object_decl_type* Next_created_object() {
  object_id_type* record = s_Ids->created_cursor;
  if (!record) return nullptr;
  s_Ids->created_cursor = record->next;
  return record->decl;
}
