// Expression nodes, their kinds and kind sets, and expression debug records.
#pragma once

#include "program/addrs.h"
#include "program/bitset.h"
#include "program/forward.h"
#include "program/model_support.h"

// The kinds of expression; part of the applet format. Each comment names the operand member the kind uses.
// The typed array families (142-156, 159-173, 174-188, 189-203) each run through the fifteen element types
// boolean, char, byte, short, integer, long, scalar, double, complex, vector, array, struct, static struct,
// proto, reference.
enum expr_kind_type : int32_t {
  error_expr = 0,                       // no operands
  not_op = 1,                           // unary: operand
  byte_negate = 2,                      // unary: operand
  short_negate = 3,                     // unary: operand
  integer_negate = 4,                   // unary: operand
  long_negate = 5,                      // unary: operand
  scalar_negate = 6,                    // unary: operand
  double_negate = 7,                    // unary: operand
  complex_negate = 8,                   // unary: operand
  vector_negate = 9,                    // unary: operand
  address_op = 10,                      // unary: operand
  deref_op = 11,                        // unary: operand
  byte_to_short = 12,                   // unary: operand
  short_to_integer = 13,                // unary: operand
  integer_to_long = 14,                 // unary: operand
  integer_to_scalar = 15,               // unary: operand
  long_to_scalar = 16,                  // unary: operand
  long_to_double = 17,                  // unary: operand
  scalar_to_double = 18,                // unary: operand
  scalar_to_complex = 19,               // unary: operand
  vector_x = 20,                        // unary: operand
  vector_y = 21,                        // unary: operand
  vector_z = 22,                        // unary: operand
  new_struct_fn = 23,                   // unary: operand
  dim_array_fn = 24,                    // unary: operand
  min_fn = 25,                          // unary: operand
  max_fn = 26,                          // unary: operand
  num_fn = 27,                          // unary: operand
  and_op = 28,                          // binary: flag, left, right
  or_op = 29,                           // binary: flag, left, right
  and_if_op = 30,                       // binary: flag, left, right
  or_if_op = 31,                        // binary: flag, left, right
  boolean_equal = 32,                   // binary: flag, left, right
  boolean_not_equal = 33,               // binary: flag, left, right
  char_equal = 34,                      // binary: flag, left, right
  char_not_equal = 35,                  // binary: flag, left, right
  byte_equal = 36,                      // binary: flag, left, right
  byte_not_equal = 37,                  // binary: flag, left, right
  byte_less_than = 38,                  // binary: flag, left, right
  byte_greater_than = 39,               // binary: flag, left, right
  byte_less_equal = 40,                 // binary: flag, left, right
  byte_greater_equal = 41,              // binary: flag, left, right
  byte_add = 42,                        // binary: flag, left, right
  byte_subtract = 43,                   // binary: flag, left, right
  byte_multiply = 44,                   // binary: flag, left, right
  byte_divide = 45,                     // binary: flag, left, right
  byte_mod = 46,                        // binary: flag, left, right
  short_equal = 47,                     // binary: flag, left, right
  short_not_equal = 48,                 // binary: flag, left, right
  short_less_than = 49,                 // binary: flag, left, right
  short_greater_than = 50,              // binary: flag, left, right
  short_less_equal = 51,                // binary: flag, left, right
  short_greater_equal = 52,             // binary: flag, left, right
  short_add = 53,                       // binary: flag, left, right
  short_subtract = 54,                  // binary: flag, left, right
  short_multiply = 55,                  // binary: flag, left, right
  short_divide = 56,                    // binary: flag, left, right
  short_mod = 57,                       // binary: flag, left, right
  integer_equal = 58,                   // binary: flag, left, right
  integer_not_equal = 59,               // binary: flag, left, right
  integer_less_than = 60,               // binary: flag, left, right
  integer_greater_than = 61,            // binary: flag, left, right
  integer_less_equal = 62,              // binary: flag, left, right
  integer_greater_equal = 63,           // binary: flag, left, right
  integer_add = 64,                     // binary: flag, left, right
  integer_subtract = 65,                // binary: flag, left, right
  integer_multiply = 66,                // binary: flag, left, right
  integer_divide = 67,                  // binary: flag, left, right
  integer_mod = 68,                     // binary: flag, left, right
  long_equal = 69,                      // binary: flag, left, right
  long_not_equal = 70,                  // binary: flag, left, right
  long_less_than = 71,                  // binary: flag, left, right
  long_greater_than = 72,               // binary: flag, left, right
  long_less_equal = 73,                 // binary: flag, left, right
  long_greater_equal = 74,              // binary: flag, left, right
  long_add = 75,                        // binary: flag, left, right
  long_subtract = 76,                   // binary: flag, left, right
  long_multiply = 77,                   // binary: flag, left, right
  long_divide = 78,                     // binary: flag, left, right
  long_mod = 79,                        // binary: flag, left, right
  scalar_equal = 80,                    // binary: flag, left, right
  scalar_not_equal = 81,                // binary: flag, left, right
  scalar_less_than = 82,                // binary: flag, left, right
  scalar_greater_than = 83,             // binary: flag, left, right
  scalar_less_equal = 84,               // binary: flag, left, right
  scalar_greater_equal = 85,            // binary: flag, left, right
  scalar_add = 86,                      // binary: flag, left, right
  scalar_subtract = 87,                 // binary: flag, left, right
  scalar_multiply = 88,                 // binary: flag, left, right
  scalar_divide = 89,                   // binary: flag, left, right
  scalar_exponent = 90,                 // binary: flag, left, right
  double_equal = 91,                    // binary: flag, left, right
  double_not_equal = 92,                // binary: flag, left, right
  double_less_than = 93,                // binary: flag, left, right
  double_greater_than = 94,             // binary: flag, left, right
  double_less_equal = 95,               // binary: flag, left, right
  double_greater_equal = 96,            // binary: flag, left, right
  double_add = 97,                      // binary: flag, left, right
  double_subtract = 98,                 // binary: flag, left, right
  double_multiply = 99,                 // binary: flag, left, right
  double_divide = 100,                  // binary: flag, left, right
  double_exponent = 101,                // binary: flag, left, right
  complex_equal = 102,                  // binary: flag, left, right
  complex_not_equal = 103,              // binary: flag, left, right
  complex_add = 104,                    // binary: flag, left, right
  complex_subtract = 105,               // binary: flag, left, right
  complex_multiply = 106,               // binary: flag, left, right
  complex_divide = 107,                 // binary: flag, left, right
  vector_equal = 108,                   // binary: flag, left, right
  vector_not_equal = 109,               // binary: flag, left, right
  vector_add = 110,                     // binary: flag, left, right
  vector_subtract = 111,                // binary: flag, left, right
  vector_vector_multiply = 112,         // binary: flag, left, right
  vector_vector_divide = 113,           // binary: flag, left, right
  vector_mod = 114,                     // binary: flag, left, right
  dot_product = 115,                    // binary: flag, left, right
  cross_product = 116,                  // binary: flag, left, right
  vector_parallel = 117,                // binary: flag, left, right
  vector_perpendicular = 118,           // binary: flag, left, right
  vector_scalar_multiply = 119,         // binary: flag, left, right
  vector_scalar_divide = 120,           // binary: flag, left, right
  array_ptr_equal = 121,                // binary: flag, left, right
  array_ptr_not_equal = 122,            // binary: flag, left, right
  struct_ptr_equal = 123,               // binary: flag, left, right
  struct_ptr_not_equal = 124,           // binary: flag, left, right
  proto_equal = 125,                    // binary: flag, left, right
  proto_not_equal = 126,                // binary: flag, left, right
  reference_equal = 127,                // binary: flag, left, right
  reference_not_equal = 128,            // binary: flag, left, right
  array_equal = 129,                    // binary: flag, left, right
  array_not_equal = 130,                // binary: flag, left, right
  array_expr_equal = 131,               // binary: flag, left, right
  array_expr_not_equal = 132,           // binary: flag, left, right
  struct_equal = 133,                   // binary: flag, left, right
  struct_not_equal = 134,               // binary: flag, left, right
  struct_expr_equal = 135,              // binary: flag, left, right
  struct_expr_not_equal = 136,          // binary: flag, left, right
  ptr_cast = 137,                       // type_op: type, operand
  type_query = 138,                     // type_op: type, operand
  complex_pair = 139,                   // tuple: first, second
  vector_triplet = 140,                 // tuple: first, second, third
  user_fn = 141,                        // call: method_call
  boolean_array_expr = 142,             // array_expr: bounds, elements
  char_array_expr = 143,                // array_expr: bounds, elements
  byte_array_expr = 144,                // array_expr: bounds, elements
  short_array_expr = 145,               // array_expr: bounds, elements
  integer_array_expr = 146,             // array_expr: bounds, elements
  long_array_expr = 147,                // array_expr: bounds, elements
  scalar_array_expr = 148,              // array_expr: bounds, elements
  double_array_expr = 149,              // array_expr: bounds, elements
  complex_array_expr = 150,             // array_expr: bounds, elements
  vector_array_expr = 151,              // array_expr: bounds, elements
  array_array_expr = 152,               // array_expr: bounds, elements
  struct_array_expr = 153,              // array_expr: bounds, elements
  static_struct_array_expr = 154,       // array_expr: bounds, elements
  proto_array_expr = 155,               // array_expr: bounds, elements
  reference_array_expr = 156,           // array_expr: bounds, elements
  subarray_expr = 157,                  // subarray: row_bounds, elements
  element_expr = 158,                   // item: element
  boolean_array_dim = 159,              // array_dim: bounds
  char_array_dim = 160,                 // array_dim: bounds
  byte_array_dim = 161,                 // array_dim: bounds
  short_array_dim = 162,                // array_dim: bounds
  integer_array_dim = 163,              // array_dim: bounds
  long_array_dim = 164,                 // array_dim: bounds
  scalar_array_dim = 165,               // array_dim: bounds
  double_array_dim = 166,               // array_dim: bounds
  complex_array_dim = 167,              // array_dim: bounds
  vector_array_dim = 168,               // array_dim: bounds
  array_array_dim = 169,                // array_dim: bounds, element_new_expr
  struct_array_dim = 170,               // array_dim: bounds, element_new_expr
  static_struct_array_dim = 171,        // array_dim: bounds, element_type, element_init_stmt
  proto_array_dim = 172,                // array_dim: bounds
  reference_array_dim = 173,            // array_dim: bounds
  boolean_array_deref = 174,            // array_deref: indices, array, value_expr
  char_array_deref = 175,               // array_deref: indices, array, value_expr
  byte_array_deref = 176,               // array_deref: indices, array, value_expr
  short_array_deref = 177,              // array_deref: indices, array, value_expr
  integer_array_deref = 178,            // array_deref: indices, array, value_expr
  long_array_deref = 179,               // array_deref: indices, array, value_expr
  scalar_array_deref = 180,             // array_deref: indices, array, value_expr
  double_array_deref = 181,             // array_deref: indices, array, value_expr
  complex_array_deref = 182,            // array_deref: indices, array, value_expr
  vector_array_deref = 183,             // array_deref: indices, array, value_expr
  array_array_deref = 184,              // array_deref: indices, array, value_expr
  struct_array_deref = 185,             // array_deref: indices, array, value_expr
  static_struct_array_deref = 186,      // array_deref: indices, array, value_expr, element_type
  proto_array_deref = 187,              // array_deref: indices, array, value_expr
  reference_array_deref = 188,          // array_deref: indices, array, value_expr
  boolean_array_subrange = 189,         // subrange: indices, bounds, array, value_expr, flag
  char_array_subrange = 190,            // subrange: indices, bounds, array, value_expr, flag
  byte_array_subrange = 191,            // subrange: indices, bounds, array, value_expr, flag
  short_array_subrange = 192,           // subrange: indices, bounds, array, value_expr, flag
  integer_array_subrange = 193,         // subrange: indices, bounds, array, value_expr, flag
  long_array_subrange = 194,            // subrange: indices, bounds, array, value_expr, flag
  scalar_array_subrange = 195,          // subrange: indices, bounds, array, value_expr, flag
  double_array_subrange = 196,          // subrange: indices, bounds, array, value_expr, flag
  complex_array_subrange = 197,         // subrange: indices, bounds, array, value_expr, flag
  vector_array_subrange = 198,          // subrange: indices, bounds, array, value_expr, flag
  array_array_subrange = 199,           // subrange: indices, bounds, array, value_expr, flag
  struct_array_subrange = 200,          // subrange: indices, bounds, array, value_expr, flag
  static_struct_array_subrange = 201,   // subrange: indices, bounds, array, value_expr, flag, element_type
  proto_array_subrange = 202,           // subrange: indices, bounds, array, value_expr, flag
  reference_array_subrange = 203,       // subrange: indices, bounds, array, value_expr, flag
  array_base = 204,                     // base_array: array; run-time addr, handle
  struct_expr = 205,                    // struct_list: count, elements
  struct_new = 206,                     // new_struct: type, init_stmt
  struct_deref = 207,                   // access: struct_expr, field, flags
  struct_offset = 208,                  // access: struct_expr, field, flags
  field_deref = 209,                    // access: struct_expr, field
  field_offset = 210,                   // access: struct_expr, field
  struct_base = 211,                    // base: type; run-time memref
  static_struct_base = 212,             // static_base: type; run-time addr
  global_identifier = 213,              // global_index
  local_identifier = 214,               // local_offset
  nested_identifier = 215,              // nested_id: static_levels, dynamic_levels, local
  field_identifier = 216,               // field_index
  itself = 217,                         // no operands
  new_itself = 218,                     // new_self_type
  implicit_expr = 219,                  // referred_expr
  true_val = 220,                       // no operands
  false_val = 221,                      // no operands
  char_lit = 222,                       // char_value
  enum_lit = 223,                       // enum_value
  byte_lit = 224,                       // byte_value
  short_lit = 225,                      // short_value
  integer_lit = 226,                    // integer_value
  long_lit = 227,                       // long_value
  scalar_lit = 228,                     // scalar_value
  double_lit = 229,                     // double_value
  complex_lit = 230,                    // complex_value
  vector_lit = 231,                     // vector_value
  nil_array = 232,                      // no operands
  nil_struct = 233,                     // no operands
  nil_proto = 234,                      // no operands
  nil_reference = 235,                  // no operands
};
constexpr int kExprKinds = 236;

