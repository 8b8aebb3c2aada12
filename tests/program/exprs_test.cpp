// Expressions: recycling through the free list, fresh operands per kind, copies and the value attributes walk.
#include "program/exprs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "model_test_support.h"
#include "program/expr_attributes.h"
#include "program/type_attributes.h"

namespace {

using modeltest::ModelTest;
using modeltest::Refused;

// A fixture that frees the expressions it made, with their debug records.
class Exprs : public ModelTest {
 protected:
  // The debug record is freed first because it is reached through the expression; true frees its
  // attributes with it. Operands are not freed along with their parent, so each expression needs
  // its own entry in the list.
  void TearDown() override {
    for (expr_type* expr : exprs_) {
      Free_expr_info(&expr->expr_info, true);
      Free_expr(&expr);
    }
  }

  // Registers the expression for TearDown, so a test must not free what it got from here.
  expr_type* Expr(expr_kind_type kind) {
    expr_type* expr = New_expr(kind);
    exprs_.push_back(expr);
    return expr;
  }

  std::vector<expr_type*> exprs_;
};

bool Operands_clear(const expr_type* expr) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(expr);
  // Checks the raw bytes from the first operand member to the end of the node, which works for any
  // kind without knowing which operands it uses.
  for (size_t at = offsetof(expr_type, unary); at < sizeof(expr_type); ++at)
    if (bytes[at] != 0) return false;
  return true;
}

TEST_F(Exprs, AFreedNodeIsTheNextOneMadeAndKeepsNothingOfItsFormerKind) {
  expr_type* expr = New_expr(array_base);
  expr->asm_index = 3;
  expr->base_array.array = expr;
  expr->base_array.addr = Memref_addr_to_addr(7, 2);
  expr->base_array.handle = 9;
  // Fills the whole operand area, including the fields just set, so anything the next use fails to
  // clear shows up as non-zero.
  std::memset(static_cast<void*>(&expr->unary), 0xA5, sizeof(expr_type) - offsetof(expr_type, unary));
  // Free_expr sets expr to null, so the address is kept to recognise the node when it comes back.
  expr_type* used = expr;
  EXPECT_EQ(Expr_count(), 1);
  Free_expr(&expr);
  EXPECT_EQ(expr, nullptr);
  EXPECT_EQ(Expr_count(), 0);
  expr = Expr(vector_lit);
  // The free list hands out the node freed last, so the same address must return.
  ASSERT_EQ(expr, used);
  EXPECT_EQ(expr->kind, vector_lit);
  EXPECT_EQ(expr->asm_index, 0);
  EXPECT_EQ(expr->next, nullptr);
  EXPECT_TRUE(Operands_clear(expr));
  EXPECT_EQ(expr->vector_value.x, 0.0f);
  EXPECT_EQ(expr->vector_value.y, 0.0f);
  EXPECT_EQ(expr->vector_value.z, 0.0f);
}

TEST_F(Exprs, InitGivesEveryKindFreshOperands) {
  expr_type* expr = Expr(boolean_array_subrange);
  for (int kind = 0; kind < 236; ++kind) {
    // Dirtied again for every kind; otherwise the zeros from the round before would hide a kind
    // that clears too little.
    std::memset(static_cast<void*>(&expr->unary), 0x5A, sizeof(expr_type) - offsetof(expr_type, unary));
    Init_expr(expr, expr_kind_type(kind));
    EXPECT_EQ(expr->kind, kind);
    EXPECT_TRUE(Operands_clear(expr)) << kind;
  }
  // With all operand bytes zero the address kind reads as stack_addr.
  EXPECT_EQ(expr->static_base.addr.kind, stack_addr);
  // Valid kinds run from 0 to 235, so 236 is the first one past the end.
  EXPECT_TRUE(Refused([expr] { Init_expr(expr, expr_kind_type(236)); }));
  EXPECT_TRUE(Refused([] { New_expr(expr_kind_type(-1)); }));
}

TEST_F(Exprs, CopiesShareOperandsAndListsKeepOrder) {
  expr_type* sum = Expr(integer_add);
  sum->binary.left = Expr(integer_lit);
  sum->binary.right = Expr(integer_lit);
  sum->next = Expr(true_val);
  expr_type* copies = Copy_exprs(sum);
  EXPECT_EQ(copies->binary.left, sum->binary.left);
  ASSERT_NE(copies->next, nullptr);
  EXPECT_EQ(copies->next->kind, true_val);
  EXPECT_NE(copies->next, sum->next);
  // Four expressions were made and two copied. The two operands are shared, so they are not
  // counted again.
  EXPECT_EQ(Expr_count(), 6);
  Free_exprs(&copies);
  EXPECT_EQ(copies, nullptr);
  // Freeing the copies leaves the shared operands alive, which brings the count back to four, not
  // two.
  EXPECT_EQ(Expr_count(), 4);
  // Takes the list apart again, as TeardDown frees its nodes one by one.
  sum->next = nullptr;
}

// Value attributes: the shared primitive ones exist only after their initialisation.
class ExprAttributes : public Exprs {
 protected:
  void SetUp() override {
    Exprs::SetUp();
    // Types come first because the primitive value attributes point at the primitive type
    // attributes.
    Init_prim_type_attributes();
    Init_prim_value_attributes();
  }
  void TearDown() override {
    // Expressions go first, with the attributes they own; the shared value attributes follow, and
    // the types they point at go last.
    Exprs::TearDown();
    Free_exprs_attributes();
    Free_types_attributes();
  }
};

