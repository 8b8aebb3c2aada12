// Statement nodes, their kinds and kind sets, case tables, shader data and statement debug records.
#pragma once

#include "program/bitset.h"
#include "program/forward.h"
#include "program/model_support.h"

// The kinds of statement; part of the applet format. Each comment names the operand member the kind uses.
// The typed groups follow the type order boolean, char, byte, short, integer, long, scalar, double, complex,
// vector, then array, struct, static struct, proto, reference.
enum stmt_kind_type : int32_t {
  null_stmt = 0,                        // no operands
  boolean_assign = 1,                   // assign: lhs, rhs
  char_assign = 2,                      // assign: lhs, rhs
  byte_assign = 3,                      // assign: lhs, rhs
  short_assign = 4,                     // assign: lhs, rhs
  integer_assign = 5,                   // assign: lhs, rhs
  long_assign = 6,                      // assign: lhs, rhs
  scalar_assign = 7,                    // assign: lhs, rhs
  double_assign = 8,                    // assign: lhs, rhs
  complex_assign = 9,                   // assign: lhs, rhs
  vector_assign = 10,                   // assign: lhs, rhs
  array_ptr_assign = 11,                // assign: lhs, rhs
  struct_ptr_assign = 12,               // assign: lhs, rhs
  proto_assign = 13,                    // assign: lhs, rhs, level
  reference_assign = 14,                // assign: lhs, rhs, level
  boolean_array_assign = 15,            // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  char_array_assign = 16,               // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  byte_array_assign = 17,               // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  short_array_assign = 18,              // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  integer_array_assign = 19,            // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  long_array_assign = 20,               // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  scalar_array_assign = 21,             // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  double_array_assign = 22,             // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  complex_array_assign = 23,            // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  vector_array_assign = 24,             // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  array_array_assign = 25,              // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  struct_array_assign = 26,             // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt, element_struct_expr
  static_struct_array_assign = 27,      // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt, element_type
  proto_array_assign = 28,              // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  reference_array_assign = 29,          // array_assign: lhs_subrange, rhs_subrange, new_bounds, element_stmt
  subarray_assign = 30,                 // subarray: lhs_subrange, rhs_subrange, inner_stmt
  boolean_array_expr_assign = 31,       // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  char_array_expr_assign = 32,          // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  byte_array_expr_assign = 33,          // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  short_array_expr_assign = 34,         // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  integer_array_expr_assign = 35,       // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  long_array_expr_assign = 36,          // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  scalar_array_expr_assign = 37,        // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  double_array_expr_assign = 38,        // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  complex_array_expr_assign = 39,       // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  vector_array_expr_assign = 40,        // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  array_array_expr_assign = 41,         // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  struct_array_expr_assign = 42,        // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt, element_struct_expr
  static_struct_array_expr_assign = 43, // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt, element_type
  proto_array_expr_assign = 44,         // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  reference_array_expr_assign = 45,     // array_assign: lhs_subrange, rhs_array, new_bounds, element_stmt
  subarray_expr_assign = 46,            // subarray: lhs_subrange, inner_stmt, rhs_array
  struct_assign = 47,                   // struct_copy: lhs, rhs, struct_type
  struct_base_assign = 48,              // base_assign: lhs, rhs, parent_copier, field_stmts
  struct_expr_assign = 49,              // refused by every operation
  struct_expr_ptr_assign = 50,          // refused by every operation
  if_then_else = 51,                    // if_else
  case_char_stmt = 52,                  // case_of
  case_enum_stmt = 53,                  // case_of
  while_loop = 54,                      // block: condition, decls, stmts
  for_loop = 55,                        // for_range
  for_each_stmt = 56,                   // for_each
  for_each_loop = 57,                   // each_loop
  for_each_list = 58,                   // each_list
  break_stmt = 59,                      // jump: loop (shared)
  continue_stmt = 60,                   // jump: loop (shared)
  loop_label_stmt = 61,                 // jump: loop (owned)
  return_stmt = 62,                     // no operands
  exit_stmt = 63,                       // no operands
  boolean_answer = 64,                  // answer: value
  char_answer = 65,                     // answer: value
  byte_answer = 66,                     // answer: value
  short_answer = 67,                    // answer: value
  integer_answer = 68,                  // answer: value
  long_answer = 69,                     // answer: value
  scalar_answer = 70,                   // answer: value
  double_answer = 71,                   // answer: value
  complex_answer = 72,                  // answer: value
  vector_answer = 73,                   // answer: value
  array_ptr_answer = 74,                // answer: value
  struct_ptr_answer = 75,               // answer: value
  proto_answer = 76,                    // answer: value
  reference_answer = 77,                // answer: value
  with_stmt = 78,                       // block: condition (the expression it evaluates), decls, stmts
  dim_stmt = 79,                        // create: lhs, rhs
  new_struct_stmt = 80,                 // create: lhs, rhs
  redim_stmt = 81,                      // create: lhs, rhs
  renew_struct_stmt = 82,               // create: lhs, rhs
  implicit_free_array_stmt = 83,        // implicit_free: var_expr
  implicit_free_struct_stmt = 84,       // implicit_free: var_expr
  implicit_free_reference_stmt = 85,    // implicit_free: var_expr
  implicit_free_params_stmt = 86,       // free_params: decl
  built_in_stmt = 87,                   // built_in: instruct
  static_method_stmt = 88,              // method
  dynamic_method_stmt = 89,             // method
  interface_method_stmt = 90,           // method
  proto_method_stmt = 91,               // method
};
constexpr int kStmtKinds = 92;

