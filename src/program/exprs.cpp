// Expression nodes: names, recycling, copies, debug records and the attributes of an expression's value.
#include "program/exprs.h"

#include <iterator>

#include "program/expr_attributes.h"
#include "program/model_support.h"
#include "program/type_attributes.h"

namespace {

// Manages the life of expression nodes and their debug records, and works out which attributes
// describe an expression's value. Nodes come from a shared free list and go back to it, while
// debug records are made and freed one by one; two counters track what is alive. Init_exprs has to
// run first, because the attribute lookup reads the kind sets it builds. That lookup prefers an
// expression's own attributes and otherwise follows operands until a literal, a result type or an
// expression with attributes settles the answer.
int32_t s_ExprCount = 0;          // expressions alive
int32_t s_ExprInfoCount = 0;      // expression debug records alive
// Chained through expr_type::next, the field that also links list members, so a node must be out
// of its list before it is recycled.
expr_type* s_ExprFree = nullptr;  // recycled expressions

// Indexed by kind, so the order must match the enumeration: entry 27 is num_fn, whose value is 27.
const char* const kExprNames[] = {
    "error_expr", "not_op", "byte_negate", "short_negate", "integer_negate", "long_negate", "scalar_negate",
    "double_negate", "complex_negate", "vector_negate", "address_op", "deref_op", "byte_to_short",
    "short_to_integer", "integer_to_long", "integer_to_scalar", "long_to_scalar", "long_to_double",
    "scalar_to_double", "scalar_to_complex", "vector_x", "vector_y", "vector_z", "new_struct_fn",
    "dim_array_fn", "min_fn", "max_fn", "num_fn", "and_op", "or_op", "and_if_op", "or_if_op", "boolean_equal",
    "boolean_not_equal", "char_equal", "char_not_equal", "byte_equal", "byte_not_equal", "byte_less_than",
    "byte_greater_than", "byte_less_equal", "byte_greater_equal", "byte_add", "byte_subtract", "byte_multiply",
    "byte_divide", "byte_mod", "short_equal", "short_not_equal", "short_less_than", "short_greater_than",
    "short_less_equal", "short_greater_equal", "short_add", "short_subtract", "short_multiply", "short_divide",
    "short_mod", "integer_equal", "integer_not_equal", "integer_less_than", "integer_greater_than",
    "integer_less_equal", "integer_greater_equal", "integer_add", "integer_subtract", "integer_multiply",
    "integer_divide", "integer_mod", "long_equal", "long_not_equal", "long_less_than", "long_greater_than",
    "long_less_equal", "long_greater_equal", "long_add", "long_subtract", "long_multiply", "long_divide",
    "long_mod", "scalar_equal", "scalar_not_equal", "scalar_less_than", "scalar_greater_than",
    "scalar_less_equal", "scalar_greater_equal", "scalar_add", "scalar_subtract", "scalar_multiply",
    "scalar_divide", "scalar_exponent", "double_equal", "double_not_equal", "double_less_than",
    "double_greater_than", "double_less_equal", "double_greater_equal", "double_add", "double_subtract",
    "double_multiply", "double_divide", "double_exponent", "complex_equal", "complex_not_equal", "complex_add",
    "complex_subtract", "complex_multiply", "complex_divide", "vector_equal", "vector_not_equal", "vector_add",
    "vector_subtract", "vector_vector_multiply", "vector_vector_divide", "vector_mod", "dot_product",
    "cross_product", "vector_parallel", "vector_perpendicular", "vector_scalar_multiply",
    "vector_scalar_divide", "array_ptr_equal", "array_ptr_not_equal", "struct_ptr_equal",
    "struct_ptr_not_equal", "proto_equal", "proto_not_equal", "reference_equal", "reference_not_equal",
    "array_equal", "array_not_equal", "array_expr_equal", "array_expr_not_equal", "struct_equal",
    "struct_not_equal", "struct_expr_equal", "struct_expr_not_equal", "ptr_cast", "type_query", "complex_pair",
    "vector_triplet", "user_fn", "boolean_array_expr", "char_array_expr", "byte_array_expr", "short_array_expr",
    "integer_array_expr", "long_array_expr", "scalar_array_expr", "double_array_expr", "complex_array_expr",
    "vector_array_expr", "array_array_expr", "struct_array_expr", "static_struct_array_expr",
    "proto_array_expr", "reference_array_expr", "subarray_expr", "element_expr", "boolean_array_dim",
    "char_array_dim", "byte_array_dim", "short_array_dim", "integer_array_dim", "long_array_dim",
    "scalar_array_dim", "double_array_dim", "complex_array_dim", "vector_array_dim", "array_array_dim",
    "struct_array_dim", "static_struct_array_dim", "proto_array_dim", "reference_array_dim",
    "boolean_array_deref", "char_array_deref", "byte_array_deref", "short_array_deref", "integer_array_deref",
    "long_array_deref", "scalar_array_deref", "double_array_deref", "complex_array_deref", "vector_array_deref",
    "array_array_deref", "struct_array_deref", "static_struct_array_deref", "proto_array_deref",
    "reference_array_deref", "boolean_array_subrange", "char_array_subrange", "byte_array_subrange",
    "short_array_subrange", "integer_array_subrange", "long_array_subrange", "scalar_array_subrange",
    "double_array_subrange", "complex_array_subrange", "vector_array_subrange", "array_array_subrange",
    "struct_array_subrange", "static_struct_array_subrange", "proto_array_subrange", "reference_array_subrange",
    "array_base", "struct_expr", "struct_new", "struct_deref", "struct_offset", "field_deref", "field_offset",
    "struct_base", "static_struct_base", "global_identifier", "local_identifier", "nested_identifier",
    "field_identifier", "itself", "new_itself", "implicit_expr", "true_val", "false_val", "char_lit",
    "enum_lit", "byte_lit", "short_lit", "integer_lit", "long_lit", "scalar_lit", "double_lit", "complex_lit",
    "vector_lit", "nil_array", "nil_struct", "nil_proto", "nil_reference",
};
// Checks the count alone; two swapped names would still compile.
static_assert(std::size(kExprNames) == kExprKinds, "one name per expression kind");

// The shared value attributes of a literal's type.
expr_attributes_type* Literal_attributes(const expr_type* expr) {
  switch (expr->kind) {
    case true_val:
    case false_val:
      return Get_prim_value_attributes(type_boolean);
    case char_lit:
      return Get_prim_value_attributes(type_char);
    case byte_lit:
      return Get_prim_value_attributes(type_byte);
    case short_lit:
      return Get_prim_value_attributes(type_short);
    case integer_lit:
      return Get_prim_value_attributes(type_integer);
    case long_lit:
      return Get_prim_value_attributes(type_long);
    case scalar_lit:
      return Get_prim_value_attributes(type_scalar);
    case double_lit:
      return Get_prim_value_attributes(type_double);
    case complex_lit:
      return Get_prim_value_attributes(type_complex);
    case vector_lit:
      return Get_prim_value_attributes(type_vector);
    case enum_lit:
      // An enum literal has no shared entry, so its own record must supply the attributes.
      // Get_expr_attributes has already looked there before it calls this, so on that path the
      // answer is null.
      return expr->expr_info ? expr->expr_info->attributes : nullptr;
    case nil_array:
    case nil_struct:
    case nil_proto:
    case nil_reference:
      // The four nil kinds share the attributes of type_error instead of those of an array,
      // struct, proto or reference type.
      return Get_prim_value_attributes(type_error);
    default:
      break;
  }
  // The cases cover 220-235, the whole of literal_set, so a kind gets here just when the caller
  // did not test that set.
  Bad_case(__FILE__, __LINE__);
  return nullptr;
}

// The operand that names the value of a non-terminal; an operand-less member of the set is error type 17.
const expr_type* Value_operand(const expr_type* expr) {
  // Each test selects the union member that the kind uses; reading a different member would take
  // unrelated bytes for a pointer.
  if (expr->kind == address_op || expr->kind == deref_op) return expr->unary.operand;
  if (ptr_conversion_set.In(expr->kind)) return expr->type_op.operand;
  // elements is the head of a list, so the first element stands for the whole array; struct_expr
  // below works the same way.
  if (expr->kind >= boolean_array_expr && expr->kind <= reference_array_expr) return expr->array_expr.elements;
  if (expr->kind == element_expr) return expr->item.element;
  if (expr->kind == struct_expr) return expr->struct_list.elements;
  if (struct_deref_set.In(expr->kind)) return expr->access.field;
  // array_deref_set would not do here: it also holds the subranges (189-203), whose operands have
  // an extra bounds pointer before value_expr and so a different layout.
  if (expr->kind >= boolean_array_deref && expr->kind <= reference_array_deref) return expr->array_deref.value_expr;
  if (expr->kind == nested_identifier) return expr->nested_id.local;
  if (array_subrange_set.In(expr->kind)) return expr->subrange.value_expr;
  // Reached for subarray_expr, the array dimensions, array_base, struct_new, struct_base and
  // static_struct_base, which are in nonterminal_id_set but have no branch. With attributes of
  // their own, Get_expr_attributes answers before it calls this.
  Bad_case(__FILE__, __LINE__);
  return nullptr;
}

// The value attributes of the result type whose typed set holds the kind, or null.
expr_attributes_type* Result_type_attributes(expr_kind_type kind) {
  struct Result {
    const OVBitSet* set;
    type_kind_type type;
  };
  // The first match wins, so the order decides for kinds in several sets. min_fn (25) is in the
  // integer, long, scalar and double sets and gives type_integer; scalar_negate (6) is in the
  // scalar and double sets and gives type_scalar.
  const Result results[] = {
      {&boolean_expr_set, type_boolean}, {&char_expr_set, type_char},     {&byte_expr_set, type_byte},
      {&short_expr_set, type_short},     {&integer_expr_set, type_integer}, {&long_expr_set, type_long},
      {&scalar_expr_set, type_scalar},   {&double_expr_set, type_double}, {&complex_expr_set, type_complex},
      {&vector_expr_set, type_vector},
  };
  for (const Result& result : results)
    if (result.set->In(kind)) return Get_prim_value_attributes(result.type);
  // user_fn (141), for example, is in none of these sets.
  return nullptr;
}

}  // namespace

