// The expression kind sets, built once by Init_exprs from the kind ranges.
#include "program/exprs.h"

#include <initializer_list>
#include <utility>

// Builds the lookup sets that answer, with one membership test, whether an expression kind belongs
// to a group. The sets are globals that must not be read until Init_expr_sets has run; it calls
// five group builders, which turn pairs of first and last kinds into members. The ranges lean on
// the numeric order of the kind enumeration, so a kind inserted or moved there silently changes
// the sets whose ranges span it. Two sets also take in other sets, which fixes part of the build
// order.
OVBitSet unary_operator_set;
OVBitSet simple_binary_operator_set;
OVBitSet compound_binary_operator_set;
OVBitSet binary_operator_set;
OVBitSet integer_fn_set;
OVBitSet scalar_fn_set;
OVBitSet byte_operator_set;
OVBitSet short_operator_set;
OVBitSet integer_operator_set;
OVBitSet long_operator_set;
OVBitSet scalar_operator_set;
OVBitSet double_operator_set;
OVBitSet complex_operator_set;
OVBitSet vector_operator_set;
OVBitSet boolean_rel_op_set;
OVBitSet char_rel_op_set;
OVBitSet byte_rel_op_set;
OVBitSet short_rel_op_set;
OVBitSet integer_rel_op_set;
OVBitSet long_rel_op_set;
OVBitSet scalar_rel_op_set;
OVBitSet double_rel_op_set;
OVBitSet complex_rel_op_set;
OVBitSet vector_rel_op_set;
OVBitSet ptr_rel_op_set;
OVBitSet proto_rel_op_set;
OVBitSet reference_rel_op_set;
OVBitSet array_rel_op_set;
OVBitSet struct_rel_op_set;
OVBitSet enum_rel_op_set;
OVBitSet numerical_rel_op_set;
OVBitSet rel_op_set;
OVBitSet boolean_expr_set;
OVBitSet char_expr_set;
OVBitSet byte_expr_set;
OVBitSet short_expr_set;
OVBitSet integer_expr_set;
OVBitSet long_expr_set;
OVBitSet scalar_expr_set;
OVBitSet double_expr_set;
OVBitSet complex_expr_set;
OVBitSet vector_expr_set;
OVBitSet array_element_set;
OVBitSet array_dim_set;
OVBitSet array_deref_set;
OVBitSet array_subrange_set;
OVBitSet array_expr_set;
OVBitSet struct_deref_set;
OVBitSet struct_expr_set;
OVBitSet expr_term_set;
OVBitSet ptr_conversion_set;
OVBitSet deref_set;
OVBitSet identifier_set;
OVBitSet nonterminal_id_set;
OVBitSet terminal_set;
OVBitSet literal_set;
OVBitSet scalar_literal_set;
OVBitSet terminal_attributes_set;
OVBitSet deref_expr_kinds;
OVBitSet dim_expr_kinds;

