// Type nodes of enumerations, aliases, structs and classes; dispatch tables and interface references.
#pragma once

#include <cstddef>
#include <string>

#include "program/forward.h"
#include "program/model_support.h"

// The kinds of type declaration; part of the applet format.
enum type_decl_kind_type : int32_t {
  enum_type = 0,    // a name only
  alias_type = 1,   // a name only
  struct_type = 2,  // base_expr, fields, copier
  class_type = 3,   // every field
};
constexpr int kTypeDeclKinds = 4;

// The kinds of class. Only interfaces behave differently in the model.
enum class_kind_type : int32_t {
  normal_class = 0,     // a class
  abstract_class = 1,   // a class without instances of its own
  final_class = 2,      // a class without subclasses
  interface_class = 3,  // an interface: class membership goes through `interfaces`
  alias_class = 4,      // another name of a class
};
constexpr int kClassKinds = 5;

// The number of method slots of a dispatch table; method indices run from 1 to it.
constexpr int32_t kDispatchTableSize = 256;

// A class's methods by method index. A table holds its slots from the first to `capacity`; every slot above is
// empty. The tables made here hold all of them, the tree reader's only those their class reaches.
struct dispatch_table_type {
  int32_t count;                          // the number of methods
  int32_t capacity;                       // the slots held
  dispatch_table_type* next;              // the link of the free list
  code_type* slots[kDispatchTableSize];   // slots[n - 1] holds the code of method index n
};

// The bytes of a table that holds the given number of slots.
constexpr size_t Dispatch_table_bytes(int32_t capacity) {
  return offsetof(dispatch_table_type, slots) + size_t(capacity) * sizeof(code_type*);
}

// An interface that a class implements.
struct type_reference_type {
  type_type* type;             // the interface class
  int32_t method_offset;       // added to an interface method's index to find its slot in the class's table
  type_reference_type* next;   // the next interface
};

// A type.
struct type_type {
  decl_type* decl;                     // the type declaration
  int32_t asm_index;                   // 1-based node number in the textual tree; 0 for nodes made at run time
  type_type* next;                     // link of type lists
  bool is_static;                      // structs and classes: instances live in consecutive data entries
  int32_t data_size;                   // structs and classes: data entries of one instance
  type_decl_kind_type kind;            // the kind
  expr_type* base_expr;                // structs and classes: struct_base or static_struct_base expression
  decl_type* fields;                   // structs and classes: the own field declarations
  stmt_type* copier;                   // structs and copyable classes: the struct_base_assign that copies
  class_kind_type class_kind;          // classes: the kind of class
  bool copyable;                       // classes: take part in struct assignment
  bool spare_flag;                     // classes: cleared at creation; not used by the player
  type_type* parent;                   // classes: the base class; null for a root class
  type_reference_type* interfaces;     // classes: the implemented interfaces with their method offsets
  decl_type* member_decls;             // classes: methods and other members
  dispatch_table_type* dispatch_table; // classes: the methods by index
  decl_type* more_fields;              // classes: further instance fields, treated after `fields`
  decl_type* static_members;           // classes: class-level data made once
  stmt_type* static_stmts;             // classes: run once after static_members
  code_type* constructor;              // classes: may be null
  code_type* destructor;               // classes: may be null
};

// Clears the type counter and the free lists of type references and dispatch tables.
void Init_types();

// A new type of a kind; when decl is given, the type and the declaration point at each other.
type_type* New_type(type_decl_kind_type kind, decl_type* decl);

// Whether a kind is one of the family's.
inline bool Valid_type_kind(type_decl_kind_type kind) { return kind >= 0 && kind < kTypeDeclKinds; }
// Sets the kind and clears every other field; a kind outside 0-3 is error type 17.
void Init_type(type_type* type, type_decl_kind_type kind);
// Init_type for a record that is all zero already (a node of a zero-filled block): sets the kind alone.
inline void Init_zeroed_type(type_type* type, type_decl_kind_type kind) {
  if (!Valid_type_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  type->kind = kind;
}

// A copy with next cleared (lists and tables shared), or copies of every type of a list.
type_type* Copy_type(const type_type* type);
type_type* Copy_types(const type_type* list);

// Frees one type node, or every node of a list, and clears the caller's pointer.
void Free_type(type_type** type);
void Free_types(type_type** list);

// The number of type nodes alive.
int32_t Type_count();

// An empty dispatch table (count 0, every slot null) that holds every slot, recycled or new.
dispatch_table_type* New_dispatch_table();

// Gives a table the count and every slot of another (the slots the other does not hold are null).
void Copy_dispatch_table(dispatch_table_type* table, const dispatch_table_type* source);

// Recycles a table and clears the caller's pointer.
void Free_dispatch_table(dispatch_table_type** table);

// Whether a method index lies in 1..256; the tree reader refuses any other as invalid data.
inline bool Valid_method_index(int32_t index) { return index >= 1 && index <= kDispatchTableSize; }

// The code in slot index of a table; null for a null table or an index outside the slots it holds.
inline code_type* Get_virtual_method(const dispatch_table_type* table, int32_t index) {
  return table && Valid_method_index(index) && index <= table->capacity ? table->slots[index - 1] : nullptr;
}

// A reference to a type with offset 0, recycled or new.
type_reference_type* New_type_ref(type_type* type);

// Recycles one reference, or every reference of a list, and clears the caller's pointer.
void Free_type_ref(type_reference_type** ref);
void Free_type_refs(type_reference_type** list);

// Stores code in the slot of its method index in the type's dispatch table (made when missing); an index
// outside 1..256 is refused with error type 9.
void Set_virtual_method(type_type* type, code_type* code);

// Appends code as method count + 1 and gives it that index; a full table refuses with error type 9.
void Add_virtual_method(type_type* type, code_type* code);

// Appends other's methods in slot order after type's own, renumbering each appended code.
void Add_virtual_methods(type_type* type, const type_type* other);

// New takes old's method index and replaces old in type's table.
void Override_virtual_method(code_type* old_code, code_type* new_code, type_type* type);

// Whether an object of class type is a member of class target (through its parents, or for an interface
// through the direct interfaces of each class of the chain).
bool Member_class(const type_type* type, const type_type* target);

// The offset of an interface's methods in a class's dispatch table; *found tells whether the class (or an
// ancestor, or an interface it implements) is or implements the interface.
int32_t Find_method_offset(const type_type* type, const type_type* interface, bool* found);

// True for a class that is not static and has no parent.
bool Root_class(const type_type* type);

// The constructor or destructor code; the abstract destructor is what the garbage collector runs.
code_type* Get_type_constructor(const type_type* type);
code_type* Get_type_destructor(const type_type* type);
code_type* Get_abstract_type_destructor(const type_type* type);

// The copier of a struct or class; another kind is error type 17 and gives null.
stmt_type* Get_type_copier(const type_type* type);

// The name of a code's declaration ("?" when unnamed); for a method, the class's name, "'s " and its name.
void Get_method_name(std::string* name, const code_type* code);

// Print the kind's name; another value is error type 17.
void Write_type_decl_kind(type_decl_kind_type kind);

// The kind's name as Write_type_decl_kind prints it; null for a value outside the enumeration.
const char* Type_decl_kind_name(type_decl_kind_type kind);
void Write_class_kind(class_kind_type kind);