// Operands of the unary operators and functions (1-27).
struct unary_operands_type {
  expr_type* operand;  // the operand (owned)
};

// Operands of the binary operators (28-136).
struct binary_operands_type {
  bool flag;         // cleared at creation; not stored in the file
  expr_type* left;   // the left operand (owned)
  expr_type* right;  // the right operand (owned)
};

// Operands of ptr_cast and type_query (137, 138).
struct type_op_operands_type {
  type_type* type;     // the target class (shared)
  expr_type* operand;  // the object (owned)
};

// Operands of complex_pair and vector_triplet (139, 140).
struct tuple_operands_type {
  expr_type* first;   // real part, or x (owned)
  expr_type* second;  // imaginary part, or y (owned)
  expr_type* third;   // vector_triplet: z (owned)
};

// Operands of user_fn (141).
struct call_operands_type {
  stmt_type* method_call;  // the method call whose code answers the value (owned)
};

// Operands of the typed array expressions (142-156).
struct array_expr_operands_type {
  array_bounds_list_type* bounds;  // the bounds (owned)
  expr_type* elements;             // the elements; a subarray_expr item stands for a nested row (owned)
};

// Operands of subarray_expr (157), a nested row.
struct subarray_expr_operands_type {
  array_bounds_type* row_bounds;  // the row's bounds (shared)
  expr_type* elements;            // the row's elements (owned)
};