void Init_exprs() {
  Init_expr_sets();
  s_ExprCount = 0;
  s_ExprInfoCount = 0;
  // Releases the recycled nodes; nodes still held elsewhere are not touched, though the reset
  // counter no longer includes them.
  Release_records(&s_ExprFree, &expr_type::next);
}

expr_type* New_expr(expr_kind_type kind) {
  // Checked before a node is taken, so a bad kind leaves the free list and the count as they were.
  if (!Valid_expr_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  expr_type* expr = Take_counted(&s_ExprFree, &s_ExprCount);
  expr->kind = kind;
  return expr;
}

// Also wipes next and expr_info, so unlink the node and save or free its debug record first. A bad
// kind leaves the record untouched: the clear is skipped and Init_zeroed_expr reports the error.
void Init_expr(expr_type* expr, expr_kind_type kind) {
  // Every operand is cleared: the zero vector, a stack address of index 0 and null operands are all zero.
  if (Valid_expr_kind(kind)) Clear_record(expr);
  Init_zeroed_expr(expr, kind);
}

// Both nodes point to the same operands afterwards, so these may be released through one of them
// alone.
expr_type* Copy_expr(const expr_type* expr) { return Copy_recycled(expr, &s_ExprFree, &s_ExprCount); }

expr_type* Copy_exprs(const expr_type* list) { return Copy_list(list, Copy_expr); }

// Handles the node alone; release owned operands and the debug record before, while the node still
// leads to them.
void Free_expr(expr_type** expr) { Recycle(expr, &s_ExprFree, &s_ExprCount); }

void Free_exprs(expr_type** list) { Free_list(list, Free_expr); }

int32_t Expr_count() { return s_ExprCount; }

// Unlike nodes, debug records have no free list.
expr_info_type* New_expr_info() { return New_counted<expr_info_type>(&s_ExprInfoCount); }

void Init_expr_info(expr_info_type* info) { Clear_record(info); }

// Without copy_attributes both records point to the same attributes, so free_attributes may be
// passed to Free_expr_info for just one of them.
expr_info_type* Copy_expr_info(const expr_info_type* info, bool copy_attributes) {
  if (!info) return nullptr;
  expr_info_type* copy = Duplicate_record(info);
  // Duplicate_record is not given the counter, so the copy is counted here; otherwise freeing it
  // would lower the count once too often.
  ++s_ExprInfoCount;
  // Replaces the shared pointer with a separate copy, which Set_expr_info can then point at its
  // new expression.
  if (copy_attributes && info->attributes) copy->attributes = Copy_expr_attributes(info->attributes);
  return copy;
}

void Free_expr_info(expr_info_type** info, bool free_attributes) {
  if (!*info) return;
  // Goes first, while the record still holds the pointer to the attributes.
  if (free_attributes) Free_expr_attributes(&(*info)->attributes);
  Free_counted(info, &s_ExprInfoCount);
}

int32_t Expr_info_count() { return s_ExprInfoCount; }

expr_info_type* Get_expr_info(const expr_type* expr) { return expr ? expr->expr_info : nullptr; }

// Overwrites the old record without freeing it, so an owner must fetch it with Get_expr_info
// first. Null detaches the record.
void Set_expr_info(expr_type* expr, expr_info_type* info) {
  expr->expr_info = info;
  // Attributes hold one back pointer, so those shared by two expressions name the one set last.
  if (info && info->attributes) info->attributes->expr = expr;
}

void Set_expr_attributes(expr_type* expr, expr_attributes_type* attributes) {
  if (!expr->expr_info) expr->expr_info = New_expr_info();
  // Earlier attributes are replaced, not freed.
  expr->expr_info->attributes = attributes;
  if (attributes) attributes->expr = expr;
}

// Goes down one operand per turn. A struct_deref (207) without attributes leads to its field, a
// field_identifier (216); if that has attributes they are the answer, else the result is null,
// since 216 is in none of the sets tested.
expr_attributes_type* Get_expr_attributes(const expr_type* expr) {
  while (expr) {
    if (expr->expr_info && expr->expr_info->attributes) return expr->expr_info->attributes;
    // Tested before the result types because enum_lit and the nil kinds are in no result set:
    // nil_array gets type_error here and would get null below.
    if (literal_set.In(expr->kind)) return Literal_attributes(expr);
    // Operators end the walk: integer_add (64) gives type_integer without a look at its operands.
    if (!nonterminal_id_set.In(expr->kind)) return Result_type_attributes(expr->kind);
    // A null operand ends the loop and gives null.
    expr = Value_operand(expr);
  }
  return nullptr;
}

void Write_expr_kind(expr_kind_type kind) {
  // complex_negate has a table entry but is refused before the lookup; Expr_kind_name still
  // returns its name.
  if (kind == complex_negate) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  Write_kind_name(kExprNames, kExprKinds, kind);
}

// The range test keeps the index inside the table: 235 is the last entry and 236 gives null. The
// strings are static, so callers must not free them.
const char* Expr_kind_name(expr_kind_type kind) { return kind >= 0 && kind < kExprKinds ? kExprNames[kind] : nullptr; }
