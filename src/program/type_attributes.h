// Type attributes: the type descriptions a tree builder attaches to names, and the shared primitive types.
#pragma once

#include <string>

#include "program/bitset.h"
#include "program/forward.h"

// The kinds of type description.
enum type_kind_type : int32_t {
  type_error = 0,        // no type
  type_boolean = 1,      // primitive
  type_char = 2,         // primitive
  type_byte = 3,         // primitive
  type_short = 4,        // primitive
  type_integer = 5,      // primitive
  type_long = 6,         // primitive
  type_scalar = 7,       // primitive
  type_double = 8,       // primitive
  type_complex = 9,      // primitive, two entries
  type_vector = 10,      // primitive, three entries
  type_enum = 11,        // detail.values
  type_alias = 12,       // detail.aliased
  type_array = 13,       // detail.rel_dims, element.type, abs_dims.count, base
  type_struct = 14,      // no further fields
  type_class = 15,       // detail.parent, element.interfaces
  type_class_alias = 16, // abs_dims.aliased_class
  type_code = 17,        // detail.code, two entries
  type_reference = 18,   // detail.referenced, two entries
};
constexpr int kTypeKinds = 19;

// One interface of a class's list of implemented interfaces.
struct type_attributes_list_type {
  type_attributes_type* type;       // the interface
  type_attributes_list_type* next;  // the next interface
};

// A type description.
struct type_attributes_type {
  hashtable_entry_type* id;  // the type's name
  bool named;                // given at creation
  int32_t size;              // data entries of a value: 2 for complex, code and reference, 3 for vector, else 1
  type_kind_type kind;       // the kind, which selects the union members below
  union {
    symbol_table_type* values;          // enum: the symbol table of its values
    type_attributes_type* aliased;      // alias: the aliased type
    int32_t rel_dims;                   // array: relative dimensions, 1 at creation
    type_attributes_type* parent;       // class: the parent class
    code_attributes_type* code;         // code: the code attributes
    type_attributes_type* referenced;   // reference: the referenced type
  } detail;
  union {
    type_attributes_type* type;              // array: the element type (the next inner array)
    type_attributes_list_type* interfaces;   // class: the implemented interfaces
  } element;
  union {
    int32_t count;                          // array: absolute dimensions, 1 at creation
    type_attributes_type* aliased_class;    // class alias: the aliased class
  } abs_dims;
  type_attributes_type* base;  // array: the innermost non-array element type
};

// A reference to a type description.
struct type_attributes_ref_type {
  type_attributes_type* type;  // the type
  int32_t spare;               // cleared at creation; not used by the player
};

// A signature of a subprogram type: a kind, the names of one list and an id.
struct signature_type {
  uint8_t kind;                 // the kind of signature
  hashtable_entry_type* names;  // the names, in order, linked through their next
  hashtable_entry_type* id;     // an id whose value is declaration attributes; may be null
};

// The description of a subprogram type.
struct code_attributes_type {
  code_kind_type kind;                // the code kind
  symbol_table_type* id_tables[5];    // parameters, optional parameters, a second pair of lists, a further list
  signature_type* signatures[3];      // signatures one to three
  expr_attributes_type* answer;       // questions: the answer's attributes
};

// Type kind sets, built by Init_types_attributes.
extern OVBitSet primitive_type_kinds;   // 1-10
extern OVBitSet enum_type_kinds;        // 1, 2, 11
extern OVBitSet integer_type_kinds;     // 3-6
extern OVBitSet scalar_type_kinds;      // 7-10
extern OVBitSet math_type_kinds;        // 3-10
extern OVBitSet structured_type_kinds;  // 14-15
extern OVBitSet class_type_kinds;       // 15-16
extern OVBitSet reference_type_kinds;   // 13-15
extern OVBitSet complex_type_kinds;     // 11-17

// Builds the type kind sets.
void Init_types_attributes();

// Releases the shared primitive type descriptions (the only ones the model owns).
void Free_types_attributes();

// A new type description: null for kind 0, else with the size of its kind; arrays start with one relative and
// one absolute dimension. A kind outside 0-18 is error type 17.
type_attributes_type* New_type_attributes(type_kind_type kind, bool named);

// Frees a type description (not its name entry) and clears the caller's pointer.
void Free_type_attributes(type_attributes_type** type);

// A new reference record to a type.
type_attributes_ref_type* New_type_attributes_ref(type_attributes_type* type);

// Frees a reference record and clears the caller's pointer.
void Free_type_attributes_ref(type_attributes_ref_type** ref);

// An alias of a type, with its named flag and size.
type_attributes_type* New_alias_type_attributes(type_attributes_type* type);

// A reference to a type.
type_attributes_type* New_reference_type_attributes(type_attributes_type* type);

// Follows aliases and class aliases to a type that is neither.
type_attributes_type* Unalias_type_attributes(type_attributes_type* type);

// The referenced type of a reference, else the type itself.
type_attributes_type* Deref_type_attributes(type_attributes_type* type);

// Replaces *type by an array of dims relative dimensions whose element is the old type.
void Dim_type_attributes(type_attributes_type** type, int32_t dims);

// Adds dims dimensions at the innermost level: *type becomes its unaliased self; a non-array is dimensioned
// as by Dim_type_attributes; for an array, a new array of dims dimensions over the old base becomes the
// element of the innermost array of the chain, and every array of the chain gains dims absolute dimensions.
void Dim_base_type_attributes(type_attributes_type** type, int32_t dims);

// The base of an array, else the type itself.
type_attributes_type* Base_type_attributes(type_attributes_type* type);

// Through one reference and all aliases: the absolute dimensions of an array, else 0.
int32_t Get_data_abs_dims(type_attributes_type* type);

// Through one reference and all aliases: the relative dimensions of an array, else 0.
int32_t Get_data_rel_dims(type_attributes_type* type);

// The type's name; "?" for null or an unnamed type.
void Get_type_attributes_name(std::string* name, const type_attributes_type* type);

// The declaration of a declared type (an enumeration, alias, struct or class), through the declaration
// attributes its name holds; null for a null, unnamed or primitive type.
decl_type* Get_type_decl(const type_attributes_type* type);

// Prints the kind's name; another value is error type 17.
void Write_type_kind(type_kind_type kind);

// Prints a description of a type: "integer", "struct point", "scalar array[,]", "shape name",
// "integer reference", "nil reference" for null; aliases print what they alias. Kind 0 is error type 17.
void Write_type_attributes(const type_attributes_type* type);

// Makes the shared named types: one per primitive kind, string (char dimensioned once) and string array.
void Init_prim_type_attributes();

// The shared type of a primitive kind (1-10), null before Init_prim_type_attributes; another kind is
// error type 17.
type_attributes_type* Get_prim_type_attributes(type_kind_type kind);

// The shared string type and string-array type, null before Init_prim_type_attributes.
type_attributes_type* Get_string_type_attributes();
type_attributes_type* Get_string_array_type_attributes();