TEST_F(ExprAttributes, LiteralsGiveTheSharedValueAttributesOfTheirType) {
  struct Case {
    expr_kind_type kind;
    type_kind_type type;
  } cases[] = {{true_val, type_boolean},   {false_val, type_boolean}, {char_lit, type_char},
               {byte_lit, type_byte},      {short_lit, type_short},   {integer_lit, type_integer},
               {long_lit, type_long},      {scalar_lit, type_scalar}, {double_lit, type_double},
               {complex_lit, type_complex}, {vector_lit, type_vector}, {nil_array, type_error},
               {nil_reference, type_error}};
  for (const Case& c : cases) {
    expr_attributes_type* attributes = Get_expr_attributes(Expr(c.kind));
    ASSERT_NE(attributes, nullptr) << c.kind;
    // The same object is expected, not an equal one: literals of one type share their attributes.
    EXPECT_EQ(attributes, Get_prim_value_attributes(c.type)) << c.kind;
  }
  // The nil literals share the entry for type_error, which has no type behind it.
  EXPECT_EQ(Get_prim_value_attributes(type_error)->type, nullptr);
  EXPECT_EQ(Get_prim_value_attributes(type_integer)->type, Get_prim_type_attributes(type_integer));
  // An enum literal without attributes of its own gives null, unlike the other literals above.
  EXPECT_EQ(Get_expr_attributes(Expr(enum_lit)), nullptr);
}

TEST_F(ExprAttributes, OwnAttributesComeFirst) {
  expr_type* literal = Expr(integer_lit);
  // The type differs on purpose from the literal's: long attributes on an integer literal cannot
  // be mistaken for the shared integer ones.
  expr_attributes_type* own = New_value_expr_attributes(Get_prim_type_attributes(type_long));
  Set_expr_attributes(literal, own);
  EXPECT_EQ(own->expr, literal);
  EXPECT_EQ(Get_expr_attributes(literal), own);
}

TEST_F(ExprAttributes, NamesLeadToTheOperandThatNamesTheirValue) {
  // An operand of a kind with attributes of its own.
  auto Named = [&](expr_kind_type kind) {
    expr_type* expr = Expr(kind);
    // Each operand gets a new attributes object, so finding that very pointer proves which operand
    // was followed.
    Set_expr_attributes(expr, New_value_expr_attributes(Get_prim_type_attributes(type_scalar)));
    return expr;
  };
  expr_type* deref = Expr(deref_op);
  deref->unary.operand = Named(global_identifier);
  EXPECT_EQ(Get_expr_attributes(deref), deref->unary.operand->expr_info->attributes);
  expr_type* element = Expr(scalar_array_deref);
  element->array_deref.value_expr = Named(local_identifier);
  EXPECT_EQ(Get_expr_attributes(element), element->array_deref.value_expr->expr_info->attributes);
  expr_type* subrange = Expr(scalar_array_subrange);
  subrange->subrange.value_expr = Named(local_identifier);
  EXPECT_EQ(Get_expr_attributes(subrange), subrange->subrange.value_expr->expr_info->attributes);
  expr_type* nested = Expr(nested_identifier);
  nested->nested_id.local = Named(local_identifier);
  EXPECT_EQ(Get_expr_attributes(nested), nested->nested_id.local->expr_info->attributes);
  expr_type* field = Expr(struct_deref);
  field->access.field = Named(field_identifier);
  EXPECT_EQ(Get_expr_attributes(field), field->access.field->expr_info->attributes);
  expr_type* cast = Expr(ptr_cast);
  cast->type_op.operand = Named(global_identifier);
  // The cast passes on its operand's attributes and not some made from the type it casts to.
  EXPECT_EQ(Get_expr_attributes(cast), cast->type_op.operand->expr_info->attributes);
  expr_type* row = Expr(scalar_array_expr);
  row->array_expr.elements = Named(scalar_lit);
  EXPECT_EQ(Get_expr_attributes(row), row->array_expr.elements->expr_info->attributes);
}

TEST_F(ExprAttributes, OperatorsGiveTheirResultTypeAndBareNamesNothing) {
  EXPECT_EQ(Get_expr_attributes(Expr(integer_add)), Get_prim_value_attributes(type_integer));
  // The type is that of the result: comparing two scalars gives boolean.
  EXPECT_EQ(Get_expr_attributes(Expr(scalar_less_than)), Get_prim_value_attributes(type_boolean));
  EXPECT_EQ(Get_expr_attributes(Expr(min_fn)), Get_prim_value_attributes(type_integer));  // integer before long
  EXPECT_EQ(Get_expr_attributes(Expr(cross_product)), Get_prim_value_attributes(type_vector));
  EXPECT_EQ(Get_expr_attributes(Expr(global_identifier)), nullptr);
  EXPECT_EQ(Get_expr_attributes(nullptr), nullptr);
  expr_type* subarray = Expr(subarray_expr);
  // This kind is refused outright, whereas a bare name or a null expression simply gives null.
  EXPECT_TRUE(Refused([subarray] { Get_expr_attributes(subarray); }));
}

TEST_F(ExprAttributes, DebugRecordsAreCopiedWithOrWithoutTheirAttributes) {
  expr_type* expr = Expr(integer_lit);
  Set_expr_attributes(expr, New_value_expr_attributes(nullptr));
  expr_info_type* shared = Copy_expr_info(expr->expr_info, false);
  // With false the copy points at the original's attributes; with true, below, it gets its own.
  EXPECT_EQ(shared->attributes, expr->expr_info->attributes);
  expr_info_type* owned = Copy_expr_info(expr->expr_info, true);
  EXPECT_NE(owned->attributes, expr->expr_info->attributes);
  EXPECT_EQ(Expr_info_count(), 3);
  // The flag must match how the copy was made. Passing true here would free attributes that the
  // original still uses and that TearDown frees later.
  Free_expr_info(&shared, false);
  Free_expr_info(&owned, true);
  EXPECT_EQ(Expr_info_count(), 1);
}

}  // namespace