// Operands of element_expr (158).
struct item_operands_type {
  expr_type* element;  // the element (owned)
};

// Operands of the array dimensions (159-173).
struct array_dim_operands_type {
  array_bounds_list_type* bounds;  // the bounds (owned)
  expr_type* element_new_expr;     // 169, 170: makes each element (owned)
  type_type* element_type;         // 171: the static struct element type (shared)
  stmt_type* element_init_stmt;    // 171: initialises each element (owned)
};

// Operands of the array element accesses (174-188).
struct array_deref_operands_type {
  array_index_list_type* indices;  // the indices (owned)
  expr_type* array;                // the array expression (owned)
  expr_type* value_expr;           // gives the element's attributes; not evaluated (shared)
  type_type* element_type;         // 186: the static struct element type, whose data_size is the width (shared)
};

// Operands of the array subranges (189-203).
struct subrange_operands_type {
  array_index_list_type* indices;  // the indices (owned)
  array_bounds_list_type* bounds;  // the bounds, linked to the indices (owned)
  expr_type* array;                // the array expression (owned)
  expr_type* value_expr;           // gives the element's attributes; not evaluated (shared)
  type_type* element_type;         // 201: the static struct element type (shared)
};

// Operands of array_base (204).
struct base_array_operands_type {
  expr_type* array;  // the array expression (shared)
  addr_type addr;    // run time: the array's address, stored by the interpreter
  int32_t handle;    // run time: the array's handle, stored by the interpreter
};