// Operands of the primitive, pointer, proto and reference assignments (1-14).
struct assign_operands_type {
  expr_type* lhs;  // the target's address
  expr_type* rhs;  // the value
  int32_t level;   // 13: the scope level of the target; kept but unused for 14
};

// Operands of the array and array-expression assignments (15-29, 31-45).
struct array_assign_operands_type {
  array_subrange_type* lhs_subrange;   // the target
  array_subrange_type* rhs_subrange;   // 15-29: the source
  expr_type* rhs_array;                // 31-45: the array expression (shared)
  array_bounds_list_type* new_bounds;  // the bounds of the array made when the target is nil (shared)
  stmt_type* element_stmt;             // run per element, or a chain of subarray statements
  expr_type* element_struct_expr;      // 26 and 42: makes each new struct element
  type_type* element_type;             // 27 and 43: the static struct element type (shared)
};

// Operands of the further dimensions of array assignments (30, 46).
struct subarray_assign_operands_type {
  array_subrange_type* lhs_subrange;  // the target
  array_subrange_type* rhs_subrange;  // 30: the source
  expr_type* rhs_array;               // 46: the array expression (shared)
  stmt_type* inner_stmt;              // the next dimension's statement or the element statement
};

// Operands of struct_assign (47).
struct struct_copy_operands_type {
  expr_type* lhs;          // the target
  expr_type* rhs;          // the source
  type_type* struct_type;  // the struct or class (shared)
};

// Operands of struct_base_assign (48), the copier of a struct or class.
struct base_assign_operands_type {
  expr_type* lhs;             // a struct-base expression
  expr_type* rhs;             // a struct-base expression
  stmt_type* parent_copier;   // the parent class's copier (shared); null for structs and root classes
  stmt_type* field_stmts;     // one assignment per field
};

// Operands of if_then_else (51).
struct if_else_operands_type {
  expr_type* condition;  // the condition
  decl_type* then_decls; // declarations of the then branch
  stmt_type* then_stmts; // statements of the then branch
  decl_type* else_decls; // declarations of the else branch
  stmt_type* else_stmts; // statements of the else branch
  bool spare_flag;       // cleared at creation; not used by the player
};

// Operands of case_char_stmt and case_enum_stmt (52, 53).
struct case_of_operands_type {
  expr_type* selector;                  // the selector
  switch_array_type* case_table;        // the cases by value 0-256
  decl_type* else_decls;                // declarations of the else branch
  stmt_type* else_stmts;                // statements of the else branch
  case_constant_type* case_constants;   // the cases in source order
};

// Operands of while_loop and with_stmt (54, 78).
struct block_operands_type {
  expr_type* condition;  // the loop condition; for with_stmt the expression it evaluates
  decl_type* decls;      // the body's declarations
  stmt_type* stmts;      // the body
};

// Operands of for_loop (55).
struct for_range_operands_type {
  decl_type* counter_decl;  // the counter
  expr_type* first_expr;    // the start value
  expr_type* last_expr;     // the end value
  decl_type* decls;         // the body's declarations
  stmt_type* stmts;         // the body
};

// Operands of for_each_stmt (56), the body of one element.
struct for_each_operands_type {
  decl_type* counter_decl;  // the reference variable
  expr_type* element_expr;  // the element
  decl_type* decls;         // the body's declarations
  stmt_type* stmts;         // the body
};

// Operands of for_each_loop (57).
struct each_loop_operands_type {
  array_subrange_type* subrange;  // the dimension walked
  stmt_type* inner_stmt;          // a for_each_stmt or a further for_each_loop
};

// Operands of for_each_list (58).
struct each_list_operands_type {
  decl_type* counter_decl;  // the iterator
  expr_type* first_expr;    // the first element
  expr_type* next_expr;     // the element after the iterator's
  decl_type* decls;         // the body's declarations
  stmt_type* stmts;         // the body
};

