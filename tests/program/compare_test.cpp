// Structural comparison of expressions: kinds, operands, literals, named types and identifier attributes.
#include "program/compare.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model_test_support.h"
#include "program/decl_attributes.h"
#include "program/destroy.h"
#include "program/expr_attributes.h"
#include "program/exprs.h"
#include "program/type_attributes.h"
#include "program/types.h"

namespace {

using modeltest::ModelTest;
using modeltest::Refused;

// Owns the trees and types that the tests build. Just the roots go into exprs_, because destroying
// a root takes its operands along; a node that is listed twice, or listed and also reachable from
// another root, would be destroyed twice.
class Compare : public ModelTest {
 protected:
  void TearDown() override {
    // The loop variable is a copy, so the vectors keep stale pointers after this and must not be
    // read again.
    for (expr_type* expr : exprs_) Destroy_expr(&expr, true);
    for (type_type* type : types_) Free_type(&type);
    Free_decls_attributes();
    Free_types_attributes();
  }

  // Returns its argument so that a creation can be wrapped in place.
  expr_type* Keep(expr_type* expr) {
    exprs_.push_back(expr);
    return expr;
  }

  // Not kept by the fixture: the result may become an operand, and then the root above it is the
  // one to keep. The same holds for Unary, Binary and Id.
  expr_type* Int(int32_t value) {
    expr_type* expr = New_expr(integer_lit);
    expr->integer_value = value;
    return expr;
  }

  expr_type* Unary(expr_kind_type kind, expr_type* operand) {
    expr_type* expr = New_expr(kind);
    expr->unary.operand = operand;
    return expr;
  }

  expr_type* Binary(expr_kind_type kind, expr_type* left, expr_type* right) {
    expr_type* expr = New_expr(kind);
    expr->binary.left = left;
    expr->binary.right = right;
    return expr;
  }

  // An identifier of a kind whose attributes are variable attributes of a declaration of a type.
  expr_type* Id(expr_kind_type kind, type_attributes_type* type) {
    // Two calls with one type still get separate declaration attributes, so an equal result cannot
    // come from comparing their addresses.
    expr_type* expr = New_expr(kind);
    decl_attributes_type* decl = New_decl_attributes(data_decl_attributes, type, nullptr);
    Set_expr_attributes(expr, New_variable_expr_attributes(decl));
    return expr;
  }

  // Each call makes a new struct type, so two calls give types that differ by identity.
  type_type* Type() {
    types_.push_back(New_type(struct_type, nullptr));
    return types_.back();
  }

  // Whether both comparisons give the expected answer for a and b (kept and freed by the fixture).
  void Expect(bool expected, expr_type* a, expr_type* b, const std::string& what) {
    // Both roots now belong to the fixture. Neither may be given to Keep or Expect again, which is
    // why some tests below call Same_exprs directly for a further comparison.
    Keep(a);
    Keep(b);
    // One expected value serves both functions, so a pair on which they disagree has to be checked
    // without this helper.
    EXPECT_EQ(Same_exprs(a, b), expected) << what;
    EXPECT_EQ(Equal_exprs(a, b), expected) << what;
  }