namespace {

using Range = std::pair<int, int>;

// Empties a set and fills it with the kinds of the ranges (first and last included).
void Fill(OVBitSet* set, std::initializer_list<Range> ranges) {
  // Emptying first means a second run of the builders gives the same members instead of adding to
  // old ones.
  set->Init();
  // A pair with the same kind twice, such as {char_lit, char_lit}, adds that one kind; several
  // pairs let a set skip the kinds between them.
  for (const Range& range : ranges) Add_range(set, range.first, range.second);
}

// The enumeration puts a type's comparisons right before its arithmetic: byte_equal to
// byte_greater_equal are 36-41 and byte_add to byte_mod are 42-46, so the arithmetic sets start at
// the add kind.
void Init_operator_sets() {
  Fill(&unary_operator_set, {{not_op, num_fn}});
  Fill(&simple_binary_operator_set, {{and_op, reference_not_equal}});
  Fill(&compound_binary_operator_set, {{array_equal, struct_expr_not_equal}});
  // Joins the two sets above: 28-128 and 129-136 meet without a gap, so one range covers both.
  Fill(&binary_operator_set, {{and_op, struct_expr_not_equal}});
  Fill(&integer_fn_set, {{min_fn, num_fn}});
  Fill(&scalar_fn_set, {{not_op, num_fn}});
  Fill(&byte_operator_set, {{byte_add, byte_mod}});
  Fill(&short_operator_set, {{short_add, short_mod}});
  Fill(&integer_operator_set, {{integer_add, integer_mod}});
  Fill(&long_operator_set, {{long_add, long_mod}});
  // Grouped by result, not by operands: a component of a vector (20-22) and dot_product (115) are
  // scalars.
  Fill(&scalar_operator_set, {{vector_x, vector_z}, {scalar_add, scalar_exponent}, {dot_product, dot_product}});
  Fill(&double_operator_set, {{double_add, double_exponent}});
  Fill(&complex_operator_set, {{complex_add, complex_divide}});
  // Split in two to leave out dot_product (115), which lies inside the run 110-120 but belongs to
  // scalar_operator_set.
  Fill(&vector_operator_set, {{vector_add, vector_mod}, {cross_product, vector_scalar_divide}});
}

void Init_comparison_sets() {
  Fill(&boolean_rel_op_set, {{boolean_equal, boolean_not_equal}});
  Fill(&char_rel_op_set, {{char_equal, char_not_equal}});
  Fill(&byte_rel_op_set, {{byte_equal, byte_greater_equal}});
  Fill(&short_rel_op_set, {{short_equal, short_greater_equal}});
  Fill(&integer_rel_op_set, {{integer_equal, integer_greater_equal}});
  Fill(&long_rel_op_set, {{long_equal, long_greater_equal}});
  Fill(&scalar_rel_op_set, {{scalar_equal, scalar_greater_equal}});
  Fill(&double_rel_op_set, {{double_equal, double_greater_equal}});
  Fill(&complex_rel_op_set, {{complex_equal, complex_not_equal}});
  Fill(&vector_rel_op_set, {{vector_equal, vector_not_equal}});
  // Spans both pointer families, array_ptr (121-122) and struct_ptr (123-124).
  Fill(&ptr_rel_op_set, {{array_ptr_equal, struct_ptr_not_equal}});
  Fill(&proto_rel_op_set, {{proto_equal, proto_not_equal}});
  Fill(&reference_rel_op_set, {{reference_equal, reference_not_equal}});
  Fill(&array_rel_op_set, {{array_equal, array_expr_not_equal}});
  Fill(&struct_rel_op_set, {{struct_equal, struct_expr_not_equal}});
  // The enumeration has no comparison kinds named for enums; this set holds the boolean and char
  // ones, 32-35.
  Fill(&enum_rel_op_set, {{boolean_equal, char_not_equal}});
  // Separate ranges are needed because arithmetic kinds lie between the comparisons of one type
  // and the next; a single range 36-109 would take in byte_add (42).
  Fill(&numerical_rel_op_set, {{byte_equal, byte_greater_equal},
                               {short_equal, short_greater_equal},
                               {integer_equal, integer_greater_equal},
                               {long_equal, long_greater_equal},
                               {scalar_equal, scalar_greater_equal},
                               {double_equal, double_greater_equal},
                               {complex_equal, complex_not_equal},
                               {vector_equal, vector_not_equal}});
  Fill(&rel_op_set, {{boolean_equal, char_not_equal}, {array_ptr_equal, struct_expr_not_equal}});
  // Must follow the fill of numerical_rel_op_set above; added earlier, it would bring in no
  // numerical comparisons.
  rel_op_set.Add(numerical_rel_op_set);
}

// These sets overlap: min_fn to num_fn (25-27) are in the integer, long, scalar and double sets,
// so a search such as Result_type_attributes depends on the order in which it tries them.
void Init_result_sets() {
  // Emptied by hand, since Fill takes ranges and not another set.
  boolean_expr_set.Init();
  boolean_expr_set.Add(rel_op_set);
  Add_range(&boolean_expr_set, true_val, false_val);
  Fill(&char_expr_set, {{char_lit, char_lit}});
  Fill(&byte_expr_set, {{byte_add, byte_mod}, {byte_lit, byte_lit}});
  Fill(&short_expr_set, {{short_add, short_mod}, {short_lit, short_lit}});
  Fill(&integer_expr_set, {{min_fn, num_fn}, {integer_add, integer_mod}, {integer_lit, integer_lit}});
  Fill(&long_expr_set, {{min_fn, num_fn}, {long_add, long_mod}, {long_lit, long_lit}});
  Fill(&scalar_expr_set,
       {{not_op, num_fn}, {scalar_add, scalar_exponent}, {dot_product, dot_product}, {scalar_lit, scalar_lit}});
  Fill(&double_expr_set, {{not_op, num_fn}, {double_add, double_exponent}, {double_lit, double_lit}});
  Fill(&complex_expr_set, {{complex_add, complex_divide}, {complex_lit, complex_lit}});
  Fill(&vector_expr_set, {{vector_add, vector_mod}, {cross_product, vector_scalar_divide}, {vector_lit, vector_lit}});
}

void Init_array_and_struct_sets() {
  // Reaches past the fifteen typed arrays (142-156) to take in subarray_expr and element_expr.
  Fill(&array_element_set, {{boolean_array_expr, element_expr}});
  Fill(&array_dim_set, {{boolean_array_dim, reference_array_dim}});
  // Ends at the last subrange, so 174-203 holds element accesses and subranges alike;
  // array_subrange_set is its upper half.
  Fill(&array_deref_set, {{boolean_array_deref, reference_array_subrange}});
  Fill(&array_subrange_set, {{boolean_array_subrange, reference_array_subrange}});
  Fill(&array_expr_set, {{boolean_array_expr, array_base}});
  Fill(&struct_deref_set, {{struct_deref, field_offset}});
  Fill(&struct_expr_set, {{struct_expr, static_struct_base}});
}

void Init_term_sets() {
  Fill(&expr_term_set, {{ptr_cast, user_fn}});
  Fill(&ptr_conversion_set, {{ptr_cast, type_query}});
  Fill(&deref_set, {{deref_op, deref_op}, {boolean_array_deref, reference_array_subrange}, {struct_deref, field_offset}});
  Fill(&identifier_set, {{global_identifier, field_identifier}});
  // Get_expr_attributes follows an operand for members of this set, so a kind added here needs a
  // branch in Value_operand or attributes of its own.
  Fill(&nonterminal_id_set, {{address_op, deref_op},
                             {ptr_cast, type_query},
                             {boolean_array_expr, static_struct_base},
                             {nested_identifier, nested_identifier}});
  Fill(&terminal_set, {{global_identifier, nil_reference}});
  Fill(&literal_set, {{true_val, nil_reference}});
  Fill(&scalar_literal_set, {{scalar_lit, vector_lit}});
  // The first range starts one kind before the typed arrays to include user_fn (141) and stops
  // before subarray_expr (157).
  Fill(&terminal_attributes_set,
       {{user_fn, reference_array_expr}, {global_identifier, itself}, {enum_lit, enum_lit}});
  // Holds the members of deref_set plus ptr_cast and the four identifiers, 213-216.
  Fill(&deref_expr_kinds, {{deref_op, deref_op},
                           {ptr_cast, ptr_cast},
                           {boolean_array_deref, reference_array_subrange},
                           {struct_deref, field_offset},
                           {global_identifier, field_identifier}});
  // The third range starts at struct_new (206), so array_base (204) and struct_expr (205) stay
  // out.
  Fill(&dim_expr_kinds, {{deref_op, deref_op},
                         {boolean_array_dim, reference_array_subrange},
                         {struct_new, field_offset},
                         {global_identifier, field_identifier}});
}

}  // namespace

// Init_comparison_sets has to run before Init_result_sets, which copies rel_op_set into
// boolean_expr_set; the other builders do not read a set filled by another builder.
void Init_expr_sets() {
  Init_operator_sets();
  Init_comparison_sets();
  Init_result_sets();
  Init_array_and_struct_sets();
  Init_term_sets();
}