// Operands of break_stmt, continue_stmt and loop_label_stmt (59-61).
struct jump_operands_type {
  stmt_type* loop;  // 59, 60: the loop left or resumed (shared); 61: the labelled loop (owned)
};

// Operands of the answers (64-77).
struct answer_operands_type {
  expr_type* value;  // the answered value
};

// Operands of dim_stmt, new_struct_stmt, redim_stmt and renew_struct_stmt (79-82).
struct create_operands_type {
  expr_type* lhs;  // the variable; renew_struct_stmt may have none
  expr_type* rhs;  // the dimension or creation expression
};

// Operands of the implicit frees of arrays, structs and references (83-85).
struct implicit_free_operands_type {
  expr_type* var_expr;  // the var_expr of the freed variable's declaration (shared)
};

// Operands of implicit_free_params_stmt (86).
struct free_params_operands_type {
  decl_type* decl;  // the code declaration whose parameters are released (shared)
};

// Operands of built_in_stmt (87).
struct built_in_operands_type {
  instruct_type* instruct;  // the console instruction
};

// Operands of the method calls (88-91).
struct method_operands_type {
  code_type* code;                   // the code named (shared)
  expr_type* proto_expr;             // proto_method_stmt: yields the subprogram and its static link
  stmt_type* receiver_stmts;         // assigns the receiver; the first one's rhs is the receiver expression
  stmt_type* param_stmts;            // assign the parameters
  stmt_type* optional_param_stmts;   // assign the optional parameters the caller gives
  stmt_type* return_stmts;           // copy the return values out after the body
  stmt_type* after_stmts;            // run after the return statements
  stmt_data_type* shader_data;       // shapes: the attached shader calls
};

// A statement.
struct stmt_type {
  stmt_type* next;             // the next statement of the list; also the free-list link
  stmt_info_type* stmt_info;   // the debug record; null when the debug file gave no line
  int32_t asm_index;           // 1-based node number in the textual tree; 0 for nodes made at run time
  stmt_kind_type kind;         // the kind, which selects the operand member
  union {                      // the operands of the kind; unused ones are null
    assign_operands_type assign;
    array_assign_operands_type array_assign;
    subarray_assign_operands_type subarray;
    struct_copy_operands_type struct_copy;
    base_assign_operands_type base_assign;
    if_else_operands_type if_else;
    case_of_operands_type case_of;
    block_operands_type block;
    for_range_operands_type for_range;
    for_each_operands_type for_each;
    each_loop_operands_type each_loop;
    each_list_operands_type each_list;
    jump_operands_type jump;
    answer_operands_type answer;
    create_operands_type create;
    implicit_free_operands_type implicit_free;
    free_params_operands_type free_params;
    built_in_operands_type built_in;
    method_operands_type method;
  };
};

// The number of entries of a case table: case values 0 to 256.
constexpr int32_t kSwitchArraySize = 257;

// A case table.
struct switch_array_type {
  switch_case_type* cases[kSwitchArraySize];  // the case of each value, or null
  switch_array_type* next;                    // the link of the free list
};

// One case of a case table.
struct switch_case_type {
  decl_type* decls;        // the case's declarations
  stmt_type* stmts;        // the case's statements
  switch_case_type* next;  // the link of the free list
};

// One case constant of a case statement.
struct case_constant_type {
  expr_type* expr;           // the constant's expression; null in a loaded tree
  int32_t value;             // the case table index of the case
  case_constant_type* next;  // the next constant, in source order; also the free-list link
};

// The shader calls attached to a shape call.
struct stmt_data_type {
  stmt_type* shader_stmt;       // the shader method call; may be null
  stmt_type* edge_shader_stmt;  // the edge-shader method call; may be null
  stmt_data_type* next;         // the link of the free list
};

// The debug record of a statement.
struct stmt_info_type {
  stmt_attributes_type* attributes;  // null in a loaded applet
  int32_t spare[2];                  // 0 and 1 at creation; not used by the player
  bool spare_flag;                   // cleared at creation; not used by the player
  int32_t line;                      // the source line reported by run-time errors
  stmt_type* stmt;                   // the statement
  stmt_info_type* prev;              // the previous record of the active list
  stmt_info_type* next;              // the next record of the active list, or of the free list
};

// The active list of all statement debug records, in creation order.
extern stmt_info_type* active_stmt_info_list;
extern stmt_info_type* last_active_stmt_info_ptr;

