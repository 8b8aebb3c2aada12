// Declaration nodes, their debug records and the declaration kind sets.
#pragma once

#include <string>

#include "program/bitset.h"
#include "program/forward.h"
#include "program/model_support.h"

// The kinds of declaration; part of the applet format. The fields each kind uses are named after it.
enum decl_kind_type : int32_t {
  null_decl = 0,             // no further fields
  type_decl = 1,             // `type`
  boolean_decl = 2,          // `data`
  char_decl = 3,             // `data`
  byte_decl = 4,             // `data`
  short_decl = 5,            // `data`
  integer_decl = 6,          // `data`
  long_decl = 7,             // `data`
  scalar_decl = 8,           // `data`
  double_decl = 9,           // `data`
  complex_decl = 10,         // `data`
  vector_decl = 11,          // `data`
  array_decl = 12,           // `data` with `new_expr`
  struct_decl = 13,          // `data` with `new_expr`
  static_struct_decl = 14,   // `data` and `static_type`
  reference_decl = 15,       // `data`
  code_decl = 16,            // `data` and `code`
  code_array_decl = 17,      // `data` with `new_expr`, and `code`
  code_reference_decl = 18,  // `data` and `code`
};
constexpr int kDeclKinds = 19;

// The variable part of a data declaration (kinds 2-18).
struct data_decl_type {
  expr_type* var_expr;   // the expression that addresses the declared variable
  expr_type* new_expr;   // kinds 12, 13, 17: makes the initial array or struct; null starts as nil
  stmt_type* init_stmt;  // run after the variable is made; may be null
  bool is_static;        // made once in the static declaration pass
  bool is_native;        // bound to an engine-side global
  int32_t native_index;  // with is_native: the number of the engine-bound global
};

// A declaration.
struct decl_type {
  decl_info_type* decl_info;  // the debug record; null when the debug file gave none
  int32_t asm_index;          // 1-based node number in the textual tree; 0 for nodes made at run time
  decl_type* next;            // the next declaration of the list
  decl_kind_type kind;        // the kind, which selects the fields below
  type_type* type;            // kind 1: the declared type, which points back here
  data_decl_type data;        // kinds 2-18
  type_type* static_type;     // kind 14: the type of the static struct
  code_type* code;            // kinds 16-18: the declared subprogram, which points back here
};

// The debug record of a declaration.
struct decl_info_type {
  decl_attributes_type* attributes;  // the attributes; in a loaded applet only when the debug file names it
  int32_t spare[2];                  // 0 and 1 at creation; not used by the player
  int32_t position;                  // the declaration's number from the debug file, kept unchanged
  int32_t include_index;             // 1-based number of the include file that holds the declaration
  decl_type* decl;                   // the declaration
  decl_info_type* prev;              // the previous record of the active list
  decl_info_type* next;              // the next record of the active list
};

// The active list of all declaration debug records, in creation order.
extern decl_info_type* active_decl_info_list;
extern decl_info_type* last_active_decl_info_ptr;

// Declaration kind sets, built by Init_decls.
extern OVBitSet primitive_decl_set;  // 2-11
extern OVBitSet reference_decl_set;  // 12, 13, 15-18: storage holds a handle, memref, code or reference
extern OVBitSet data_decl_set;       // 2-18

// Builds the declaration kind sets and clears the declaration and debug-record counters and active list.
void Init_decls();

// A new declaration of a kind (error type 8 when the heap is exhausted).
decl_type* New_decl(decl_kind_type kind);

// Whether a kind is one of the family's.
inline bool Valid_decl_kind(decl_kind_type kind) { return kind >= 0 && kind < kDeclKinds; }
// Sets the kind and clears every other field; a kind outside 0-18 is error type 17.
void Init_decl(decl_type* decl, decl_kind_type kind);
// Init_decl for a record that is all zero already (a node of a zero-filled block): sets the kind alone.
inline void Init_zeroed_decl(decl_type* decl, decl_kind_type kind) {
  if (!Valid_decl_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  decl->kind = kind;
}

// A new declaration with every field copied and next cleared (debug record, expressions and code shared).
decl_type* Copy_decl(const decl_type* decl);

// Copies of every declaration of a list, in order.
decl_type* Copy_decls(const decl_type* list);

// Frees one declaration node and clears the caller's pointer.
void Free_decl(decl_type** decl);

// Frees every declaration node of a list and clears the caller's pointer.
void Free_decls(decl_type** list);

// The number of declaration nodes alive.
int32_t Decl_count();

// The var_expr of a data declaration; another kind is error type 17 and gives null.
expr_type* Get_decl_expr(const decl_type* decl);

// Prints the kind's name on standard output (kind 0 prints "type_decl").
void Write_decl_kind(decl_kind_type kind);

// The kind's name as Write_decl_kind prints it; null for a value outside the enumeration.
const char* Decl_kind_name(decl_kind_type kind);

// Derives is_static and is_native of a data declaration from declaration attributes (a tree builder's step).
void Set_decl_properties(decl_type* decl, decl_attributes_type* attributes);

// A zeroed debug record (second spare word 1) appended to the active list.
decl_info_type* New_decl_info();

// Gives a record the values of a new one without touching the active list.
void Init_decl_info(decl_info_type* info);

// A new record on the active list with the same attributes, numbers and declaration; with copy_attributes
// the attributes are copied too.
decl_info_type* Copy_decl_info(const decl_info_type* info, bool copy_attributes);

// Unlinks a record from the active list, frees its attributes when asked, frees it and clears the pointer.
void Free_decl_info(decl_info_type** info, bool free_attributes);

// Stores a debug record in a declaration; a record points back at it and brings its attributes along.
void Set_decl_info(decl_type* decl, decl_info_type* info);

// Gives a declaration attributes, making its debug record when it has none.
void Set_decl_attributes(decl_type* decl, decl_attributes_type* attributes);

// The debug record of a declaration, or null.
decl_info_type* Get_decl_info(const decl_type* decl);

// The attributes of a declaration, or null.
decl_attributes_type* Get_decl_attributes(const decl_type* decl);

// The number of declaration debug records alive.
int32_t Decl_info_count();

// The declaration's name from its attributes: "?" without attributes; a type declaration's name is cut
// before its first " type".
void Get_decl_attributes_name(std::string* name, const decl_attributes_type* attributes);
