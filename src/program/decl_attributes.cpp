// Declaration attributes: records on the active list, their name entries and their kinds.
#include "program/decl_attributes.h"

#include <iterator>
#include <string>

#include "foundation/console.h"
#include "foundation/hashtable.h"
#include "program/decls.h"
#include "program/model_support.h"
#include "program/type_attributes.h"

// Creates, copies, names, prints and frees the attribute records of declarations, and keeps them
// on one doubly linked active list with a count of those alive. New_decl_attributes and
// Copy_decl_attributes both go through New_active_record, which allocates, counts and appends;
// Free_decl_attributes unlinks the record, frees its name entry and takes it off the count. A
// named record and its entry refer to each other, the record through id and the entry through its
// value, so both have to change together.
decl_attributes_type* active_decl_attributes_list = nullptr;
decl_attributes_type* last_active_decl_attributes_ptr = nullptr;

namespace {

int32_t s_DeclAttributesCount = 0;  // records alive

const char* const kDeclAttributesNames[] = {"data_decl_attributes", "type_decl_attributes", "field_decl_attributes"};
static_assert(std::size(kDeclAttributesNames) == kDeclAttributesKinds, "one name per attributes kind");

decl_attributes_type* New_active_record() {
  auto* attributes = Allocate_record<decl_attributes_type>();
  ++s_DeclAttributesCount;
  Append_active(&active_decl_attributes_list, &last_active_decl_attributes_ptr, attributes);
  return attributes;
}

}  // namespace

void Init_decls_attributes() {
  Detach_active(&active_decl_attributes_list, &last_active_decl_attributes_ptr);
  s_DeclAttributesCount = 0;
}

void Free_decls_attributes() {
  Free_active_list(&active_decl_attributes_list, &last_active_decl_attributes_ptr);
  s_DeclAttributesCount = 0;
}

decl_attributes_type* New_decl_attributes(decl_attributes_kind_type kind, type_attributes_type* declared_type,
                                          type_attributes_type* type) {
  // The kind is checked before anything is allocated, so a refused call leaves the list and the
  // count as they were.
  if (kind < 0 || kind >= kDeclAttributesKinds) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  decl_attributes_type* attributes = New_active_record();
  attributes->kind = kind;
  attributes->spare_true = true;
  attributes->spare_one = 1;
  attributes->declared_type = declared_type;
  attributes->type = type ? type : declared_type;
  // Reads the field just set and not the parameter, which may be null when only declared_type was
  // given.
  attributes->dims = Get_data_abs_dims(attributes->type);
  return attributes;
}

decl_attributes_type* Copy_decl_attributes(const decl_attributes_type* attributes) {
  if (!attributes) return nullptr;
  decl_attributes_type* copy = New_active_record();
  // The whole-record assignment below overwrites the links that New_active_record made. The copy
  // was appended last, so its own prev is put back and its next is null; keeping the source's
  // links would corrupt the list.
  decl_attributes_type* prev = copy->prev;
  *copy = *attributes;
  copy->prev = prev;
  copy->next = nullptr;
  // The copy names itself with an entry of its own, so that freeing either record leaves the other's name.
  if (attributes->id) copy->id = New_hashtable_entry(attributes->id->key, reinterpret_cast<intptr_t>(copy));
  return copy;
}

void Free_decl_attributes(decl_attributes_type** attributes) {
  decl_attributes_type* freed = *attributes;
  if (!freed) return;
  Unlink_active(&active_decl_attributes_list, &last_active_decl_attributes_ptr, freed);
  freed->decl = nullptr;
  // The entry's value is the address of this record, so the entry goes before the record does.
  Free_hashtable_entry(&freed->id);
  Free_counted(attributes, &s_DeclAttributesCount);
}

int32_t Decl_attributes_count() { return s_DeclAttributesCount; }

void Set_id_decl_attributes(hashtable_entry_type* entry, decl_attributes_type* attributes) {
  entry->value = reinterpret_cast<intptr_t>(attributes);
}

decl_attributes_type* Get_id_decl_attributes(const hashtable_entry_type* entry) {
  return entry ? reinterpret_cast<decl_attributes_type*>(entry->value) : nullptr;
}

void Write_active_decl_attributes() {
  std::string name;
  int position = 0;
  for (const decl_attributes_type* attributes = active_decl_attributes_list; attributes;
       attributes = attributes->next) {
    // A record without a name entry yields "?", so an unnamed first record prints as "1) ?".
    Get_decl_attributes_name(&name, attributes);
    OVPrintf("%d) ", ++position);
    OVPrintf("%s\n", name.c_str());
  }
}

void Write_decl_attributes_kind(decl_attributes_kind_type kind) {
  Write_kind_name(kDeclAttributesNames, kDeclAttributesKinds, kind);
}
