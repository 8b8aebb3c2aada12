// Every kind set of the model against its published members, including the nearest non-members of each range.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

#include "model_test_support.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/type_attributes.h"

namespace {

// Holds the numeric membership of the model's kind sets to a table of expected ranges, and tests
// the bit set type behind them. Each table row pairs a set's address with its members written as
// text; Members turns that text into a std::set, and the first test compares the two number by
// number. The kind sets are shared globals filled by the Init functions, so the tests that read
// them call Init first and do not rely on the order in which tests run. The BitSet tests work on
// local sets and need no model.
struct SetCase {
  const char* name;
  const OVBitSet* set;
  const char* members;  // as published: "36-41, 47-52, 115"
};

// Splits the text at commas and reads each piece as a single number or as a range with both ends
// included. For "36-41, 115" the pieces are "36-41", giving 36 to 41, and " 115", giving 115
// alone. A piece without a number is not reported but reads as 0, so the table must be well
// formed.
std::set<int> Members(const std::string& text) {
  std::set<int> members;
  std::istringstream items(text);
  std::string item;
  while (std::getline(items, item, ',')) {
    int first = 0, last = 0;
    char dash = 0;
    std::istringstream range(item);
    // Extraction skips the blank left after the comma and stops at the dash.
    range >> first;
    // A lone number has nothing after it, so reading the dash fails and the range closes on its
    // own start: 115 loops from 115 to 115. In 36-41 the dash goes into its own variable, so 41 is
    // not read as -41.
    last = (range >> dash >> last) ? last : first;
    for (int n = first; n <= last; ++n) members.insert(n);
  }
  return members;
}

// Rows hold addresses, not copies, so the table can exist before the sets are filled and still
// sees their current content. Gaps and overlaps are deliberate parts of the expectation: 14 is in
// data_decl_set (2-18) but in neither primitive_decl_set nor reference_decl_set, and 25-27 is in
// both integer_expr_set and long_expr_set.
const SetCase kSets[] = {
    {"primitive_decl_set", &primitive_decl_set, "2-11"},
    {"reference_decl_set", &reference_decl_set, "12, 13, 15, 16, 17, 18"},
    {"data_decl_set", &data_decl_set, "2-18"},
    {"special_code_kinds", &special_code_kinds, "2, 3"},
    {"procedural_code_kinds", &procedural_code_kinds, "0, 5, 6, 7"},
    {"functional_code_kinds", &functional_code_kinds, "1, 4"},
    {"static_method_set", &static_method_set, "0, 1"},
    {"dynamic_method_set", &dynamic_method_set, "2, 3, 4"},
    {"overrideable_method_set", &overrideable_method_set, "2, 3"},
    {"primitive_assign_stmt_set", &primitive_assign_stmt_set, "1-10"},
    {"reference_assign_stmt_set", &reference_assign_stmt_set, "11-14"},
    {"simple_assign_stmt_set", &simple_assign_stmt_set, "1-14"},
    {"array_data_assign_stmt_set", &array_data_assign_stmt_set, "15-30"},
    {"array_expr_assign_stmt_set", &array_expr_assign_stmt_set, "31-46"},
    {"array_assign_stmt_set", &array_assign_stmt_set, "15-46"},
    {"struct_assign_stmt_set", &struct_assign_stmt_set, "47-50"},
    {"complex_assign_stmt_set", &complex_assign_stmt_set, "15-50"},
    {"assign_stmt_set", &assign_stmt_set, "1-50"},
    {"conditional_stmt_set", &conditional_stmt_set, "51-53"},
    {"looping_stmt_set", &looping_stmt_set, "54-58, 61"},
    {"method_stmt_set", &method_stmt_set, "88-91"},
    {"decl_stmt_set", &decl_stmt_set, "51-58, 61, 78"},
    {"answer_stmt_set", &answer_stmt_set, "64-77"},
    {"return_stmt_set", &return_stmt_set, "62, 64-77"},
    {"implicit_free_stmt_set", &implicit_free_stmt_set, "83-86"},
    {"implicit_stmt_set", &implicit_stmt_set, "0, 15-46, 57, 61"},
    {"unary_operator_set", &unary_operator_set, "1-27"},
    {"simple_binary_operator_set", &simple_binary_operator_set, "28-128"},
    {"compound_binary_operator_set", &compound_binary_operator_set, "129-136"},
    {"binary_operator_set", &binary_operator_set, "28-136"},
    {"integer_fn_set", &integer_fn_set, "25-27"},
    {"scalar_fn_set", &scalar_fn_set, "1-27"},
    {"byte_operator_set", &byte_operator_set, "42-46"},
    {"short_operator_set", &short_operator_set, "53-57"},
    {"integer_operator_set", &integer_operator_set, "64-68"},
    {"long_operator_set", &long_operator_set, "75-79"},
    {"scalar_operator_set", &scalar_operator_set, "20-22, 86-90, 115"},
    {"double_operator_set", &double_operator_set, "97-101"},
    {"complex_operator_set", &complex_operator_set, "104-107"},
    {"vector_operator_set", &vector_operator_set, "110-114, 116-120"},
    {"boolean_rel_op_set", &boolean_rel_op_set, "32-33"},
    {"char_rel_op_set", &char_rel_op_set, "34-35"},
    {"byte_rel_op_set", &byte_rel_op_set, "36-41"},
    {"short_rel_op_set", &short_rel_op_set, "47-52"},
    {"integer_rel_op_set", &integer_rel_op_set, "58-63"},
    {"long_rel_op_set", &long_rel_op_set, "69-74"},
    {"scalar_rel_op_set", &scalar_rel_op_set, "80-85"},
    {"double_rel_op_set", &double_rel_op_set, "91-96"},
    {"complex_rel_op_set", &complex_rel_op_set, "102-103"},
    {"vector_rel_op_set", &vector_rel_op_set, "108-109"},
    {"ptr_rel_op_set", &ptr_rel_op_set, "121-124"},
    {"proto_rel_op_set", &proto_rel_op_set, "125-126"},
    {"reference_rel_op_set", &reference_rel_op_set, "127-128"},
    {"array_rel_op_set", &array_rel_op_set, "129-132"},
    {"struct_rel_op_set", &struct_rel_op_set, "133-136"},
    {"enum_rel_op_set", &enum_rel_op_set, "32-35"},
    {"numerical_rel_op_set", &numerical_rel_op_set, "36-41, 47-52, 58-63, 69-74, 80-85, 91-96, 102-103, 108-109"},
    {"rel_op_set", &rel_op_set, "32-41, 47-52, 58-63, 69-74, 80-85, 91-96, 102-103, 108-109, 121-136"},
    {"boolean_expr_set", &boolean_expr_set,
     "32-41, 47-52, 58-63, 69-74, 80-85, 91-96, 102-103, 108-109, 121-136, 220-221"},
    {"char_expr_set", &char_expr_set, "222"},
    {"byte_expr_set", &byte_expr_set, "42-46, 224"},
    {"short_expr_set", &short_expr_set, "53-57, 225"},
    {"integer_expr_set", &integer_expr_set, "25-27, 64-68, 226"},
    {"long_expr_set", &long_expr_set, "25-27, 75-79, 227"},
    {"scalar_expr_set", &scalar_expr_set, "1-27, 86-90, 115, 228"},
    {"double_expr_set", &double_expr_set, "1-27, 97-101, 229"},
    {"complex_expr_set", &complex_expr_set, "104-107, 230"},
    {"vector_expr_set", &vector_expr_set, "110-114, 116-120, 231"},
    {"array_element_set", &array_element_set, "142-158"},
    {"array_dim_set", &array_dim_set, "159-173"},
    {"array_deref_set", &array_deref_set, "174-203"},
    {"array_subrange_set", &array_subrange_set, "189-203"},
    {"array_expr_set", &array_expr_set, "142-204"},
    {"struct_deref_set", &struct_deref_set, "207-210"},
    {"struct_expr_set", &struct_expr_set, "205-212"},
    {"expr_term_set", &expr_term_set, "137-141"},
    {"ptr_conversion_set", &ptr_conversion_set, "137-138"},
    {"deref_set", &deref_set, "11, 174-203, 207-210"},
    {"identifier_set", &identifier_set, "213-216"},
    {"nonterminal_id_set", &nonterminal_id_set, "10-11, 137-138, 142-212, 215"},
    {"terminal_set", &terminal_set, "213-235"},
    {"literal_set", &literal_set, "220-235"},
    {"scalar_literal_set", &scalar_literal_set, "228-231"},
    {"terminal_attributes_set", &terminal_attributes_set, "141-156, 213-217, 223"},
    {"deref_expr_kinds", &deref_expr_kinds, "11, 137, 174-203, 207-210, 213-216"},
    {"dim_expr_kinds", &dim_expr_kinds, "11, 159-203, 206-210, 213-216"},
    {"output_instruct_set", &output_instruct_set, "0-11"},
    {"input_instruct_set", &input_instruct_set, "12-23"},
    {"io_instruct_set", &io_instruct_set, "0-23"},
    {"primitive_type_kinds", &primitive_type_kinds, "1-10"},
    {"enum_type_kinds", &enum_type_kinds, "1, 2, 11"},
    {"integer_type_kinds", &integer_type_kinds, "3-6"},
    {"scalar_type_kinds", &scalar_type_kinds, "7-10"},
    {"math_type_kinds", &math_type_kinds, "3-10"},
    {"structured_type_kinds", &structured_type_kinds, "14-15"},
    {"class_type_kinds", &class_type_kinds, "15-16"},
    {"reference_type_kinds", &reference_type_kinds, "13-15"},
    {"complex_type_kinds", &complex_type_kinds, "11-17"},
};

// Every number 0..511 (each range's ends and the numbers beside them included) is a member exactly when the
// published list names it.
TEST(KindSets, HoldExactlyTheirPublishedMembers) {
  // Both initialisers run before the first row is read, since the table covers syntax tree sets
  // and type sets alike.
  Init_syntax_trees();
  Init_types_attributes();
  for (const SetCase& c : kSets) {
    // The expectation below prints only the number, so the trace adds the name of the set that
    // failed.
    SCOPED_TRACE(c.name);
    std::set<int> members = Members(c.members);
    // The loop starts at -1 and ends at 512, one step outside the valid numbers on either side. No
    // row lists those two, so In has to answer false for them rather than read past the set.
    for (int n = -1; n <= 512; ++n) EXPECT_EQ(c.set->In(n), members.count(n) == 1) << n;
  }
}

// A second initialisation builds the same sets, not their union with anything left over.
TEST(KindSets, RebuildingGivesTheSameSets) {
  Init_syntax_trees();
  // 0 is not among the members of looping_stmt_set (54-58, 61), so it can only vanish if the next
  // initialisation empties the set before filling it.
  looping_stmt_set.Add(0);
  Init_syntax_trees();
  EXPECT_FALSE(looping_stmt_set.In(0));
  // Guards against the opposite mistake, a second initialisation that empties the set without
  // refilling it.
  EXPECT_TRUE(looping_stmt_set.In(61));
}

TEST(BitSet, MembersRunFrom0To511) {
  OVBitSet set;
  set.Init();
  // 0 and 511 are the ends of the range, and 31 and 32 lie on either side of a multiple of 32.
  for (int n : {0, 31, 32, 511}) set.Add(n);
  // Numbers just outside the range may be passed to Add, which has to ignore them.
  set.Add(512);
  set.Add(-1);
  for (int n : {0, 31, 32, 511}) EXPECT_TRUE(set.In(n)) << n;
  // 1, 30, 33 and 510 are direct neighbours of members, so a bit set in the wrong place would show
  // here; 512 and -1 show that the two calls above added nothing.
  for (int n : {1, 30, 33, 510, 512, -1}) EXPECT_FALSE(set.In(n)) << n;
}

TEST(BitSet, AddingASetAddsEveryMemberAndInitEmpties) {
  OVBitSet a, b;
  a.Init();
  b.Init();
  a.Add(3);
  b.Add(64);
  b.Add(500);
  // This overload takes a whole set and forms the union in a. The members of b lie far from 3, so
  // merging only the start of the set would miss 500.
  a.Add(b);
  EXPECT_TRUE(a.In(3) && a.In(64) && a.In(500));
  // The union goes one way: the source set keeps its own members only.
  EXPECT_FALSE(b.In(3));
  // Init on a set already in use has to drop its own member and the merged ones alike.
  a.Init();
  EXPECT_FALSE(a.In(3) || a.In(64) || a.In(500));
}

}  // namespace