  std::vector<expr_type*> exprs_;
  std::vector<type_type*> types_;
};

// Covers literals with a value, kinds without one, and the error expression.
TEST_F(Compare, LiteralsByKindAndValue) {
  Expect(true, Int(3), Int(3), "integer 3 and 3");
  Expect(false, Int(3), Int(4), "integer 3 and 4");
  expr_type* long_three = New_expr(long_lit);
  long_three->long_value = 3;
  // The kind is part of the comparison: an equal number does not make an integer and a long the
  // same.
  Expect(false, Int(3), long_three, "integer and long of equal value");

  struct Case {
    expr_kind_type kind;
    std::function<void(expr_type*, int)> set;  // gives a literal the value n
  };
  // Each setter is called with n of 1, 1 and 2. The doubles become 1e-300 and 2e-300, which would
  // both be zero as floats, so the comparison has to be made in double. The complex and vector
  // values differ just in their last part, so every part has to be looked at.
  const Case cases[] = {
      {char_lit, [](expr_type* e, int n) { e->char_value = char('a' + n); }},
      {byte_lit, [](expr_type* e, int n) { e->byte_value = uint8_t(200 + n); }},
      {enum_lit, [](expr_type* e, int n) { e->enum_value = n; }},
      {short_lit, [](expr_type* e, int n) { e->short_value = -n; }},
      {scalar_lit, [](expr_type* e, int n) { e->scalar_value = 0.5f * float(n); }},
      {double_lit, [](expr_type* e, int n) { e->double_value = 1e-300 * n; }},
      {complex_lit, [](expr_type* e, int n) { e->complex_value = {1, float(n)}; }},
      {vector_lit, [](expr_type* e, int n) { e->vector_value = {1, 2, float(n)}; }},
  };
  for (const Case& c : cases) {
    expr_type* values[3];
    for (int i = 0; i < 3; ++i) {
      values[i] = New_expr(c.kind);
      c.set(values[i], i < 2 ? 1 : 2);
    }
    const std::string name = "kind " + std::to_string(c.kind);
    Expect(true, values[0], values[1], name + " of equal value");
    // Kept by hand because Expect has already taken values[0], and a second Expect would list it
    // twice.
    Keep(values[2]);
    EXPECT_FALSE(Same_exprs(values[0], values[2])) << name;
  }
  // These kinds carry no value, so two fresh nodes of one kind are equal.
  for (expr_kind_type kind : {itself, true_val, false_val, nil_array, nil_struct, nil_proto, nil_reference})
    Expect(true, New_expr(kind), New_expr(kind), "kind " + std::to_string(kind));
  Expect(false, New_expr(true_val), New_expr(false_val), "true and false");
  // An error expression is unequal even to another one of the same kind.
  Expect(false, New_expr(error_expr), New_expr(error_expr), "error_expr");
}

// The result for an operator comes from walking its operands. The two trees of the first pair
// share no node, so equality is found by content down to the literals.
TEST_F(Compare, OperatorsCompareTheirOperands) {
  Expect(true, Binary(integer_add, Int(1), Unary(integer_negate, Int(2))),
         Binary(integer_add, Int(1), Unary(integer_negate, Int(2))), "1 + -2 twice");
  // Operands are compared by position: 1 + 2 and 2 + 1 are different although the sums agree.
  Expect(false, Binary(integer_add, Int(1), Int(2)), Binary(integer_add, Int(2), Int(1)), "operands swapped");
  Expect(false, Unary(integer_negate, Int(1)), Unary(integer_negate, Int(2)), "different operands");
  expr_type* pair = New_expr(complex_pair);
  pair->tuple.first = Int(1);
  pair->tuple.second = Int(2);
  expr_type* other = New_expr(complex_pair);
  // The first parts agree, so the result rests on the second.
  other->tuple.first = Int(1);
  other->tuple.second = Int(5);
  Expect(false, pair, other, "pairs differing in the second part");
}

TEST_F(Compare, ArraysAndStructsStopEarlyOrCompareWhatTheyName) {
  // None of these nodes has anything filled in after creation, so equal kinds are enough here.
  Expect(true, New_expr(integer_array_expr), New_expr(integer_array_expr), "two array expressions");
  Expect(true, New_expr(struct_new), New_expr(struct_new), "two struct_new");
  Expect(true, New_expr(user_fn), New_expr(user_fn), "two user_fn");

  type_type* point = Type();
  type_type* line = Type();
  expr_type* base = New_expr(struct_base);
  base->base.type = point;
  expr_type* same_base = New_expr(struct_base);
  same_base->base.type = point;
  expr_type* other_base = New_expr(struct_base);
  other_base->base.type = line;
  Expect(true, base, same_base, "bases of one type");
  // base is already listed through Expect, so other_base is kept alone and compared directly.
  Keep(other_base);
  EXPECT_FALSE(Same_exprs(base, other_base));

  // ptr_cast and type_query need the same type and the very same operand node.
  expr_type* operand = Keep(Int(1));
  expr_type* cast = New_expr(ptr_cast);
  cast->type_op = {point, operand};
  expr_type* same_cast = New_expr(ptr_cast);
  same_cast->type_op = {point, operand};
  expr_type* copied_cast = New_expr(ptr_cast);
  // An equal literal in another node: its value matches, yet the cast is not the same.
  copied_cast->type_op = {point, Keep(Int(1))};
  for (expr_type* e : {cast, same_cast, copied_cast}) Keep(e);
  EXPECT_TRUE(Same_exprs(cast, same_cast));
  EXPECT_FALSE(Same_exprs(cast, copied_cast));
  // The shared operand hangs below two casts and is in exprs_ as well, so without this TearDown
  // would reach it three times. The copied operand would be reached twice.
  for (expr_type* e : {cast, same_cast, copied_cast}) e->type_op.operand = nullptr;  // the fixture frees them
}

// Identifiers are compared by kind and by the type in their attributes. Same_exprs and Equal_exprs
// part ways over how an array type was put together.
TEST_F(Compare, IdentifiersDifferOnlyInHowAttributesCompare) {
  // The primitive attributes must be set up before Get_prim_type_attributes is asked for one.
  Init_types_attributes();
  Init_prim_type_attributes();
  type_attributes_type* integer = Get_prim_type_attributes(type_integer);
  type_attributes_type* array = integer;
  // Replaces the pointer it is given: array starts as integer and ends as a type of its own, while
  // integer stays usable for the next ones.
  Dim_type_attributes(&array, 1);
  type_attributes_type* matrix = integer;
  Dim_type_attributes(&matrix, 2);
  type_attributes_type* rows = array;
  Dim_type_attributes(&rows, 1);  // an array of arrays: the same base and absolute dimensions as matrix

  Expect(true, Id(local_identifier, integer), Id(local_identifier, integer), "two integer locals");
  Expect(false, Id(local_identifier, integer), Id(global_identifier, integer), "a local and a global");
  // Expect wants one answer from both functions, and this pair has two, so the nodes are kept and
  // then read back as the last two entries of exprs_.
  Keep(Id(local_identifier, matrix));
  Keep(Id(local_identifier, rows));
  // Equal_exprs accepts two dimensions added at once and one added twice as equal; Same_exprs on
  // the next line tells them apart.
  EXPECT_TRUE(Equal_exprs(exprs_[exprs_.size() - 2], exprs_.back()));
  EXPECT_FALSE(Same_exprs(exprs_[exprs_.size() - 2], exprs_.back()));

  expr_type* nested = New_expr(nested_identifier);
  nested->nested_id.local = Id(local_identifier, integer);
  expr_type* other = New_expr(nested_identifier);
  // Nothing but the type of the inner identifier differs, so the comparison has to go into local.
  other->nested_id.local = Id(local_identifier, Get_prim_type_attributes(type_scalar));
  Expect(false, nested, other, "nested identifiers of different types");
  // These three were made by Dim_type_attributes and belong to the test; integer came from
  // Get_prim_type_attributes and is not freed here.
  for (type_attributes_type* type : {array, matrix, rows}) Free_type_attributes(&type);
}

// Two nulls are the same and a null differs from a node. A kind that cannot be compared is refused
// instead of answered with false.
TEST_F(Compare, NullsAndImpossibleKinds) {
  EXPECT_TRUE(Same_exprs(nullptr, nullptr));
  expr_type* one = Keep(Int(1));
  EXPECT_FALSE(Same_exprs(one, nullptr));
  // Two separate nodes of one kind, so neither a difference in kind nor a null can settle the
  // answer first.
  expr_type* row = Keep(New_expr(subarray_expr));
  expr_type* row2 = Keep(New_expr(subarray_expr));
  EXPECT_TRUE(Refused([&] { Same_exprs(row, row2); }));
}

}  // namespace