// Statement kind sets, built by Init_stmts.
extern OVBitSet primitive_assign_stmt_set;   // 1-10
extern OVBitSet reference_assign_stmt_set;   // 11-14
extern OVBitSet simple_assign_stmt_set;      // 1-14
extern OVBitSet array_data_assign_stmt_set;  // 15-30
extern OVBitSet array_expr_assign_stmt_set;  // 31-46
extern OVBitSet array_assign_stmt_set;       // 15-46
extern OVBitSet struct_assign_stmt_set;      // 47-50
extern OVBitSet complex_assign_stmt_set;     // 15-50
extern OVBitSet assign_stmt_set;             // 1-50
extern OVBitSet conditional_stmt_set;        // 51-53
extern OVBitSet looping_stmt_set;            // 54-58, 61
extern OVBitSet method_stmt_set;             // 88-91
extern OVBitSet decl_stmt_set;               // 51-58, 61, 78: statements owning declaration or statement lists
extern OVBitSet answer_stmt_set;             // 64-77
extern OVBitSet return_stmt_set;             // 62, 64-77
extern OVBitSet implicit_free_stmt_set;      // 83-86
extern OVBitSet implicit_stmt_set;           // 0, 15-46, 57, 61

// Builds the statement kind sets; clears the statement counter, the free lists and the active list.
void Init_stmts();

// Clears the free lists and counters of case tables, cases, case constants, shader data and statement debug
// records, and empties the active list (part of Init_stmts).
void Init_stmt_records();

// A new statement of a kind, recycled or new.
stmt_type* New_stmt(stmt_kind_type kind);

// Whether a kind is one of the family's: kinds 49 and 50 are never made, and every operation refuses them.
inline bool Valid_stmt_kind(stmt_kind_type kind) {
  return kind >= 0 && kind < kStmtKinds && kind != struct_expr_assign && kind != struct_expr_ptr_assign;
}
// Sets the kind and clears every other field; kinds 49, 50 and those outside 0-91 are error type 17.
void Init_stmt(stmt_type* stmt, stmt_kind_type kind);
// Init_stmt for a record that is all zero already (a node of a zero-filled block): sets the kind alone.
inline void Init_zeroed_stmt(stmt_type* stmt, stmt_kind_type kind) {
  if (!Valid_stmt_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  stmt->kind = kind;
}

// A copy with next cleared (every operand shared, the shader data too), or copies of a list.
stmt_type* Copy_stmt(const stmt_type* stmt);
stmt_type* Copy_stmts(const stmt_type* list);

// Recycles one statement node, or every node of a list, and clears the caller's pointer.
void Free_stmt(stmt_type** stmt);
void Free_stmts(stmt_type** list);

// The number of statement nodes alive.
int32_t Stmt_count();

// Zeroed records, recycled or new.
switch_array_type* New_switch_array();
switch_case_type* New_switch_case();
case_constant_type* New_case_constant();
stmt_data_type* New_stmt_data();

// Shallow copies with the link cleared.
switch_array_type* Copy_switch_array(const switch_array_type* table);
switch_case_type* Copy_switch_case(const switch_case_type* entry);
case_constant_type* Copy_case_constant(const case_constant_type* constant);
stmt_data_type* Copy_stmt_data(const stmt_data_type* data);

// Recycle a record (or every case constant of a list) and clear the caller's pointer.
void Free_switch_array(switch_array_type** table);
void Free_switch_case(switch_case_type** entry);
void Free_case_constant(case_constant_type** constant);
void Free_case_constants(case_constant_type** list);
void Free_stmt_data(stmt_data_type** data);

// A zeroed debug record (second spare word 1) appended to the active list.
stmt_info_type* New_stmt_info();

// Gives a record the values of a new one without touching the active list.
void Init_stmt_info(stmt_info_type* info);

// A new record on the active list with the same attributes, line and statement; with copy_attributes the
// attributes are copied too.
stmt_info_type* Copy_stmt_info(const stmt_info_type* info, bool copy_attributes);

// Unlinks a record from the active list, frees its attributes when asked, recycles it, clears the pointer.
void Free_stmt_info(stmt_info_type** info, bool free_attributes);

// The number of statement debug records alive.
int32_t Stmt_info_count();

// The debug record of a statement, or its attributes; null when missing.
stmt_info_type* Get_stmt_info(const stmt_type* stmt);
stmt_attributes_type* Get_stmt_attributes(const stmt_type* stmt);

// Stores a debug record in a statement; a record points back at it and brings its attributes along.
void Set_stmt_info(stmt_type* stmt, stmt_info_type* info);

// Gives a statement attributes, making its debug record when it has none.
void Set_stmt_attributes(stmt_type* stmt, stmt_attributes_type* attributes);

// Prints the kind's name; another value is error type 17.
void Write_stmt_kind(stmt_kind_type kind);

// The kind's name as Write_stmt_kind prints it; null for a value outside the enumeration.
const char* Stmt_kind_name(stmt_kind_type kind);

// Whether a list always ends in a break, continue or return; in a return; in an answer.
bool Stmts_break(const stmt_type* list);
bool Stmts_return(const stmt_type* list);
bool Stmts_answer(const stmt_type* list);
