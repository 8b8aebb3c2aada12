// Structural comparison of expressions, with two ways of comparing the attributes of identifiers.
#include "program/compare.h"

#include "program/attribute_compare.h"
#include "program/exprs.h"
#include "program/model_support.h"
#include "program/operand_layouts.h"

namespace {

using Attributes_match = bool (*)(const expr_attributes_type* a, const expr_attributes_type* b);

// Declared early because Compare and Compare_structured call each other. The match function is
// handed down unchanged through the recursion and decides only how identifiers compare.
bool Compare(const expr_type* a, const expr_type* b, Attributes_match match);

// Literals: equal values, each kind by its own member; kinds without a value equal their own kind.
bool Same_literal(const expr_type* a, const expr_type* b) {
  // Compare has already found the kinds equal, so the kind of a also tells which member of b to
  // read.
  switch (a->kind) {
    case char_lit:
      return a->char_value == b->char_value;
    case byte_lit:
      return a->byte_value == b->byte_value;
    case enum_lit:
      return a->enum_value == b->enum_value;
    case short_lit:
      return a->short_value == b->short_value;
    case integer_lit:
      return a->integer_value == b->integer_value;
    case long_lit:
      return a->long_value == b->long_value;
    case scalar_lit:
      return a->scalar_value == b->scalar_value;
    case double_lit:
      // Compared with ==, so a NaN literal does not equal even itself, while 0.0 equals -0.0.
      return a->double_value == b->double_value;
    case complex_lit:
      return a->complex_value.real == b->complex_value.real &&
             a->complex_value.imaginary == b->complex_value.imaginary;
    case vector_lit:
      return a->vector_value.x == b->vector_value.x && a->vector_value.y == b->vector_value.y &&
             a->vector_value.z == b->vector_value.z;
    default:
      break;
  }
  Bad_case(__FILE__, __LINE__);
  return false;
}

// The array and struct kinds.
bool Compare_structured(const expr_type* a, const expr_type* b, expr_layout_type layout, Attributes_match match) {
  switch (layout) {
    case expr_layout_item:
      return Compare(a->item.element, b->item.element, match);
    case expr_layout_base_array:
      return Compare(a->base_array.array, b->base_array.array, match);
    case expr_layout_struct_access:
      // Both the struct expression and the field must match here, whereas a field access below is
      // judged by its field alone.
      return Compare(a->access.struct_expr, b->access.struct_expr, match) &&
             Compare(a->access.field, b->access.field, match);
    case expr_layout_field_access:
      return Compare(a->access.field, b->access.field, match);
    case expr_layout_base:
      // The types are compared with == and not walked, so two separate type nodes differ even when
      // they are built alike.
      return a->base.type == b->base.type;
    case expr_layout_static_base:
      return a->static_base.type == b->static_base.type;
    default:
      return true;  // typed array expressions, dimensions, accesses, subranges, struct_expr, struct_new
  }
}

bool Compare(const expr_type* a, const expr_type* b, Attributes_match match) {
  // Two nulls give true and one null gives false. This also ends the recursion at absent operands,
  // such as a tuple without a third one.
  if (!a || !b) return a == b;
  // Everything below relies on this test: the layout is taken from a alone and then used to read
  // the operands of both.
  if (a->kind != b->kind) return false;
  const expr_layout_type layout = Expr_layout(a->kind);
  switch (layout) {
    case expr_layout_none:
      // Kinds without operands are equal once their kinds match. An error_expr is the exception
      // and does not equal even itself, so a comparison that reaches one fails.
      return a->kind != error_expr;
    case expr_layout_unary:
      return Compare(a->unary.operand, b->unary.operand, match);
    case expr_layout_binary:
      return Compare(a->binary.left, b->binary.left, match) && Compare(a->binary.right, b->binary.right, match);
    case expr_layout_type_op:
      return a->type_op.type == b->type_op.type && a->type_op.operand == b->type_op.operand;
    case expr_layout_tuple:
      return Compare(a->tuple.first, b->tuple.first, match) && Compare(a->tuple.second, b->tuple.second, match) &&
             Compare(a->tuple.third, b->tuple.third, match);
    case expr_layout_call:
    case expr_layout_array_expr:
    case expr_layout_array_dim:
    case expr_layout_array_deref:
    case expr_layout_subrange:
    case expr_layout_struct_list:
    case expr_layout_new_struct:
      // Matching kinds are the whole test here. Two calls of the same kind with different
      // arguments count as equal, so a true result does not prove that the expressions are
      // interchangeable.
      return true;
    case expr_layout_item:
    case expr_layout_base_array:
    case expr_layout_struct_access:
    case expr_layout_field_access:
    case expr_layout_base:
    case expr_layout_static_base:
      // The six layouts listed above each have their own case in Compare_structured, so its
      // default is not reached from here.
      return Compare_structured(a, b, layout, match);
    case expr_layout_number:
      // The one place where match is applied, and so the only point at which Same_exprs and
      // Equal_exprs can differ.
      return match(Get_expr_attributes(a), Get_expr_attributes(b));
    case expr_layout_nested_id:
      return Compare(a->nested_id.local, b->nested_id.local, match);
    case expr_layout_new_self:
      return a->new_self_type == b->new_self_type;
    case expr_layout_implicit:
      return Compare(a->referred_expr, b->referred_expr, match);
    case expr_layout_literal:
      return Same_literal(a, b);
    case expr_layout_subarray:
    case expr_layout_invalid:
      break;
  }
  // Reached by the two layouts that break out of the switch. Without a default label there, a
  // compiler can warn when a new layout is not handled.
  Bad_case(__FILE__, __LINE__);
  return false;
}

}  // namespace

// Both entry points run the same walk and differ only in the function they pass for identifiers.
bool Same_exprs(const expr_type* a, const expr_type* b) { return Compare(a, b, Same_expr_attributes); }

bool Equal_exprs(const expr_type* a, const expr_type* b) { return Compare(a, b, Equal_expr_attributes); }
