// The tree reader's declarations, codes, types and instructions.
#include "program/asm_field_reader.h"
#include "program/assemble_frame.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/instructs.h"
#include "program/types.h"

namespace {

// The largest implementation kind (3, native), method kind (4) and class kind (4, alias).
constexpr int32_t kLargestImplementation = 3;
constexpr int32_t kLargestMethodKind = 4;

// The fields are walked first because both back links depend on the kind and pointers that the
// walk stores.
void Read_decl_fields(decl_type* decl) {
  tree_field_order::Walk_decl_fields(decl, Asm_fields());
  // A type or code read as "nil" is null and gets no back link; otherwise the node points back to
  // the declaration that holds it.
  if (decl->kind == type_decl && decl->type) decl->type->decl = decl;
  if (decl->kind >= code_decl && decl->code) decl->code->decl = decl;
}

// A dynamic method with an index enters its class's dispatch table, which the class made after reading its
// parent: the class must have been read that far.
void Enter_virtual_method(code_type* code) {
  // Methods of other kinds leave here without a look at their class, so their type may be null or
  // not read yet.
  if (!dynamic_method_set.In(code->method_kind)) return;
  type_type* type = code->type;
  if (!type || !Asm_node_read(type) || type->kind != class_type || !type->dispatch_table) Asm_error();
  // Index 0 takes no entry in the table, yet the class checks above still apply to such a method.
  if (code->method_index != 0) Set_asm_virtual_method(type, code);
}

// The three range checks come before Enter_virtual_method, which passes the index on to the
// dispatch table. They can only follow the walk, since that is what stores the values.
void Read_code_fields(code_type* code) {
  tree_field_order::Walk_code_fields(code, Asm_fields());
  if (code->implementation < 0 || code->implementation > kLargestImplementation) Asm_error();
  if (code->method_kind < 0 || code->method_kind > kLargestMethodKind) Asm_error();
  // The upper bound is inclusive, unlike a plain array index, because 0 stands for no entry.
  if (code->method_index < 0 || code->method_index > kDispatchTableSize) Asm_error();
  Enter_virtual_method(code);
}

void Read_type_fields(type_type* type) {
  tree_field_order::Walk_type_fields(type, Asm_fields());
  // The class kind is tested only for class types; for other kinds of type its value is not looked
  // at.
  if (type->kind == class_type && (type->class_kind < 0 || type->class_kind >= kClassKinds)) Asm_error();
}

}  // namespace

decl_type* Assemble_decl() {
  return Read_asm_node<decl_type>(
      asm_decl_family, kDeclRefMnemonic, Ref_asm_decl,
      [](int32_t kind) { return New_asm_decl(decl_kind_type(kind)); }, Read_decl_fields);
}

decl_type* Assemble_decls() { return Read_asm_list<decl_type>(asm_decl_block, Assemble_decl); }

void Assemble_data_decl_properties(data_decl_type* data) {
  tree_field_order::Walk_data_properties(data, Asm_fields());
}

code_type* Assemble_code() {
  return Read_asm_node<code_type>(
      asm_code_family, kCodeRefMnemonic, Ref_asm_code,
      [](int32_t kind) { return New_asm_code(code_kind_type(kind)); }, Read_code_fields);
}

type_type* Assemble_type() {
  return Read_asm_node<type_type>(
      asm_type_family, kTypeRefMnemonic, Ref_asm_type,
      [](int32_t kind) { return New_asm_type(type_decl_kind_type(kind)); }, Read_type_fields);
}

// Instructions have no reference form and no block: each is made with New_instruct.
bool Assemble_instruct_into(instruct_type** slot) {
  uint32_t key = Assemble_mnemonic_key();
  *slot = nullptr;
  // The null just stored in the slot ends the caller's list here.
  if (key == Asm_key(kNilMnemonic)) return false;
  int32_t kind = 0;
  if (!Found_asm_kind(asm_instruct_family, key, &kind)) Asm_error();
  Asm_nesting nesting(kMaxAsmDepth);
  // The charge comes before the allocation, so an instruction beyond the memory limit is refused
  // before it is made.
  Charge_asm_memory(sizeof(instruct_type));
  *slot = New_instruct(instruct_kind_type(kind));
  tree_field_order::Walk_instruct_fields(*slot, Asm_fields());
  return true;
}

instruct_type* Assemble_instruct() {
  instruct_type* instruct = nullptr;
  Assemble_instruct_into(&instruct);
  return instruct;
}

// The tail points at the slot the next instruction goes into: first, then the next field of the
// one just read. With two instructions, the closing "nil" writes null into the second one's next;
// with "nil" at once, first stays null.
instruct_type* Assemble_instructs() {
  instruct_type* first = nullptr;
  instruct_type** tail = &first;
  while (Assemble_instruct_into(tail)) tail = &(*tail)->next;
  return first;
}