// Operands of struct_expr (205).
struct struct_list_operands_type {
  int32_t count;        // the number of elements
  expr_type* elements;  // the elements (owned)
};

// Operands of struct_new (206).
struct new_struct_operands_type {
  type_type* type;       // the struct or class (shared)
  stmt_type* init_stmt;  // run after the new instance is made (owned)
};

// Operands of struct_deref, struct_offset, field_deref and field_offset (207-210).
struct access_operands_type {
  expr_type* struct_expr;  // 207, 208: the instance or its address (owned); 209, 210: the type's base (shared)
  expr_type* field;        // the field identifier (owned)
  bool flags[2];           // 207, 208: cleared at creation; not stored in the file
};

// Operands of struct_base (211).
struct base_operands_type {
  type_type* type;  // the struct or class (shared)
  int32_t memref;   // run time: the memref of the current instance
};

// Operands of static_struct_base (212).
struct static_base_operands_type {
  type_type* type;  // the struct or class (shared)
  addr_type addr;   // run time: the address of the current static instance
};

// Operands of nested_identifier (215).
struct nested_id_operands_type {
  int32_t static_levels;   // static links followed after the dynamic ones
  int32_t dynamic_levels;  // dynamic links followed first
  expr_type* local;        // the local_identifier whose offset selects the entry (owned)
};

