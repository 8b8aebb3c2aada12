// Type attributes: kinds and kind sets, records, alias and array queries, and the shared primitive types.
#include "program/type_attributes.h"

#include <algorithm>
#include <iterator>

#include "foundation/console.h"
#include "foundation/hashtable.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/model_support.h"

// Builds, wraps, queries and prints type descriptions, and keeps the shared primitive, string and
// string-array records. An alias, reference or array points at the type it wraps and does not copy
// it, so one record can sit below many others. Arrays form a chain through element.type, and each
// array also stores its total dimensions and its base, which the two Dim functions keep in step.
// Init_types_attributes has to fill the kind sets before Get_type_decl relies on them, and
// Init_prim_type_attributes has to run before the shared types can be fetched.
OVBitSet primitive_type_kinds;
OVBitSet enum_type_kinds;
OVBitSet integer_type_kinds;
OVBitSet scalar_type_kinds;
OVBitSet math_type_kinds;
OVBitSet structured_type_kinds;
OVBitSet class_type_kinds;
OVBitSet reference_type_kinds;
OVBitSet complex_type_kinds;

namespace {

// Indexed by kind value, so the order must follow type_kind_type; the assertion below checks the
// number of names, not their order. The primitive names also become the ids of the shared types.
const char* const kTypeKindNames[] = {
    "error",  "boolean", "char",  "byte",  "short", "integer", "long",        "scalar", "double",    "complex",
    "vector", "enum",    "alias", "array", "struct", "class",  "class alias", "code",   "reference",
};
static_assert(std::size(kTypeKindNames) == kTypeKinds, "one name per type kind");

// The shared named types, indexed by primitive kind (slot 0 unused), and the string types.
type_attributes_type* s_PrimTypes[type_vector + 1];
type_attributes_type* s_StringType;
type_attributes_type* s_StringArrayType;

// Data entries of a value of a kind.
int32_t Kind_size(type_kind_type kind) {
  if (kind == type_complex || kind == type_code || kind == type_reference) return 2;
  return kind == type_vector ? 3 : 1;
}

// The type itself, or the referenced type of a reference, with aliases removed before and after.
type_attributes_type* Data_type(type_attributes_type* type) {
  // One reference at most is looked through: a reference to an alias of an array gives the array,
  // but a reference to a reference gives the inner reference, which then counts as having no
  // dimensions.
  type = Unalias_type_attributes(type);
  if (type && type->kind == type_reference) type = Unalias_type_attributes(type->detail.referenced);
  return type;
}

}  // namespace

