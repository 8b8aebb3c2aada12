// Statements: refused kinds, recycling, copies, case tables, debug records and how statement lists end.
#include "program/stmts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "model_test_support.h"
#include "program/decls.h"
#include "program/expr_attributes.h"

namespace {

using modeltest::ModelTest;
using modeltest::Refused;

// A fixture that frees the statements, case tables and cases its helpers made.
class Stmts : public ModelTest {
 protected:
  // Releases what the helpers registered, one node at a time. A test that frees such a node itself
  // would have it freed twice, so tests that free by hand create their nodes with the New
  // functions directly.
  void TearDown() override {
    for (stmt_type* stmt : stmts_) Free_stmt(&stmt);
    for (switch_case_type* entry : cases_) Free_switch_case(&entry);
    for (switch_array_type* table : tables_) Free_switch_array(&table);
    for (case_constant_type* constant : constants_) Free_case_constant(&constant);
  }

  // Makes a statement and hands its ownership to the fixture.
  stmt_type* Stmt(stmt_kind_type kind) {
    stmt_type* stmt = New_stmt(kind);
    stmts_.push_back(stmt);
    return stmt;
  }

  // A list of statements of the kinds given.
  stmt_type* List(std::initializer_list<stmt_kind_type> kinds) {
    stmt_type* first = nullptr;
    // Points at the slot that receives the next statement: first the head, then the next field of
    // the latest node. No special case is needed for the first element, and an empty list returns
    // null.
    stmt_type** tail = &first;
    for (stmt_kind_type kind : kinds) {
      *tail = Stmt(kind);
      tail = &(*tail)->next;
    }
    // The last next field is not written here, so the list ends correctly only because a new
    // statement starts with a null one.
    return first;
  }

  // Passing null for the second list makes an if without an else.
  stmt_type* If(stmt_type* then_stmts, stmt_type* else_stmts) {
    stmt_type* stmt = Stmt(if_then_else);
    stmt->if_else.then_stmts = then_stmts;
    stmt->if_else.else_stmts = else_stmts;
    return stmt;
  }

  // A case statement with one case per value, each given its statements.
  stmt_type* Case(std::initializer_list<std::pair<int32_t, stmt_type*>> cases, stmt_type* else_stmts) {
    stmt_type* stmt = Stmt(case_char_stmt);
    // The cases are recorded twice, as table slots indexed by value and as a linked list of the
    // values. Both have to agree, so each value must be distinct and lie within the table, as the
    // index is not checked.
    stmt->case_of.case_table = New_switch_array();
    tables_.push_back(stmt->case_of.case_table);
    case_constant_type** tail = &stmt->case_of.case_constants;
    for (const auto& [value, stmts] : cases) {
      switch_case_type* entry = New_switch_case();
      cases_.push_back(entry);
      entry->stmts = stmts;
      stmt->case_of.case_table->cases[value] = entry;
      *tail = New_case_constant();
      constants_.push_back(*tail);
      (*tail)->value = value;
      tail = &(*tail)->next;
    }
    stmt->case_of.else_stmts = else_stmts;
    return stmt;
  }