// The value of complex_lit (230).
struct complex_value_type {
  float real;       // the real part
  float imaginary;  // the imaginary part
};

// The value of vector_lit (231).
struct vector_value_type {
  float x;  // x
  float y;  // y
  float z;  // z
};

// An expression.
struct expr_type {
  expr_type* next;            // the next expression of a list; also the free-list link
  expr_info_type* expr_info;  // the debug record; null in a loaded applet
  int32_t asm_index;          // 1-based node number in the textual tree; 0 for nodes made at run time
  expr_kind_type kind;        // the kind, which selects the operand member
  union {                     // the operands of the kind; unused ones are null or zero
    unary_operands_type unary;
    binary_operands_type binary;
    type_op_operands_type type_op;
    tuple_operands_type tuple;
    call_operands_type call;
    array_expr_operands_type array_expr;
    subarray_expr_operands_type subarray;
    item_operands_type item;
    array_dim_operands_type array_dim;
    array_deref_operands_type array_deref;
    subrange_operands_type subrange;
    base_array_operands_type base_array;
    struct_list_operands_type struct_list;
    new_struct_operands_type new_struct;
    access_operands_type access;
    base_operands_type base;
    static_base_operands_type static_base;
    int32_t global_index;            // global_identifier: the global's data-stack index
    int32_t local_offset;            // local_identifier: the entry within the current frame, 1-based
    nested_id_operands_type nested_id;
    int32_t field_index;             // field_identifier: the entry within the instance, 1-based
    type_type* new_self_type;        // new_itself: the type (shared)
    expr_type* referred_expr;        // implicit_expr: the expression referred to (shared)
    char char_value;                 // char_lit
    uint8_t byte_value;              // byte_lit
    int32_t enum_value;              // enum_lit
    int32_t short_value;             // short_lit, held in 32 bits
    int32_t integer_value;           // integer_lit
    int32_t long_value;              // long_lit
    float scalar_value;              // scalar_lit
    double double_value;             // double_lit
    complex_value_type complex_value;  // complex_lit
    vector_value_type vector_value;    // vector_lit; the zero vector at creation
  };
};

