// Marking the declarations a subtree reaches, and the native-call census that marking feeds.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "foundation/hashtable.h"
#include "model_test_support.h"
#include "natives/native_methods.h"
#include "program/applet_tags.h"
#include "program/decl_attributes.h"
#include "program/expr_attributes.h"
#include "program/mark.h"
#include "program/native_census.h"
#include "program/types.h"
#include "tree_builder.h"

namespace {

// Tests how the used flag spreads from a declaration, a statement list or a declaration list to
// what it reaches, and which version requirements result from native codes marked on the way. Each
// test builds a small program with the tree builder, marks from a root and reads flags back
// through Used, which follows the attributes pointer and so needs a declaration that has
// attributes. Native codes count only when marked between Start_mark_native_calls and
// Finish_mark_native_calls, after which the requirements are read from the applet header tags.
// Census and tags are global, so the fixture initialises them before each test.
bool Used(const decl_type* decl) { return Get_decl_attributes(decl)->used; }

class Mark : public testing::Test {
 protected:
  void SetUp() override {
    Init_native_census();
    Init_applet_tags();
  }
  // Leaves no census running for later tests in the same process, even when a test stops before
  // finishing its own.
  void TearDown() override { Init_native_census(); }

  TreeBuilder b;
};

TEST_F(Mark, CodeMarksItsDeclarationsAndTheCodesItCalls) {
  decl_type* global = b.Var(integer_decl, "g");
  decl_type* helper = b.Begin_code(verb, "helper");
  b.End_code();
  decl_type* unused = b.Begin_code(verb, "unused");
  b.End_code();
  decl_type* main = b.Begin_code(verb, "main");
  // The body never mentions p, yet it is expected to be marked: a code marks its own declarations
  // whether or not its statements use them.
  decl_type* param = b.Param(array_decl, "p");
  decl_type* local = b.Var(integer_decl, "l");
  b.Body({b.Call(helper, {}), b.Assign(local, b.Int(1))});
  b.End_code();

  Mark_decl(main, true);
  for (const decl_type* decl : {main, param, local, helper}) EXPECT_TRUE(Used(decl));
  EXPECT_FALSE(Used(global));
  EXPECT_FALSE(Used(unused));

  // Passing false follows the same paths and clears the flag, so the helper is reached through the
  // call again.
  Mark_decl(main, false);
  for (const decl_type* decl : {main, param, local, helper}) EXPECT_FALSE(Used(decl));
}

TEST_F(Mark, RecursionAndLoopsEndTheWalk) {
  decl_type* self = b.Begin_code(verb, "again");
  stmt_type* loop = b.While(b.Bool(true));
  // The body is attached after the loop is made because the break needs a pointer to it. This
  // gives the walk two cycles, the code calling itself and the break leading back to its enclosing
  // loop, and either would recurse forever if visited things were walked again.
  b.Set_body(loop, {b.Call(self, {}), b.Break(loop)});
  b.Body({loop});
  b.End_code();
  Mark_decl(self, true);
  EXPECT_TRUE(Used(self));
}

TEST_F(Mark, MethodMarksItsClassAndTheClassItsParent) {
  decl_type* base = b.Begin_class("base");
  decl_type* base_field = b.Field(integer_decl, "a");
  b.End_class();
  decl_type* derived = b.Begin_class("derived", base);
  decl_type* field = b.Field(struct_decl, "b");
  decl_type* first = b.Begin_code(verb, "first", 2);
  b.End_code();
  decl_type* second = b.Begin_code(verb, "second", 2);
  b.End_code();
  b.End_class();

  // Marking starts at one method only; its sibling, the field and the parent class can be reached
  // only by way of the class.
  Mark_decl(first, true);
  for (const decl_type* decl : {first, second, field, base}) EXPECT_TRUE(Used(decl));
  EXPECT_TRUE(Used(derived));  // through the struct base that its fields are reached by
  EXPECT_TRUE(Used(base_field));
}

TEST_F(Mark, ClassMarksTheInterfacesItImplements) {
  decl_type* drawable = b.Begin_class("drawable");
  b.End_class();
  decl_type* other = b.Begin_class("other");
  b.End_class();
  decl_type* box = b.Begin_class("box");
  b.End_class();
  // The interface list is linked by hand and refers to types, so marking has to get from the type
  // back to its declaration.
  box->type->interfaces = New_type_ref(drawable->type);
  Mark_decl(box, true);
  EXPECT_TRUE(Used(drawable));
  EXPECT_FALSE(Used(other));
}

TEST_F(Mark, AttributesCarryTheMarkOn) {
  decl_type* real = b.Var(integer_decl, "real");
  decl_type* stand_in = b.Var(integer_decl, "stand_in");
  Get_decl_attributes(stand_in)->refers_to = Get_decl_attributes(real);
  Mark_decl(stand_in, true);
  EXPECT_TRUE(Used(real));

  // An expression whose attributes name a declaration marks it.
  decl_type* named = b.Var(integer_decl, "named");
  expr_type* id = b.Id(named);
  Set_expr_attributes(id, New_variable_expr_attributes(Get_decl_attributes(named)));
  // Clears the flag first, so that a mark found on the declaration afterwards must come from
  // walking the statements.
  Mark_decl_attributes(Get_decl_attributes(named), false);
  b.Main({b.Assign(stand_in, id)});
  Mark_stmts(b.Tree()->stmts, true);
  EXPECT_TRUE(Used(named));

  // A declaration without attributes is left alone, and so is a null one.
  decl_type* anonymous = b.Var(integer_decl);
  Mark_decl(anonymous, true);
  Mark_decl(nullptr, true);
  EXPECT_EQ(Get_decl_attributes(anonymous), nullptr);

  // Goes through the global attributes list instead of starting from a root, so it clears
  // declarations that no single walk would connect.
  Mark_decls_attributes(active_decl_attributes_list, false);
  for (const decl_type* decl : {real, stand_in, named}) EXPECT_FALSE(Used(decl));
}

TEST_F(Mark, NativeDataDeclarationsOnlyWhenFlaggedNative) {
  decl_type* bound = b.Var(vector_decl, "light");
  Get_decl_attributes(bound)->is_native = true;
  decl_type* plain = b.Var(vector_decl, "plain");
  decl_type* code = b.Begin_native_code(verb, "beep", 0);
  b.End_code();
  // The code is flagged native too, so it stays unmarked because it is a code and not because the
  // flag is missing.
  Get_decl_attributes(code)->is_native = true;
  Mark_native_decls(b.Tree()->decls, true);
  EXPECT_TRUE(Used(bound));
  EXPECT_FALSE(Used(plain));
  EXPECT_FALSE(Used(code));
}

// A table of four natives: two of one component at versions 3 and 11, one of another, one without.
const NativeMethod kTable[] = {
    {"low", nullptr, "graphics", 3},
    {"high", nullptr, "graphics", 11},
    {"other", nullptr, "sound", 2},
    {"plain", nullptr, nullptr, 0},
    {nullptr, nullptr, nullptr, 0},
};

// Returns the whole map, so the comparisons also fail on a component that should not be there.
std::map<std::string, int32_t> Requirements() { return g_AppletHeaderTags.Requirements(); }

TEST_F(Mark, CensusKeepsTheHighestVersionOfEachComponent) {
  // The last argument is the native's row in the table: row 0 asks for graphics 3 and row 1 for
  // graphics 11, so 11 is kept. Row 2 is never called, so sound stays out of the result.
  decl_type* low = b.Begin_native_code(verb, "low", 0);
  b.End_code();
  decl_type* high = b.Begin_native_code(question, "high", 1);
  b.End_code();
  decl_type* other = b.Begin_native_code(verb, "other", 2);
  b.End_code();
  decl_type* main = b.Begin_code(verb, "main");
  b.Body({b.Call(low, {}), b.Call(high, {})});
  b.End_code();

  Start_mark_native_calls(kTable);
  EXPECT_TRUE(Native_census_running());
  Mark_decl(main, true);
  Finish_mark_native_calls();
  EXPECT_FALSE(Native_census_running());
  const std::map<std::string, int32_t> expected = {{"graphics", 11}, {"interpreter1", 13}};
  EXPECT_EQ(Requirements(), expected);
  EXPECT_FALSE(Used(other));
}

TEST_F(Mark, UnmarkingClearsANativeAndRowsOutsideTheTableAreIgnored) {
  decl_type* low = b.Begin_native_code(verb, "low", 0);
  b.End_code();
  decl_type* high = b.Begin_native_code(verb, "high", 1);
  b.End_code();
  // Row 99 lies beyond the table's four natives, so it must be skipped rather than looked up.
  decl_type* stray = b.Begin_native_code(verb, "stray", 99);
  b.End_code();
  decl_type* plain = b.Begin_native_code(verb, "plain", 3);
  b.End_code();

  Start_mark_native_calls(kTable);
  for (decl_type* decl : {low, high, stray, plain}) Mark_decl(decl, true);
  // Takes back the mark that asked for graphics 11, leaving 3 from the first native. A maximum
  // kept while marking would still say 11, so the result has to reflect the marks that stand at
  // the end.
  Mark_decl(high, false);
  Finish_mark_native_calls();
  const std::map<std::string, int32_t> expected = {{"graphics", 3}, {"interpreter1", 13}};
  EXPECT_EQ(Requirements(), expected);
}

TEST_F(Mark, WithoutACensusMarkingRecordsNothing) {
  decl_type* high = b.Begin_native_code(verb, "high", 1);
  b.End_code();
  // Marked before the census starts, so its row must not count. The interpreter1 entry is there
  // even when no native was recorded.
  Mark_decl(high, true);
  Start_mark_native_calls(kTable);
  Finish_mark_native_calls();
  EXPECT_EQ(Requirements(), (std::map<std::string, int32_t>{{"interpreter1", 13}}));
}

TEST_F(Mark, CensusReadsTheNativeFunctionTable) {
  decl_type* sin = b.Begin_native_code(question, "sin", 0);
  b.End_code();
  Start_mark_native_calls(g_NativeMethods);
  Mark_decl(sin, true);
  Finish_mark_native_calls();
  // The first row asks for interpreter1 version 11, below the 13 that is present anyway, so the
  // higher number stays.
  EXPECT_EQ(Requirements(), (std::map<std::string, int32_t>{{"interpreter1", 13}}));
  EXPECT_STREQ(g_NativeMethods[0].name, "sin");
  EXPECT_STREQ(g_NativeMethods[0].required_component, "interpreter1");
  EXPECT_EQ(g_NativeMethods[0].required_version, 11u);
}

}  // namespace