  // Nodes owned by the fixture, kept by kind because each kind has its own free function.
  std::vector<stmt_type*> stmts_;
  std::vector<switch_case_type*> cases_;
  std::vector<switch_array_type*> tables_;
  std::vector<case_constant_type*> constants_;
};

// True when every operand byte of the statement is zero.
bool Operands_clear(const stmt_type* stmt) {
  // Looks at raw bytes rather than fields, from the first operand to the end of the node, so
  // leftovers show even where the current kind has no field.
  const auto* bytes = reinterpret_cast<const unsigned char*>(stmt);
  for (size_t at = offsetof(stmt_type, assign); at < sizeof(stmt_type); ++at)
    if (bytes[at] != 0) return false;
  return true;
}

TEST_F(Stmts, KindsWithoutNodesAreRefused) {
  // 49 and 50 are listed in struct_assign_stmt_set (47-50) and yet have no node, so membership of
  // a set does not mean that a statement can be made. 92 is the number after method_stmt_set
  // (88-91).
  for (int kind : {49, 50, 92, -1}) EXPECT_TRUE(Refused([kind] { New_stmt(stmt_kind_type(kind)); })) << kind;
  stmt_type* stmt = Stmt(null_stmt);
  for (int kind : {49, 50, 92}) EXPECT_TRUE(Refused([&] { Init_stmt(stmt, stmt_kind_type(kind)); })) << kind;
  // Only the statement made above is counted, so the refused calls left none behind.
  EXPECT_EQ(Stmt_count(), 1);
}

TEST_F(Stmts, ARecycledStatementKeepsNothingOfItsFormerKind) {
  // Made without the Stmt helper because the test frees it itself; registering it would free the
  // node twice.
  stmt_type* stmt = New_stmt(static_method_stmt);
  stmt->asm_index = 5;
  stmt->stmt_info = reinterpret_cast<stmt_info_type*>(stmt);
  method_operands_type& call = stmt->method;
  // The statement's own address serves as a non-null filler for the pointers; nothing follows
  // them.
  call.code = reinterpret_cast<code_type*>(stmt);
  call.proto_expr = reinterpret_cast<expr_type*>(stmt);
  call.receiver_stmts = call.param_stmts = call.optional_param_stmts = call.return_stmts = call.after_stmts = stmt;
  call.shader_data = reinterpret_cast<stmt_data_type*>(stmt);
  stmt_type* used = stmt;
  Free_stmt(&stmt);
  stmt = Stmt(if_then_else);
  // The checks below mean something only if the freed node was handed out again, so the test stops
  // here when it was not.
  ASSERT_EQ(stmt, used);
  EXPECT_EQ(stmt->kind, if_then_else);
  EXPECT_EQ(stmt->asm_index, 0);
  EXPECT_EQ(stmt->stmt_info, nullptr);
  EXPECT_TRUE(Operands_clear(stmt));
  // Dirties the operands again to show that Init_stmt clears them on a node still in use, not only
  // on a recycled one.
  stmt->if_else.spare_flag = true;
  Init_stmt(stmt, while_loop);
  EXPECT_TRUE(Operands_clear(stmt));
}

TEST_F(Stmts, ACopySharesEveryOperandTheShaderDataToo) {
  stmt_type* call = Stmt(static_method_stmt);
  // The link to itself makes sure that a copied next field would be noticed; the copy has to start
  // unlinked.
  call->next = call;
  call->method.shader_data = New_stmt_data();
  call->method.param_stmts = Stmt(integer_assign);
  stmt_type* copy = Copy_stmt(call);
  // The copy did not come from the Stmt helper, so it is registered by hand to be freed.
  stmts_.push_back(copy);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_EQ(copy->method.shader_data, call->method.shader_data);
  EXPECT_EQ(copy->method.param_stmts, call->method.param_stmts);
  // The call, its parameter statement and the copy make three; a deep copy would have added a
  // second parameter statement.
  EXPECT_EQ(Stmt_count(), 3);
  // Both statements point to one record, so it is released once, through the original.
  Free_stmt_data(&call->method.shader_data);
  call->next = nullptr;
}

TEST_F(Stmts, ListsEndingInAReturnIgnoreTrailingNullStatements) {
  EXPECT_TRUE(Stmts_return(List({integer_assign, return_stmt, null_stmt, null_stmt})));
  // An answer counts as a return, while a plain return is no answer. In the same way a return
  // passes Stmts_break, but a break does not pass Stmts_return.
  EXPECT_TRUE(Stmts_return(List({integer_answer})));
  EXPECT_FALSE(Stmts_return(List({return_stmt, integer_assign})));
  EXPECT_FALSE(Stmts_return(nullptr));
  EXPECT_FALSE(Stmts_answer(List({return_stmt})));
  EXPECT_TRUE(Stmts_answer(List({scalar_answer, null_stmt})));
  EXPECT_TRUE(Stmts_break(List({break_stmt})));
  EXPECT_TRUE(Stmts_break(List({continue_stmt})));
  EXPECT_TRUE(Stmts_break(List({return_stmt})));
  EXPECT_FALSE(Stmts_return(List({break_stmt})));
}

TEST_F(Stmts, AnIfAnswersOnlyWhenBothBranchesDo) {
  // Without an else, control can run past the if, so the list does not answer.
  stmt_type* without_else = If(List({integer_answer}), nullptr);
  EXPECT_FALSE(Stmts_answer(without_else));
  stmt_type* both = If(List({integer_answer}), List({null_stmt, integer_answer}));
  EXPECT_TRUE(Stmts_answer(both));
  stmt_type* one = If(List({integer_answer}), List({integer_assign}));
  EXPECT_FALSE(Stmts_answer(one));
  stmt_type* nested = If(List({integer_answer}), nullptr);
  // The else branch is itself an if, so the check has to descend into it and find an answer in
  // each inner branch.
  nested->if_else.else_stmts = If(List({integer_answer}), List({integer_answer}));
  EXPECT_TRUE(Stmts_answer(nested));
}

TEST_F(Stmts, ACaseAnswersWhenEveryCaseAndAnyElseDo) {
  // Case value 0 is an ordinary case.
  stmt_type* all = Case({{0, List({integer_answer})}, {65, List({integer_answer})}}, nullptr);
  // Unlike an if without an else, a case without one still answers when its listed cases do.
  EXPECT_TRUE(Stmts_answer(all));
  stmt_type* with_else = Case({{0, List({integer_answer})}}, List({integer_answer}));
  EXPECT_TRUE(Stmts_answer(with_else));
  stmt_type* bad_else = Case({{0, List({integer_answer})}}, List({integer_assign}));
  EXPECT_FALSE(Stmts_answer(bad_else));
  // The failing case sits at value 256, so a check that stopped at 255 would miss it and wrongly
  // report an answer.
  stmt_type* bad_case = Case({{0, List({integer_answer})}, {256, List({integer_assign})}}, nullptr);
  EXPECT_FALSE(Stmts_answer(bad_case));
}

TEST_F(Stmts, ARecycledCaseTableIsEmptyAndACopyHasEveryEntry) {
  switch_array_type* table = New_switch_array();
  switch_case_type* entry = New_switch_case();
  // One entry fills two slots. The table copy duplicates pointers and not entries, so the entry is
  // freed once, after both tables.
  table->cases[0] = table->cases[256] = entry;
  switch_array_type* copy = Copy_switch_array(table);
  EXPECT_EQ(copy->cases[0], entry);
  EXPECT_EQ(copy->cases[256], entry);
  EXPECT_EQ(copy->cases[1], nullptr);
  switch_array_type* used = table;
  Free_switch_array(&table);
  table = New_switch_array();
  ASSERT_EQ(table, used);
  for (switch_case_type* slot : table->cases) EXPECT_EQ(slot, nullptr);
  Free_switch_array(&table);
  Free_switch_array(&copy);
  Free_switch_case(&entry);

  case_constant_type* constants = New_case_constant();
  constants->next = New_case_constant();
  // Frees the whole chain from its head and clears the caller's pointer.
  Free_case_constants(&constants);
  EXPECT_EQ(constants, nullptr);
}

TEST_F(Stmts, DebugRecordsKeepTheirActiveListAndCopyTheirAttributes) {
  stmt_type* stmt = Stmt(return_stmt);
  stmt_info_type* a = New_stmt_info();
  stmt_info_type* b = New_stmt_info();
  EXPECT_EQ(a->spare[1], 1);
  // New records join the end of the global list in the order they are made, so a is its head and b
  // its tail.
  EXPECT_EQ(active_stmt_info_list, a);
  EXPECT_EQ(last_active_stmt_info_ptr, b);
  a->line = 40;
  // Links both ways: the statement finds its record and the record points back to the statement.
  Set_stmt_info(stmt, a);
  EXPECT_EQ(Get_stmt_info(stmt), a);
  EXPECT_EQ(a->stmt, stmt);
  stmt_attributes_type* attributes = New_stmt_attributes(nullptr);
  Set_stmt_attributes(stmt, attributes);
  EXPECT_EQ(attributes->stmt, stmt);
  EXPECT_EQ(Get_stmt_attributes(stmt), attributes);

  // With true the attributes are duplicated as well, which raises their count to two. The copy
  // goes to the end of the list, giving a, b, copy.
  stmt_info_type* copy = Copy_stmt_info(a, true);
  EXPECT_EQ(copy->line, 40);
  EXPECT_EQ(copy->stmt, stmt);
  EXPECT_NE(copy->attributes, attributes);
  EXPECT_EQ(last_active_stmt_info_ptr, copy);
  EXPECT_EQ(Stmt_attributes_count(), 2);
  // Removes the middle record, so its neighbours have to be joined: a must now lead straight to
  // the copy.
  Free_stmt_info(&b, true);
  EXPECT_EQ(a->next, copy);
  Free_stmt_info(&copy, true);
  // The statement still refers to a, not to the copy, so freeing through its field removes the
  // last record and leaves the list and both counts empty.
  Free_stmt_info(&stmt->stmt_info, true);
  EXPECT_EQ(active_stmt_info_list, nullptr);
  EXPECT_EQ(Stmt_info_count(), 0);
  EXPECT_EQ(Stmt_attributes_count(), 0);
}

}  // namespace