// The debug record of an expression; made only with attributes.
struct expr_info_type {
  expr_attributes_type* attributes;  // the attributes
  int32_t spare;                     // 0; not used by the player
  bool spare_flag;                   // false; not used by the player
};

// Expression kind sets, built by Init_exprs. Operators:
extern OVBitSet unary_operator_set;            // 1-27
extern OVBitSet simple_binary_operator_set;    // 28-128
extern OVBitSet compound_binary_operator_set;  // 129-136
extern OVBitSet binary_operator_set;           // 28-136
extern OVBitSet integer_fn_set;                // 25-27
extern OVBitSet scalar_fn_set;                 // 1-27
// Operators by type:
extern OVBitSet byte_operator_set;     // 42-46
extern OVBitSet short_operator_set;    // 53-57
extern OVBitSet integer_operator_set;  // 64-68
extern OVBitSet long_operator_set;     // 75-79
extern OVBitSet scalar_operator_set;   // 20-22, 86-90, 115
extern OVBitSet double_operator_set;   // 97-101
extern OVBitSet complex_operator_set;  // 104-107
extern OVBitSet vector_operator_set;   // 110-114, 116-120
// Comparisons:
extern OVBitSet boolean_rel_op_set;    // 32-33
extern OVBitSet char_rel_op_set;       // 34-35
extern OVBitSet byte_rel_op_set;       // 36-41
extern OVBitSet short_rel_op_set;      // 47-52
extern OVBitSet integer_rel_op_set;    // 58-63
extern OVBitSet long_rel_op_set;       // 69-74
extern OVBitSet scalar_rel_op_set;     // 80-85
extern OVBitSet double_rel_op_set;     // 91-96
extern OVBitSet complex_rel_op_set;    // 102-103
extern OVBitSet vector_rel_op_set;     // 108-109
extern OVBitSet ptr_rel_op_set;        // 121-124
extern OVBitSet proto_rel_op_set;      // 125-126
extern OVBitSet reference_rel_op_set;  // 127-128
extern OVBitSet array_rel_op_set;      // 129-132
extern OVBitSet struct_rel_op_set;     // 133-136
extern OVBitSet enum_rel_op_set;       // 32-35
extern OVBitSet numerical_rel_op_set;  // 36-41, 47-52, 58-63, 69-74, 80-85, 91-96, 102-103, 108-109
extern OVBitSet rel_op_set;            // the numerical ones, 32-35, 121-136
// Result types:
extern OVBitSet boolean_expr_set;  // rel_op_set, 220-221
extern OVBitSet char_expr_set;     // 222
extern OVBitSet byte_expr_set;     // 42-46, 224
extern OVBitSet short_expr_set;    // 53-57, 225
extern OVBitSet integer_expr_set;  // 25-27, 64-68, 226
extern OVBitSet long_expr_set;     // 25-27, 75-79, 227
extern OVBitSet scalar_expr_set;   // 1-27, 86-90, 115, 228
extern OVBitSet double_expr_set;   // 1-27, 97-101, 229
extern OVBitSet complex_expr_set;  // 104-107, 230
extern OVBitSet vector_expr_set;   // 110-114, 116-120, 231
// Arrays and structs:
extern OVBitSet array_element_set;   // 142-158
extern OVBitSet array_dim_set;       // 159-173
extern OVBitSet array_deref_set;     // 174-203
extern OVBitSet array_subrange_set;  // 189-203
extern OVBitSet array_expr_set;      // 142-204
extern OVBitSet struct_deref_set;    // 207-210
extern OVBitSet struct_expr_set;     // 205-212
// Terms and names:
extern OVBitSet expr_term_set;            // 137-141
extern OVBitSet ptr_conversion_set;       // 137-138
extern OVBitSet deref_set;                // 11, 174-203, 207-210
extern OVBitSet identifier_set;           // 213-216
extern OVBitSet nonterminal_id_set;       // 10-11, 137-138, 142-212, 215
extern OVBitSet terminal_set;             // 213-235
extern OVBitSet literal_set;              // 220-235
extern OVBitSet scalar_literal_set;       // 228-231
extern OVBitSet terminal_attributes_set;  // 141-156, 213-217, 223
extern OVBitSet deref_expr_kinds;         // 11, 137, 174-203, 207-210, 213-216
extern OVBitSet dim_expr_kinds;           // 11, 159-203, 206-210, 213-216