void Init_types_attributes() {
  Set_members(&primitive_type_kinds, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
  Set_members(&enum_type_kinds, {1, 2, 11});
  Set_members(&integer_type_kinds, {3, 4, 5, 6});
  Set_members(&scalar_type_kinds, {7, 8, 9, 10});
  Set_members(&math_type_kinds, {3, 4, 5, 6, 7, 8, 9, 10});
  Set_members(&structured_type_kinds, {14, 15});
  Set_members(&class_type_kinds, {15, 16});
  Set_members(&reference_type_kinds, {13, 14, 15});
  Set_members(&complex_type_kinds, {11, 12, 13, 14, 15, 16, 17});
}

void Free_types_attributes() {
  // Taken by reference so that the slot itself becomes null, not a copy of it;
  // Get_prim_type_attributes then returns null until the types are made again.
  for (type_attributes_type*& type : s_PrimTypes) Free_type_attributes(&type);
  Free_type_attributes(&s_StringType);
  Free_type_attributes(&s_StringArrayType);
}

type_attributes_type* New_type_attributes(type_kind_type kind, bool named) {
  if (kind < 0 || kind >= kTypeKinds) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  // Kind 0 stands for "no type" and gives null without an error, unlike a kind out of range.
  if (kind == type_error) return nullptr;
  auto* type = Allocate_record<type_attributes_type>();
  type->kind = kind;
  type->named = named;
  type->size = Kind_size(kind);
  // Both counts share a union with pointers of other kinds, so they are set for arrays alone.
  if (kind == type_array) {
    type->detail.rel_dims = 1;
    type->abs_dims.count = 1;
  }
  return type;
}

// Releases this one record; the types it aliases, references or holds as elements stay, since
// others may point at them.
void Free_type_attributes(type_attributes_type** type) {
  OVFree(*type);
  *type = nullptr;
}

type_attributes_ref_type* New_type_attributes_ref(type_attributes_type* type) {
  auto* ref = Allocate_record<type_attributes_ref_type>();
  ref->type = type;
  return ref;
}

void Free_type_attributes_ref(type_attributes_ref_type** ref) {
  OVFree(*ref);
  *ref = nullptr;
}

type_attributes_type* New_alias_type_attributes(type_attributes_type* type) {
  type_attributes_type* alias = New_type_attributes(type_alias, type && type->named);
  // Kind_size gives 1 for an alias, so the size is taken over from the target: an alias of a
  // vector has size 3. An alias of null keeps size 1.
  if (type) alias->size = type->size;
  alias->detail.aliased = type;
  return alias;
}

type_attributes_type* New_reference_type_attributes(type_attributes_type* type) {
  type_attributes_type* reference = New_type_attributes(type_reference, false);
  reference->detail.referenced = type;
  return reference;
}

type_attributes_type* Unalias_type_attributes(type_attributes_type* type) {
  // The two alias kinds keep their target in different unions, so the kind must be tested before
  // the target is read.
  while (type && (type->kind == type_alias || type->kind == type_class_alias))
    type = type->kind == type_alias ? type->detail.aliased : type->abs_dims.aliased_class;
  return type;
}

// Strips one reference and no aliases: an alias of a reference comes back unchanged.
type_attributes_type* Deref_type_attributes(type_attributes_type* type) {
  return type && type->kind == type_reference ? type->detail.referenced : type;
}

void Dim_type_attributes(type_attributes_type** type, int32_t dims) {
  type_attributes_type* element = *type;
  type_attributes_type* array = New_type_attributes(type_array, false);
  array->detail.rel_dims = dims;
  array->element.type = element;
  // Aliases are removed just to look for an inner array; the element and a non-array base are
  // stored as given, so Write_type_attributes prints the alias's own name. Example: 1 dimension
  // over a scalar array with 2 gives 1 relative and 1 + 2 = 3 absolute dimensions, with base
  // scalar.
  type_attributes_type* inner = Unalias_type_attributes(element);
  if (inner && inner->kind == type_array) {
    array->base = inner->base;
    array->abs_dims.count = dims + inner->abs_dims.count;
  } else {
    array->base = element;
    array->abs_dims.count = dims;
  }
  *type = array;
}

void Dim_base_type_attributes(type_attributes_type** type, int32_t dims) {
  type_attributes_type* outer = Unalias_type_attributes(*type);
  *type = outer;
  if (!outer || outer->kind != type_array) {
    Dim_type_attributes(type, dims);
    return;
  }
  // The base remains right for the whole chain, because the new array is inserted just above it.
  // Example: adding 1 to a scalar array of 2 dimensions makes a 1-dimensional scalar array its
  // element and raises its absolute count to 3, while its relative count stays 2.
  type_attributes_type* innermost = outer->base;
  Dim_type_attributes(&innermost, dims);
  for (type_attributes_type* array = outer; array;) {
    // The arrays are changed in place, including those reached through an alias, so other holders
    // of them see the added dimensions too.
    array->abs_dims.count += dims;
    type_attributes_type* element = Unalias_type_attributes(array->element.type);
    if (!element || element->kind != type_array) {
      array->element.type = innermost;
      return;
    }
    array = element;
  }
}

// Aliases are not followed here: an alias of an array is returned as it is.
type_attributes_type* Base_type_attributes(type_attributes_type* type) {
  return type && type->kind == type_array ? type->base : type;
}

int32_t Get_data_abs_dims(type_attributes_type* type) {
  type = Data_type(type);
  return type && type->kind == type_array ? type->abs_dims.count : 0;
}

int32_t Get_data_rel_dims(type_attributes_type* type) {
  type = Data_type(type);
  return type && type->kind == type_array ? type->detail.rel_dims : 0;
}

void Get_type_attributes_name(std::string* name, const type_attributes_type* type) {
  *name = type && type->id ? type->id->key : "?";
}

decl_type* Get_type_decl(const type_attributes_type* type) {
  // The id of a shared primitive holds a pointer to its type description, not declaration
  // attributes, so primitives must be turned away before the id is read.
  if (!type || !type->id || primitive_type_kinds.In(type->kind)) return nullptr;
  const decl_attributes_type* attributes = Get_id_decl_attributes(type->id);
  return attributes ? attributes->decl : nullptr;
}

void Write_type_kind(type_kind_type kind) { Write_kind_name(kTypeKindNames, kTypeKinds, kind); }

void Write_type_attributes(const type_attributes_type* type) {
  if (!type) {
    OVPrintf("nil reference");
    return;
  }
  std::string name;
  Get_type_attributes_name(&name, type);
  switch (type->kind) {
    case type_boolean:
    case type_char:
    case type_byte:
    case type_short:
    case type_integer:
    case type_long:
    case type_scalar:
    case type_double:
    case type_complex:
    case type_vector:
      Write_type_kind(type->kind);
      return;
    case type_enum:
    case type_struct:
    case type_class:
      Write_type_kind(type->kind);
      OVPrintf(" %s", name.c_str());
      return;
    case type_alias:
      Write_type_attributes(type->detail.aliased);
      return;
    case type_class_alias:
      Write_type_attributes(type->abs_dims.aliased_class);
      return;
    case type_array:
      // The arrays made here have no id of their own, so the base supplies the name.
      Get_type_attributes_name(&name, type->base);
      OVPrintf("%s array", name.c_str());
      // One comma fewer than the outer array's relative dimensions: 3 gives "[,,]". The lower
      // limit of 0 keeps a negative number from becoming a huge size_t; dimensions of inner arrays
      // are not printed.
      OVPrintf("[%s]", std::string(size_t(std::max(type->detail.rel_dims - 1, 0)), ',').c_str());
      return;
    case type_code:
      if (type->detail.code) Write_code_kind(type->detail.code->kind);
      OVPrintf(" %s", name.c_str());
      return;
    case type_reference:
      Write_type_attributes(type->detail.referenced);
      OVPrintf(" reference");
      return;
    case type_error:
      break;
  }
  Bad_case(__FILE__, __LINE__);
}

void Init_prim_type_attributes() {
  // Makes a repeated call replace the earlier records; pointers fetched before it are no longer
  // valid.
  Free_types_attributes();
  for (int kind = type_boolean; kind <= type_vector; ++kind) {
    type_attributes_type* type = New_type_attributes(type_kind_type(kind), true);
    type->id = New_hashtable_entry(kTypeKindNames[kind], reinterpret_cast<intptr_t>(type));
    s_PrimTypes[kind] = type;
  }
  // Dim_type_attributes puts a new array record into the variable and leaves the shared char type
  // as it was. String thus has 1 absolute dimension and string array 1 + 1 = 2, both with base
  // char.
  s_StringType = s_PrimTypes[type_char];
  Dim_type_attributes(&s_StringType, 1);
  s_StringArrayType = s_StringType;
  Dim_type_attributes(&s_StringArrayType, 1);
}

type_attributes_type* Get_prim_type_attributes(type_kind_type kind) {
  if (kind < type_boolean || kind > type_vector) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  return s_PrimTypes[kind];
}

// Callers get the shared record itself: Dim_type_attributes wraps it unchanged, whereas
// Dim_base_type_attributes would alter it for all its users.
type_attributes_type* Get_string_type_attributes() { return s_StringType; }
type_attributes_type* Get_string_array_type_attributes() { return s_StringArrayType; }
