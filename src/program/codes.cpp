// Code nodes, their kind and method sets, and the code queries over declaration attributes.
#include "program/codes.h"

#include <iterator>

#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/model_support.h"
#include "program/type_attributes.h"

// Keeps the pool of code nodes and answers questions about declaration attributes that describe
// code. New_code and Copy_code draw on one free list and one counter, and Free_code returns nodes
// to them. The kind and method sets are plain globals that stay unfilled until Init_code_types and
// Init_codes run, so both calls come before any use of a set. The Found_ queries take the set from
// the caller and share two helpers, one for the described type and one for the declaration's
// implementation kind.
OVBitSet special_code_kinds;
OVBitSet procedural_code_kinds;
OVBitSet functional_code_kinds;
OVBitSet static_method_set;
OVBitSet dynamic_method_set;
OVBitSet overrideable_method_set;

namespace {

int32_t s_CodeCount = 0;               // codes alive
code_type* s_CodeFree = nullptr;       // recycled codes

// Indexed by the kind's value, so the order must follow the enumeration: kind 4 gives "shader".
const char* const kCodeNames[] = {"verb", "question", "constructor", "destructor",
                                  "shader", "shape", "picture", "anim"};
static_assert(std::size(kCodeNames) == kCodeKinds, "one name per code kind");

// The implementation kind of a prototype.
constexpr int32_t kPrototypeImplementation = 2;

// The code of the declaration that attributes describe, when they describe a code type of a kind in the set.
bool Code_attributes_in(const decl_attributes_type* attributes, const OVBitSet& set) {
  if (!attributes) return false;
  const type_attributes_type* type = Unalias_type_attributes(attributes->type);
  // The kind is tested before detail.code is read, because that member is meaningful only for a
  // code type.
  return type && type->kind == type_code && type->detail.code && set.In(type->detail.code->kind);
}

// The implementation kind of the code of the declaration that attributes belong to; -1 when there is none.
int32_t Implementation_of(const decl_attributes_type* attributes) {
  // The attributes are not tested for null here; callers run Code_attributes_in first, which
  // answers false for null.
  const decl_type* decl = attributes->decl;
  return decl && decl->code ? decl->code->implementation : -1;
}

}  // namespace

void Init_code_types() {
  // The three sets split the eight kinds between them, each kind in exactly one; a new kind needs
  // a place here too.
  Set_members(&special_code_kinds, {constructor, destructor});
  Set_members(&procedural_code_kinds, {verb, shape, picture, anim});
  Set_members(&functional_code_kinds, {question, shader});
}

void Init_codes() {
  Set_members(&static_method_set, {0, 1});
  Set_members(&dynamic_method_set, {2, 3, 4});
  Set_members(&overrideable_method_set, {2, 3});
  s_CodeCount = 0;
  Release_records(&s_CodeFree, &code_type::next);
}

code_type* New_code(code_kind_type kind, decl_type* decl) {
  // Refused before a record is taken, so a bad kind changes neither the free list nor the counter.
  if (!Valid_code_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  code_type* code = Take_counted(&s_CodeFree, &s_CodeCount);
  Init_code(code, kind);
  if (decl) {
    code->decl = decl;
    decl->code = code;
  }
  return code;
}

void Init_code(code_type* code, code_kind_type kind) {
  // A bad kind leaves the record as it was; Init_zeroed_code then reports it.
  if (Valid_code_kind(kind)) Clear_record(code);
  Init_zeroed_code(code, kind);
}

code_type* Copy_code(const code_type* code) { return Copy_recycled(code, &s_CodeFree, &s_CodeCount); }

code_type* Copy_codes(const code_type* list) { return Copy_list(list, Copy_code); }

void Free_code(code_type** code) { Recycle(code, &s_CodeFree, &s_CodeCount); }

void Free_codes(code_type** list) { Free_list(list, Free_code); }

int32_t Code_count() { return s_CodeCount; }

void Write_code_kind(code_kind_type kind) { Write_kind_name(kCodeNames, kCodeKinds, kind); }

bool Found_code_attributes(const decl_attributes_type* attributes, const OVBitSet& set) {
  return Code_attributes_in(attributes, set);
}

bool Found_method_attributes(const decl_attributes_type* attributes, const OVBitSet& set) {
  if (!Code_attributes_in(attributes, set)) return false;
  int32_t implementation = Implementation_of(attributes);
  // The test for 0 or more excludes the -1 of a declaration without code. Such a declaration is
  // neither a method nor a prototype, though Found_code_attributes may still accept it.
  return implementation >= 0 && implementation != kPrototypeImplementation;
}

bool Found_proto_attributes(const decl_attributes_type* attributes, const OVBitSet& set) {
  return Code_attributes_in(attributes, set) && Implementation_of(attributes) == kPrototypeImplementation;
}

const char* Code_kind_name(code_kind_type kind) { return kind >= 0 && kind < kCodeKinds ? kCodeNames[kind] : nullptr; }