// Builds every expression kind set (part of Init_exprs).
void Init_expr_sets();

// Builds every expression kind set; releases the free list and clears the expression counter.
void Init_exprs();

// A new expression of a kind, recycled first.
expr_type* New_expr(expr_kind_type kind);

// Whether a kind is one of the family's.
inline bool Valid_expr_kind(expr_kind_type kind) { return kind >= 0 && kind < kExprKinds; }
// Sets the kind and clears every other field (a vector_lit holds the zero vector, an array_base and a
// static_struct_base a stack address); a kind outside 0-235 is error type 17.
void Init_expr(expr_type* expr, expr_kind_type kind);
// Init_expr for a record that is all zero already (a node of a zero-filled block): sets the kind alone.
inline void Init_zeroed_expr(expr_type* expr, expr_kind_type kind) {
  if (!Valid_expr_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  expr->kind = kind;
}

// A copy with next cleared (operands shared), or copies of a list.
expr_type* Copy_expr(const expr_type* expr);
expr_type* Copy_exprs(const expr_type* list);

// Returns one node, or every node of a list, to the free list and clears the caller's pointer.
void Free_expr(expr_type** expr);
void Free_exprs(expr_type** list);

// The number of expression nodes alive.
int32_t Expr_count();

// A new debug record (made only with attributes).
expr_info_type* New_expr_info();

// Gives a record the values of a new one.
void Init_expr_info(expr_info_type* info);

// A new record with the same fields; with copy_attributes the attributes are copied too.
expr_info_type* Copy_expr_info(const expr_info_type* info, bool copy_attributes);

// Frees a record, and its attributes when asked; clears the caller's pointer.
void Free_expr_info(expr_info_type** info, bool free_attributes);

// The number of expression debug records alive.
int32_t Expr_info_count();

// The debug record of an expression, or null.
expr_info_type* Get_expr_info(const expr_type* expr);

// Stores a debug record in an expression and points its attributes back at the expression.
void Set_expr_info(expr_type* expr, expr_info_type* info);

// Gives an expression attributes, making its debug record when it has none.
void Set_expr_attributes(expr_type* expr, expr_attributes_type* attributes);

// The attributes that describe an expression's value: its own, the shared value attributes of a literal,
// those of the operand that names the value, or those of its result type; null when none apply.
expr_attributes_type* Get_expr_attributes(const expr_type* expr);

// Prints the kind's name; kind 8 and values outside 0-235 are error type 17.
void Write_expr_kind(expr_kind_type kind);

// The kind's name as Write_expr_kind prints it; null for a value outside the enumeration.
const char* Expr_kind_name(expr_kind_type kind);
