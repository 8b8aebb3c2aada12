// Syntax trees, the include table and the release of every attributes record.
#include "program/syntax_trees.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/hashtable.h"
#include "model_test_support.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/expr_attributes.h"
#include "program/exprs.h"
#include "program/stmts.h"
#include "program/type_attributes.h"

namespace {

using modeltest::ModelTest;
using modeltest::Refused;

using SyntaxTrees = ModelTest;

// Turns the output parameter into a return value, so that a lookup fits inside a single
// expectation.
std::string Include(int32_t number) {
  std::string name;
  Get_include(&name, number);
  return name;
}

TEST_F(SyntaxTrees, NewTreesStartEmptyAndUnknownKindsAreRefused) {
  syntax_tree_type* root = New_syntax_tree(root_tree);
  EXPECT_EQ(root->kind, root_tree);
  EXPECT_EQ(root->data_size, 0);
  EXPECT_EQ(root->header_decls, nullptr);
  EXPECT_EQ(root->include_trees, nullptr);
  EXPECT_EQ(root->decls, nullptr);
  EXPECT_EQ(root->stmts, nullptr);
  EXPECT_EQ(Syntax_tree_count(), 1);
  // The casts produce kinds that the enum does not name. The refused creation must not count as a
  // live tree, which the final count of 0 confirms once root is freed.
  EXPECT_TRUE(Refused([] { New_syntax_tree(syntax_tree_kind_type(2)); }));
  EXPECT_TRUE(Refused([root] { Init_syntax_tree(root, syntax_tree_kind_type(-1)); }));
  Free_syntax_tree(&root);
  EXPECT_EQ(root, nullptr);
  EXPECT_EQ(Syntax_tree_count(), 0);
}

// Copying a list makes new tree nodes but leaves each copy pointing at the declarations of its
// original.
TEST_F(SyntaxTrees, ListCopiesKeepOrderAndShareTheirLists) {
  syntax_tree_type* first = New_syntax_tree(include_tree);
  first->next = New_syntax_tree(include_tree);
  first->decls = New_decl(null_decl);
  syntax_tree_type* copies = Copy_syntax_trees(first);
  ASSERT_NE(copies, first);
  EXPECT_EQ(copies->decls, first->decls);
  ASSERT_NE(copies->next, nullptr);
  EXPECT_NE(copies->next, first->next);
  EXPECT_EQ(copies->next->next, nullptr);
  // Two originals and two copies are alive at this point.
  EXPECT_EQ(Syntax_tree_count(), 4);
  // The declaration hangs from both first and its copy, so it is freed once, through first, and
  // not again through copies.
  Free_decl(&first->decls);
  Free_syntax_trees(&copies);
  Free_syntax_trees(&first);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(Syntax_tree_count(), 0);
}

TEST_F(SyntaxTrees, IncludesAreNumberedFromOneInEntryOrder) {
  EXPECT_EQ(Get_includes(), 0);
  EXPECT_EQ(Add_include("main.ovs"), 1);
  EXPECT_EQ(Add_include("shapes.ovs"), 2);
  EXPECT_EQ(Add_include("main.ovs"), 3);  // a second entry gets a number of its own
  EXPECT_EQ(Get_includes(), 3);
  EXPECT_TRUE(Found_include("shapes.ovs"));
  EXPECT_FALSE(Found_include("Shapes.ovs"));
  EXPECT_EQ(Include(1), "main.ovs");
  EXPECT_EQ(Include(2), "shapes.ovs");
  EXPECT_EQ(Include(3), "main.ovs");
  // Numbers outside 1 to the current count give "?" instead of an error; with three entries, 0 and
  // 4 are the nearest such numbers.
  EXPECT_EQ(Include(0), "?");
  EXPECT_EQ(Include(4), "?");
  // Initialising again empties the include table, so number 1, valid a moment ago, is now unknown.
  Init_syntax_trees();
  EXPECT_EQ(Get_includes(), 0);
  EXPECT_EQ(Include(1), "?");
}

// Builds one node of each sort with attributes attached, then checks that a single release clears
// the nodes' links, the active lists, the primitive tables and the includes.
TEST_F(SyntaxTrees, FreeingTheAttributesDetachesThemFromEveryNode) {
  decl_type* decl = New_decl(integer_decl);
  decl_attributes_type* decl_attributes = New_decl_attributes(data_decl_attributes, nullptr, nullptr);
  // The id's value is the address of its own attributes record, which lets a lookup by name lead
  // back to the record.
  decl_attributes->id = New_hashtable_entry("count", reinterpret_cast<intptr_t>(decl_attributes));
  Set_decl_attributes(decl, decl_attributes);
  stmt_type* stmt = New_stmt(return_stmt);
  // The statement and the expression below both refer to the same declaration attributes, so the
  // release has to cope with a shared record.
  Set_stmt_attributes(stmt, New_stmt_attributes(decl_attributes));
  expr_type* expr = New_expr(integer_lit);
  Set_expr_attributes(expr, New_variable_expr_attributes(decl_attributes));
  Add_include("main.ovs");
  Init_prim_type_attributes();
  Init_prim_value_attributes();

  Free_syntax_tree_attributes();

  // The nodes outlive their attributes, so each link must become null; otherwise it would point at
  // released memory.
  EXPECT_EQ(Get_decl_attributes(decl), nullptr);
  EXPECT_EQ(Get_stmt_attributes(stmt), nullptr);
  EXPECT_EQ(expr->expr_info->attributes, nullptr);
  EXPECT_EQ(active_decl_attributes_list, nullptr);
  EXPECT_EQ(active_stmt_attributes_list, nullptr);
  EXPECT_EQ(active_expr_attributes_list, nullptr);
  EXPECT_EQ(Decl_attributes_count(), 0);
  EXPECT_EQ(Get_prim_value_attributes(type_integer), nullptr);
  EXPECT_EQ(Get_prim_type_attributes(type_integer), nullptr);
  EXPECT_EQ(Get_includes(), 0);
  EXPECT_EQ(Add_include("again.ovs"), 1);  // the include table starts afresh

  // The info records survive the release of the attributes. They are reached only through their
  // nodes, so they go before the nodes do.
  Free_decl_info(&decl->decl_info, false);
  Free_stmt_info(&stmt->stmt_info, false);
  Free_expr_info(&expr->expr_info, false);
  Free_decl(&decl);
  Free_stmt(&stmt);
  Free_expr(&expr);
}

}  // namespace
