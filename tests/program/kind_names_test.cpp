// The kind name of every node family, as Write_*_kind prints it, against the kinds' published names.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "model_test_support.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/expr_attributes.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/type_attributes.h"
#include "program/types.h"

namespace {

using modeltest::Printed;
using modeltest::Refused;

// "0 a, 1 b, ..." as the names by number.
std::vector<std::string> Numbered_names(const std::string& text) {
  std::vector<std::string> names;
  std::istringstream items(text);
  std::string item;
  // Splitting at commas leaves a space before every item but the first; the extraction below skips
  // it. A name must be a single word, since reading stops at the next space.
  while (std::getline(items, item, ',')) {
    std::istringstream fields(item);
    size_t number;
    std::string name;
    fields >> number >> name;
    // The number written in the text must equal the count of names so far. If entry 7 were left
    // out, 8 would meet a count of 7 and the message would show the item.
    EXPECT_EQ(number, names.size()) << item;
    names.push_back(name);
  }
  return names;
}

// Adjacent literals join into one string, so each line but the last has to end in a comma and a
// space. The families run in parallel: array_expr_assign kinds lie 16 above the array_assign kinds
// (15 and 31 for boolean), and the answers lie 63 above the plain assignments (1 and 64).
const char kStmtKinds[] =
    "0 null_stmt, 1 boolean_assign, 2 char_assign, 3 byte_assign, 4 short_assign, 5 integer_assign, "
    "6 long_assign, 7 scalar_assign, 8 double_assign, 9 complex_assign, 10 vector_assign, "
    "11 array_ptr_assign, 12 struct_ptr_assign, 13 proto_assign, 14 reference_assign, "
    "15 boolean_array_assign, 16 char_array_assign, 17 byte_array_assign, 18 short_array_assign, "
    "19 integer_array_assign, 20 long_array_assign, 21 scalar_array_assign, 22 double_array_assign, "
    "23 complex_array_assign, 24 vector_array_assign, 25 array_array_assign, 26 struct_array_assign, "
    "27 static_struct_array_assign, 28 proto_array_assign, 29 reference_array_assign, "
    "30 subarray_assign, 31 boolean_array_expr_assign, 32 char_array_expr_assign, "
    "33 byte_array_expr_assign, 34 short_array_expr_assign, 35 integer_array_expr_assign, "
    "36 long_array_expr_assign, 37 scalar_array_expr_assign, 38 double_array_expr_assign, "
    "39 complex_array_expr_assign, 40 vector_array_expr_assign, 41 array_array_expr_assign, "
    "42 struct_array_expr_assign, 43 static_struct_array_expr_assign, 44 proto_array_expr_assign, "
    "45 reference_array_expr_assign, 46 subarray_expr_assign, 47 struct_assign, "
    "48 struct_base_assign, 49 struct_expr_assign, 50 struct_expr_ptr_assign, 51 if_then_else, "
    "52 case_char_stmt, 53 case_enum_stmt, 54 while_loop, 55 for_loop, 56 for_each_stmt, "
    "57 for_each_loop, 58 for_each_list, 59 break_stmt, 60 continue_stmt, 61 loop_label_stmt, "
    "62 return_stmt, 63 exit_stmt, 64 boolean_answer, 65 char_answer, 66 byte_answer, "
    "67 short_answer, 68 integer_answer, 69 long_answer, 70 scalar_answer, 71 double_answer, "
    "72 complex_answer, 73 vector_answer, 74 array_ptr_answer, 75 struct_ptr_answer, "
    "76 proto_answer, 77 reference_answer, 78 with_stmt, 79 dim_stmt, 80 new_struct_stmt, "
    "81 redim_stmt, 82 renew_struct_stmt, 83 implicit_free_array_stmt, 84 implicit_free_struct_stmt, "
    "85 implicit_free_reference_stmt, 86 implicit_free_params_stmt, 87 built_in_stmt, "
    "88 static_method_stmt, 89 dynamic_method_stmt, 90 interface_method_stmt, 91 proto_method_stmt";

// Four array families use the same fifteen element types in the same order, from boolean to
// reference: expressions from 142, dims from 159, derefs from 174 and subranges from 189. A new
// element type would therefore shift every later number, and the checks at the end of the file
// with it.
const char kExprKinds[] =
    "0 error_expr, 1 not_op, 2 byte_negate, 3 short_negate, 4 integer_negate, 5 long_negate, "
    "6 scalar_negate, 7 double_negate, 8 complex_negate, 9 vector_negate, 10 address_op, "
    "11 deref_op, 12 byte_to_short, 13 short_to_integer, 14 integer_to_long, 15 integer_to_scalar, "
    "16 long_to_scalar, 17 long_to_double, 18 scalar_to_double, 19 scalar_to_complex, 20 vector_x, "
    "21 vector_y, 22 vector_z, 23 new_struct_fn, 24 dim_array_fn, 25 min_fn, 26 max_fn, 27 num_fn, "
    "28 and_op, 29 or_op, 30 and_if_op, 31 or_if_op, 32 boolean_equal, 33 boolean_not_equal, "
    "34 char_equal, 35 char_not_equal, 36 byte_equal, 37 byte_not_equal, 38 byte_less_than, "
    "39 byte_greater_than, 40 byte_less_equal, 41 byte_greater_equal, 42 byte_add, 43 byte_subtract, "
    "44 byte_multiply, 45 byte_divide, 46 byte_mod, 47 short_equal, 48 short_not_equal, "
    "49 short_less_than, 50 short_greater_than, 51 short_less_equal, 52 short_greater_equal, "
    "53 short_add, 54 short_subtract, 55 short_multiply, 56 short_divide, 57 short_mod, "
    "58 integer_equal, 59 integer_not_equal, 60 integer_less_than, 61 integer_greater_than, "
    "62 integer_less_equal, 63 integer_greater_equal, 64 integer_add, 65 integer_subtract, "
    "66 integer_multiply, 67 integer_divide, 68 integer_mod, 69 long_equal, 70 long_not_equal, "
    "71 long_less_than, 72 long_greater_than, 73 long_less_equal, 74 long_greater_equal, "
    "75 long_add, 76 long_subtract, 77 long_multiply, 78 long_divide, 79 long_mod, 80 scalar_equal, "
    "81 scalar_not_equal, 82 scalar_less_than, 83 scalar_greater_than, 84 scalar_less_equal, "
    "85 scalar_greater_equal, 86 scalar_add, 87 scalar_subtract, 88 scalar_multiply, "
    "89 scalar_divide, 90 scalar_exponent, 91 double_equal, 92 double_not_equal, "
    "93 double_less_than, 94 double_greater_than, 95 double_less_equal, 96 double_greater_equal, "
    "97 double_add, 98 double_subtract, 99 double_multiply, 100 double_divide, 101 double_exponent, "
    "102 complex_equal, 103 complex_not_equal, 104 complex_add, 105 complex_subtract, "
    "106 complex_multiply, 107 complex_divide, 108 vector_equal, 109 vector_not_equal, "
    "110 vector_add, 111 vector_subtract, 112 vector_vector_multiply, 113 vector_vector_divide, "
    "114 vector_mod, 115 dot_product, 116 cross_product, 117 vector_parallel, "
    "118 vector_perpendicular, 119 vector_scalar_multiply, 120 vector_scalar_divide, "
    "121 array_ptr_equal, 122 array_ptr_not_equal, 123 struct_ptr_equal, 124 struct_ptr_not_equal, "
    "125 proto_equal, 126 proto_not_equal, 127 reference_equal, 128 reference_not_equal, "
    "129 array_equal, 130 array_not_equal, 131 array_expr_equal, 132 array_expr_not_equal, "
    "133 struct_equal, 134 struct_not_equal, 135 struct_expr_equal, 136 struct_expr_not_equal, "
    "137 ptr_cast, 138 type_query, 139 complex_pair, 140 vector_triplet, 141 user_fn, "
    "142 boolean_array_expr, 143 char_array_expr, 144 byte_array_expr, 145 short_array_expr, "
    "146 integer_array_expr, 147 long_array_expr, 148 scalar_array_expr, 149 double_array_expr, "
    "150 complex_array_expr, 151 vector_array_expr, 152 array_array_expr, 153 struct_array_expr, "
    "154 static_struct_array_expr, 155 proto_array_expr, 156 reference_array_expr, "
    "157 subarray_expr, 158 element_expr, 159 boolean_array_dim, 160 char_array_dim, "
    "161 byte_array_dim, 162 short_array_dim, 163 integer_array_dim, 164 long_array_dim, "
    "165 scalar_array_dim, 166 double_array_dim, 167 complex_array_dim, 168 vector_array_dim, "
    "169 array_array_dim, 170 struct_array_dim, 171 static_struct_array_dim, 172 proto_array_dim, "
    "173 reference_array_dim, 174 boolean_array_deref, 175 char_array_deref, 176 byte_array_deref, "
    "177 short_array_deref, 178 integer_array_deref, 179 long_array_deref, 180 scalar_array_deref, "
    "181 double_array_deref, 182 complex_array_deref, 183 vector_array_deref, 184 array_array_deref, "
    "185 struct_array_deref, 186 static_struct_array_deref, 187 proto_array_deref, "
    "188 reference_array_deref, 189 boolean_array_subrange, 190 char_array_subrange, "
    "191 byte_array_subrange, 192 short_array_subrange, 193 integer_array_subrange, "
    "194 long_array_subrange, 195 scalar_array_subrange, 196 double_array_subrange, "
    "197 complex_array_subrange, 198 vector_array_subrange, 199 array_array_subrange, "
    "200 struct_array_subrange, 201 static_struct_array_subrange, 202 proto_array_subrange, "
    "203 reference_array_subrange, 204 array_base, 205 struct_expr, 206 struct_new, "
    "207 struct_deref, 208 struct_offset, 209 field_deref, 210 field_offset, 211 struct_base, "
    "212 static_struct_base, 213 global_identifier, 214 local_identifier, 215 nested_identifier, "
    "216 field_identifier, 217 itself, 218 new_itself, 219 implicit_expr, 220 true_val, "
    "221 false_val, 222 char_lit, 223 enum_lit, 224 byte_lit, 225 short_lit, 226 integer_lit, "
    "227 long_lit, 228 scalar_lit, 229 double_lit, 230 complex_lit, 231 vector_lit, 232 nil_array, "
    "233 nil_struct, 234 nil_proto, 235 nil_reference";

// Prints every kind 0..count-1 with write and compares with the expected names; checks that count is refused.
template <class Kind>
void Expect_names(void (*write)(Kind), const std::vector<std::string>& names) {
  // The position in the list is the kind's number, so a missing name shows up as a run of
  // mismatches from that point on.
  for (size_t kind = 0; kind < names.size(); ++kind)
    EXPECT_EQ(Printed([&] { write(Kind(kind)); }), names[kind]) << "kind " << kind;
  // The first number past the list must be refused. This also catches a kind that was added to the
  // writer but not to the list.
  EXPECT_TRUE(Refused([&] { write(Kind(names.size())); })) << "kind " << names.size();
  // Checks the lower end too, so a writer that tests only the upper bound fails.
  EXPECT_TRUE(Refused([&] { write(Kind(-1)); }));
}

// Numbers 0 and 1 both print type_decl, so the name does not identify the kind here. The doubled
// entry has to stay, or every later name would move down by one and static_struct_decl would no
// longer be at 14.
TEST(KindNames, Declarations) {
  Expect_names(Write_decl_kind, {"type_decl", "type_decl", "boolean_decl", "char_decl", "byte_decl", "short_decl",
                                 "integer_decl", "long_decl", "scalar_decl", "double_decl", "complex_decl",
                                 "vector_decl", "array_decl", "struct_decl", "static_struct_decl", "reference_decl",
                                 "code_decl", "code_array_decl", "code_reference_decl"});
}

// Eight names, numbered 0 to 7, with shader at 4 and anim at the end.
TEST(KindNames, Codes) {
  Expect_names(Write_code_kind,
               {"verb", "question", "constructor", "destructor", "shader", "shape", "picture", "anim"});
}

// Two separate enumerations that overlap in number: 3 is class_type in the first and
// interface_class in the second, so each needs its own writer.
TEST(KindNames, TypesAndClasses) {
  Expect_names(Write_type_decl_kind, {"enum_type", "alias_type", "struct_type", "class_type"});
  Expect_names(Write_class_kind, {"normal_class", "abstract_class", "final_class", "interface_class", "alias_class"});
}

TEST(KindNames, Statements) {
  std::vector<std::string> names = Numbered_names(kStmtKinds);
  // Stops the test on a short or long list, before the count serves as the first number to be
  // refused. The kinds run from 0 to 91, which makes 92.
  ASSERT_EQ(names.size(), 92u);
  Expect_names(Write_stmt_kind, names);
  // The list ties names to numbers only. This line also ties an enumerator to its name, so that a
  // shifted enumeration does not pass unseen.
  EXPECT_EQ(Printed([] { Write_stmt_kind(built_in_stmt); }), "built_in_stmt");
}

// Walks the list itself instead of calling Expect_names, because one kind inside the range,
// complex_negate, is refused and would fail the comparison there.
TEST(KindNames, ExpressionsExceptComplexNegate) {
  std::vector<std::string> names = Numbered_names(kExprKinds);
  ASSERT_EQ(names.size(), 236u);
  for (size_t kind = 0; kind < names.size(); ++kind) {
    // Kind 8 stays in the list so that the numbering holds; only its print is left out, and the
    // next test covers it.
    if (kind == complex_negate) continue;
    EXPECT_EQ(Printed([&] { Write_expr_kind(expr_kind_type(kind)); }), names[kind]) << "kind " << kind;
  }
  // The last kind is nil_reference at 235, so 236 is the first number out of range.
  EXPECT_TRUE(Refused([] { Write_expr_kind(expr_kind_type(236)); }));
}

// Pins down how this one kind behaves although it lies within the range: it is refused as an
// unknown number would be, and its name does not appear in the output.
TEST(KindNames, ComplexNegatePrintsNothingAndIsRefused) {
  // Captures what was written up to the exit. Refused alone would report only that the call was
  // turned down, not whether the name had been printed before.
  ovtest::ExitReport report = ovtest::Run_to_exit([] { Write_expr_kind(complex_negate); });
  EXPECT_EQ(report.output.find("complex_negate"), std::string::npos);
  EXPECT_TRUE(Refused([] { Write_expr_kind(complex_negate); }));
}

// Integer comes before short in this enumeration, the reverse of the declaration, statement and
// expression kinds. Reads repeat the order of the writes 12 places higher, so integer_write is 3
// and integer_read is 15.
TEST(KindNames, Instructions) {
  Expect_names(Write_instruct_kind,
               {"boolean_write", "char_write", "byte_write", "integer_write", "short_write", "long_write",
                "scalar_write", "double_write", "complex_write", "vector_write", "string_write_inst",
                "write_newline", "boolean_read", "char_read", "byte_read", "integer_read", "short_read",
                "long_read", "scalar_read", "double_read", "complex_read", "vector_read", "string_read_inst",
                "read_newline"});
}

// Type kinds print as bare words without a prefix. The name at 16, class alias, contains a space,
// so this list could not go through Numbered_names, which would keep only its first word.
TEST(KindNames, Attributes) {
  Expect_names(Write_decl_attributes_kind, {"data_decl_attributes", "type_decl_attributes", "field_decl_attributes"});
  Expect_names(Write_expr_attributes_kind, {"variable_attributes", "value_attributes"});
  Expect_names(Write_type_kind, {"error", "boolean", "char", "byte", "short", "integer", "long", "scalar", "double",
                                 "complex", "vector", "enum", "alias", "array", "struct", "class", "class alias",
                                 "code", "reference"});
}

// The enumerators carry the numbers of the file format.
static_assert(code_reference_decl == 18 && static_struct_decl == 14 && type_decl == 1);
// Checked at compile time, so a renumbered enumerator stops the build. The tests above cast plain
// numbers to kinds and would mostly not notice that an enumerator had moved away from its name.
static_assert(anim == 7 && shader == 4 && class_type == 3 && interface_class == 3 && alias_class == 4);
// Fixes points spread over the statement kinds. An insertion anywhere before 91 moves at least the
// last of them, so it cannot pass unnoticed.
static_assert(subarray_assign == 30 && if_then_else == 51 && with_stmt == 78 && proto_method_stmt == 91);
// Does the same for the expressions, whose last kind, nil_reference at 235, agrees with the 236
// names counted above.
static_assert(user_fn == 141 && array_base == 204 && global_identifier == 213 && nil_reference == 235);
// Holds the unusual order of integer before short in place, together with the last two reads.
static_assert(integer_write == 3 && short_write == 4 && string_read_inst == 22 && read_newline == 23);
// The value 1 for include_tree is also why the free tests can use 2 as a tree kind that does not
// exist.
static_assert(memref_addr == 3 && include_tree == 1 && type_class_alias == 16);

}  // namespace
