// Declaration nodes: kinds, kind sets, copies and the properties derived from attributes.
#include "program/decls.h"

#include <iterator>

#include "foundation/hashtable.h"

#include "program/decl_attributes.h"
#include "program/model_support.h"

// Makes, copies and frees declaration nodes and their debug records, and derives declaration
// properties from attributes. Init_decls has to run first, because Get_decl_expr and
// Set_decl_properties test the kind against data_decl_set, which it builds. Nodes are merely
// counted, while debug records are counted and also linked on an active list. Set_decl_info and
// Set_decl_attributes join a declaration, its debug record and its attributes, and set the
// pointers back to the declaration.
OVBitSet primitive_decl_set;
OVBitSet reference_decl_set;
OVBitSet data_decl_set;

decl_info_type* active_decl_info_list = nullptr;
decl_info_type* last_active_decl_info_ptr = nullptr;

namespace {

int32_t s_DeclCount = 0;      // declarations alive
int32_t s_DeclInfoCount = 0;  // declaration debug records alive

// The texts Write_decl_kind prints; kind 0 prints the name of kind 1.
const char* const kDeclNames[] = {
    "type_decl",      "type_decl",       "boolean_decl",       "char_decl",      "byte_decl",
    "short_decl",     "integer_decl",    "long_decl",          "scalar_decl",    "double_decl",
    "complex_decl",   "vector_decl",     "array_decl",         "struct_decl",    "static_struct_decl",
    "reference_decl", "code_decl",       "code_array_decl",    "code_reference_decl",
};
static_assert(std::size(kDeclNames) == kDeclKinds, "one text per declaration kind");

void Init_decl_sets() {
  primitive_decl_set.Init();
  Add_range(&primitive_decl_set, boolean_decl, vector_decl);
  Set_members(&reference_decl_set,
              {array_decl, struct_decl, reference_decl, code_decl, code_array_decl, code_reference_decl});
  // The union needs the two sets above filled first: 2-11 from the primitives, 14 added by itself,
  // and 12, 13 and 15-18 from the references make 2-18 without a gap.
  data_decl_set.Init();
  data_decl_set.Add(static_struct_decl);
  data_decl_set.Add(primitive_decl_set);
  data_decl_set.Add(reference_decl_set);
}

}  // namespace

void Init_decls() {
  Init_decl_sets();
  s_DeclCount = 0;
  Detach_active(&active_decl_info_list, &last_active_decl_info_ptr);
  s_DeclInfoCount = 0;
}

decl_type* New_decl(decl_kind_type kind) {
  if (!Valid_decl_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  auto* decl = New_counted<decl_type>(&s_DeclCount);
  Init_decl(decl, kind);
  return decl;
}

void Init_decl(decl_type* decl, decl_kind_type kind) {
  // A record is cleared only for a valid kind, so a bad kind reports its error and leaves the old
  // contents in place.
  if (Valid_decl_kind(kind)) Clear_record(decl);
  Init_zeroed_decl(decl, kind);
}

decl_type* Copy_decl(const decl_type* decl) { return Copy_counted(decl, &s_DeclCount); }

decl_type* Copy_decls(const decl_type* list) { return Copy_list(list, Copy_decl); }

// Frees the node alone; its expressions, statements, code and debug record are left, which is why
// Copy_decl can share them. Destroy_decl frees the whole subtree.
void Free_decl(decl_type** decl) { Free_counted(decl, &s_DeclCount); }

void Free_decls(decl_type** list) { Free_list(list, Free_decl); }

int32_t Decl_count() { return s_DeclCount; }

expr_type* Get_decl_expr(const decl_type* decl) {
  if (data_decl_set.In(decl->kind)) return decl->data.var_expr;
  Bad_case(__FILE__, __LINE__);
  return nullptr;
}

void Write_decl_kind(decl_kind_type kind) { Write_kind_name(kDeclNames, kDeclKinds, kind); }

void Set_decl_properties(decl_type* decl, decl_attributes_type* attributes) {
  if (!data_decl_set.In(decl->kind)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  if (!attributes) return;
  attributes->used = false;
  // The native mark is passed one step along refers_to, not down a longer chain.
  if (attributes->is_native && attributes->refers_to) attributes->refers_to->is_native = true;
  // Data attributes with no refers_to at scope_level 1 make the declaration static even when
  // is_static is false; at level 2, or for a field, is_static alone decides.
  decl->data.is_static = attributes->is_static || (attributes->kind == data_decl_attributes &&
                                                   !attributes->refers_to && attributes->scope_level == 1);
  decl->data.is_native = attributes->is_native;
}

decl_info_type* New_decl_info() {
  auto* info = New_counted<decl_info_type>(&s_DeclInfoCount);
  Init_decl_info(info);
  Append_active(&active_decl_info_list, &last_active_decl_info_ptr, info);
  return info;
}

void Init_decl_info(decl_info_type* info) {
  // The links are saved around the clearing, so a record can be reset while it stands on the
  // active list.
  decl_info_type* prev = info->prev;
  decl_info_type* next = info->next;
  Clear_record(info);
  info->spare[1] = 1;
  info->prev = prev;
  info->next = next;
}

decl_info_type* Copy_decl_info(const decl_info_type* info, bool copy_attributes) {
  if (!info) return nullptr;
  decl_info_type* copy = Duplicate_record(info);
  ++s_DeclInfoCount;
  Append_active(&active_decl_info_list, &last_active_decl_info_ptr, copy);
  // Without copy_attributes both records share one attributes record, so at most one of them may
  // later be freed with free_attributes.
  if (copy_attributes && info->attributes) copy->attributes = Copy_decl_attributes(info->attributes);
  return copy;
}

void Free_decl_info(decl_info_type** info, bool free_attributes) {
  decl_info_type* freed = *info;
  if (!freed) return;
  Unlink_active(&active_decl_info_list, &last_active_decl_info_ptr, freed);
  // When free_attributes is false the attributes stay alive on their own active list.
  if (free_attributes) Free_decl_attributes(&freed->attributes);
  Free_counted(info, &s_DeclInfoCount);
}

void Set_decl_info(decl_type* decl, decl_info_type* info) {
  decl->decl_info = info;
  // A null record only detaches: the old record still points at the declaration.
  if (!info) return;
  info->decl = decl;
  if (info->attributes) info->attributes->decl = decl;
}

void Set_decl_attributes(decl_type* decl, decl_attributes_type* attributes) {
  if (!decl->decl_info) Set_decl_info(decl, New_decl_info());
  // Attributes held before are replaced, not freed; they remain on their active list.
  decl->decl_info->attributes = attributes;
  if (attributes) attributes->decl = decl;
}

decl_info_type* Get_decl_info(const decl_type* decl) { return decl ? decl->decl_info : nullptr; }

decl_attributes_type* Get_decl_attributes(const decl_type* decl) {
  decl_info_type* info = Get_decl_info(decl);
  return info ? info->attributes : nullptr;
}

int32_t Decl_info_count() { return s_DeclInfoCount; }

void Get_decl_attributes_name(std::string* name, const decl_attributes_type* attributes) {
  if (!attributes || !attributes->id) {
    name->assign(1, '?');
    return;
  }
  *name = attributes->id->key;
  if (attributes->kind != type_decl_attributes) return;
  // The first match counts: "my type set type" becomes "my".
  size_t cut = name->find(" type");
  if (cut != std::string::npos) name->resize(cut);
}

const char* Decl_kind_name(decl_kind_type kind) { return kind >= 0 && kind < kDeclKinds ? kDeclNames[kind] : nullptr; }
