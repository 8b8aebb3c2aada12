// Synthesised statements: the implicit frees of methods and blocks, and the copiers of structs and classes.
#include <gtest/gtest.h>

#include <vector>

#include "model_test_support.h"
#include "program/copiers.h"
#include "program/decl_attributes.h"
#include "program/expr_attributes.h"
#include "program/implicit_frees.h"
#include "program/type_attributes.h"
#include "tree_builder.h"

namespace {

using modeltest::Refused;

// Builds small syntax trees by hand and checks two kinds of generated statements: the frees that
// Make_implicit_free_stmts adds to codes and blocks, and the field-by-field copiers that
// New_struct_base_assign builds for a type. Kinds turns a next-linked statement list into a
// vector, so one comparison covers its length, order and kinds. The free tests finish the tree
// first and then run the pass, since it reads declaration lists and extends statement lists
// already in place. The copier tests store each result in the type's copier field, where a derived
// class looks for its parent's.
std::vector<stmt_kind_type> Kinds(const stmt_type* list) {
  std::vector<stmt_kind_type> kinds;
  for (; list; list = list->next) kinds.push_back(list->kind);
  return kinds;
}

// Walks to the node whose next is null. An empty list gives null, so a test must know the list has
// entries, as from an ASSERT on its kinds, before it reads through the result.
const stmt_type* Last(const stmt_type* list) {
  while (list && list->next) list = list->next;
  return list;
}

template <class T>
void Append(T** list, T* node) {
  while (*list) list = &(*list)->next;
  *list = node;
}

// A declaration of a kind made outside the builder's scopes, with an identifier of its own.
decl_type* Loose_decl(decl_kind_type kind) {
  // The identifier belongs to this declaration alone, so a test can tell by pointer which
  // declaration a free was made for.
  decl_type* decl = New_decl(kind);
  decl->data.var_expr = New_expr(local_identifier);
  return decl;
}

// Arrays and code arrays both expect this kind; the short names keep the expected lists below on
// one line.
constexpr auto kFreeArray = implicit_free_array_stmt;
constexpr auto kFreeStruct = implicit_free_struct_stmt;
// References and code references share this kind.
constexpr auto kFreeReference = implicit_free_reference_stmt;
// Expected in the enclosing body for a nested shape or picture. It names a code's declaration in
// free_params.decl, where the other three carry a variable in implicit_free.var_expr.
constexpr auto kFreeParams = implicit_free_params_stmt;
using Kind_list = std::vector<stmt_kind_type>;

class ImplicitFrees : public testing::Test {
 protected:
  TreeBuilder b;
};

// Frees go to two places. The array parameter's free lands in the code's implicit_free_stmts, the
// struct local's at the end of body_stmts. The integer parameter and the static array produce
// none, though the latter is of a kind that is freed when it is not static.
TEST_F(ImplicitFrees, MethodFreesParametersAfterEachCallAndLocalsAtTheEndOfItsBody) {
  decl_type* method = b.Begin_code(verb, "draw");
  decl_type* points = b.Param(array_decl, "points");
  decl_type* count = b.Param(integer_decl, "count");
  decl_type* local = b.Var(struct_decl, "local");
  decl_type* kept = b.Static(b.Var(array_decl, "kept"));
  // Gives the body a statement of its own, so the test can tell appending from prepending: the
  // local's free has to come after this assignment.
  b.Body({b.Assign(count, b.Int(1))});
  b.End_code();
  Make_implicit_free_stmts(b.Tree());

  const code_type* code = method->code;
  ASSERT_EQ(Kinds(code->implicit_free_stmts), Kind_list{kFreeArray});
  // Compares pointers: the free refers to the declaration's own variable expression, not to a copy
  // of it.
  EXPECT_EQ(code->implicit_free_stmts->implicit_free.var_expr, points->data.var_expr);
  ASSERT_EQ(Kinds(code->body_stmts), (Kind_list{integer_assign, kFreeStruct}));
  EXPECT_EQ(Last(code->body_stmts)->implicit_free.var_expr, local->data.var_expr);
  (void)kept;
}

// Three lists feed one chain: parameters, then optional parameters, then the return variable. Here
// that gives r, codes and code_ref, the optional struct, and result, five frees in all; the vector
// parameter v adds none.
TEST_F(ImplicitFrees, EveryParameterListInOrderAndEveryKindItsOwnFree) {
  decl_type* method = b.Begin_code(question, "pick");
  b.Param(reference_decl, "r");
  b.Param(code_array_decl, "codes");
  b.Param(code_reference_decl, "code_ref");
  b.Param(vector_decl, "v");
  decl_type* result = b.Return_var(array_decl, "result");
  b.End_code();
  code_type* code = method->code;
  // Set directly on the code, so the optional list holds just this struct. Its free must fall
  // between those of the parameters and that of the result.
  code->optional_param_decls = Loose_decl(struct_decl);
  Make_implicit_free_stmts(b.Tree());
  EXPECT_EQ(Kinds(code->implicit_free_stmts),
            (Kind_list{kFreeReference, kFreeArray, kFreeReference, kFreeStruct, kFreeArray}));
  // The array free at the end could have come from codes as well; the pointer shows that it
  // belongs to result.
  EXPECT_EQ(Last(code->implicit_free_stmts)->implicit_free.var_expr, result->data.var_expr);
}

// The method declares only an array parameter, yet two frees are expected. The leading struct free
// is for the receiver, which comes from the enclosing class and not from a Param call.
TEST_F(ImplicitFrees, MethodReceiverComesFirst) {
  b.Begin_class("ball");
  decl_type* method = b.Begin_code(verb, "bounce", 2);
  b.Param(array_decl, "path");
  b.End_code();
  b.End_class();
  Make_implicit_free_stmts(b.Tree());
  EXPECT_EQ(Kinds(method->code->implicit_free_stmts), (Kind_list{kFreeStruct, kFreeArray}));
}

// The free is appended after the closing return, not put in front of it. Code that walks the body
// must therefore not take a return for the last node of the list.
TEST_F(ImplicitFrees, BodyEndingInAReturnStillGetsItsFrees) {
  decl_type* method = b.Begin_code(verb, "stop");
  b.Var(array_decl, "a");
  b.Body({b.Return()});
  b.End_code();
  Make_implicit_free_stmts(b.Tree());
  EXPECT_EQ(Kinds(method->code->body_stmts), (Kind_list{return_stmt, kFreeArray}));
}

// Each block frees its own declarations at the end of its own statements. The empty then block
// starts with a null list, so the free becomes its first node; the else block and the loop already
// hold a statement and get theirs after it.
TEST_F(ImplicitFrees, BlocksGetTheirFreesAndAnEmptyBlockGetsThemFirst) {
  decl_type* method = b.Begin_code(verb, "blocks");
  stmt_type* branch = b.If(b.Bool(true), {}, {b.Return()});
  branch->if_else.then_decls = Loose_decl(array_decl);
  branch->if_else.else_decls = Loose_decl(reference_decl);
  stmt_type* loop = b.While(b.Bool(false), {b.Exit()});
  loop->block.decls = Loose_decl(struct_decl);
  b.Body({branch, loop});
  b.End_code();
  Make_implicit_free_stmts(b.Tree());

  EXPECT_EQ(Kinds(branch->if_else.then_stmts), Kind_list{kFreeArray});
  EXPECT_EQ(branch->if_else.then_stmts->implicit_free.var_expr, branch->if_else.then_decls->data.var_expr);
  EXPECT_EQ(Kinds(branch->if_else.else_stmts), (Kind_list{return_stmt, kFreeReference}));
  EXPECT_EQ(Kinds(loop->block.stmts), (Kind_list{exit_stmt, kFreeStruct}));
  // The enclosing body keeps just its two statements, because the declarations belong to the inner
  // blocks and not to the method.
  EXPECT_EQ(Kinds(method->code->body_stmts), (Kind_list{if_then_else, while_loop}));
}

// Every case entry is a block with declarations of its own, and so is the else branch, whose
// statement list starts out empty here.
TEST_F(ImplicitFrees, CaseEntriesInConstantOrderAndTheElseBlock) {
  decl_type* method = b.Begin_code(verb, "choose");
  stmt_type* choice = New_stmt(case_char_stmt);
  choice->case_of.selector = b.Char('a');
  choice->case_of.case_table = New_switch_array();
  // The values run downwards, so the order of the constants differs from the order of the table,
  // and 0 takes part as an ordinary case value.
  for (int32_t value : {66, 0}) {
    switch_case_type* entry = New_switch_case();
    entry->decls = Loose_decl(array_decl);
    entry->stmts = b.Exit();
    // An entry is recorded twice: the table finds it by value, while case_constants lists the
    // values in use. The two must agree, or an entry could not be reached from the list.
    choice->case_of.case_table->cases[value] = entry;
    case_constant_type* constant = New_case_constant();
    constant->value = value;
    Append(&choice->case_of.case_constants, constant);
  }
  choice->case_of.else_decls = Loose_decl(struct_decl);
  b.Body({choice});
  b.End_code();
  Make_implicit_free_stmts(b.Tree());
  for (int32_t value : {66, 0})
    EXPECT_EQ(Kinds(choice->case_of.case_table->cases[value]->stmts), (Kind_list{exit_stmt, kFreeArray}));
  EXPECT_EQ(Kinds(choice->case_of.else_stmts), Kind_list{kFreeStruct});
  (void)method;
}

// Counted loops and for-each statements free their declarations inside the loop body. A
// for_each_list keeps its declarations unfreed, but its statements are still visited, so a block
// nested in it gets its frees.
TEST_F(ImplicitFrees, LoopsFreeTheirBlocksAndForEachListsLeaveTheirDeclarations) {
  decl_type* method = b.Begin_code(verb, "loops");
  stmt_type* counted = New_stmt(for_loop);
  counted->for_range.decls = Loose_decl(array_decl);
  stmt_type* each = New_stmt(for_each_stmt);
  each->for_each.decls = Loose_decl(reference_decl);
  stmt_type* inner_block = b.If(b.Bool(true), {});
  inner_block->if_else.then_decls = Loose_decl(array_decl);
  stmt_type* listed = New_stmt(for_each_list);
  // An array declaration would earn a free in any of the other blocks here, so the bare
  // if_then_else expected below shows that this list is passed over.
  listed->each_list.decls = Loose_decl(array_decl);
  listed->each_list.stmts = inner_block;
  stmt_type* labelled = New_stmt(loop_label_stmt);
  // The labelled loop hangs from jump.loop and not from the body's list, so the pass has to follow
  // that pointer to reach the loop's block.
  labelled->jump.loop = b.While(b.Bool(false));
  labelled->jump.loop->block.decls = Loose_decl(struct_decl);
  b.Body({counted, each, listed, labelled});
  b.End_code();
  Make_implicit_free_stmts(b.Tree());

  EXPECT_EQ(Kinds(counted->for_range.stmts), Kind_list{kFreeArray});
  EXPECT_EQ(Kinds(each->for_each.stmts), Kind_list{kFreeReference});
  EXPECT_EQ(Kinds(listed->each_list.stmts), Kind_list{if_then_else});
  EXPECT_EQ(Kinds(inner_block->if_else.then_stmts), Kind_list{kFreeArray});
  // The labelled loop counts as a list of one; its struct free must go inside the block and not
  // after the loop.
  EXPECT_EQ(Kinds(labelled->jump.loop), Kind_list{while_loop});
  EXPECT_EQ(Kinds(labelled->jump.loop->block.stmts), Kind_list{kFreeStruct});
  EXPECT_EQ(Kinds(method->code->body_stmts), (Kind_list{for_loop, for_each_stmt, for_each_list, loop_label_stmt}));
}

// A nested shape or picture gives the enclosing body a free of its cached parameters, in
// declaration order. The static shape and the nested verb give none. Static or not, a nested shape
// still gets the frees for its own parameters.
TEST_F(ImplicitFrees, NestedShapesAndPicturesDropTheirCachesAndGetTheirOwnFrees) {
  decl_type* outer = b.Begin_code(verb, "scene");
  decl_type* shape_decl = b.Begin_code(shape, "ball");
  b.Param(array_decl, "sizes");
  b.End_code();
  decl_type* picture_decl = b.Begin_code(picture, "view");
  b.End_code();
  // Static marks the declaration that Begin_code returns while the code is still open, so the
  // Param call that follows adds to this shape.
  decl_type* still = b.Static(b.Begin_code(shape, "still"));
  b.Param(array_decl, "points");
  b.End_code();
  b.Begin_code(verb, "helper");
  b.End_code();
  b.End_code();
  Make_implicit_free_stmts(b.Tree());

  ASSERT_EQ(Kinds(outer->code->body_stmts), (Kind_list{kFreeParams, kFreeParams}));
  EXPECT_EQ(outer->code->body_stmts->free_params.decl, shape_decl);
  EXPECT_EQ(outer->code->body_stmts->next->free_params.decl, picture_decl);
  EXPECT_EQ(Kinds(shape_decl->code->implicit_free_stmts), Kind_list{kFreeArray});
  EXPECT_EQ(Kinds(still->code->implicit_free_stmts), Kind_list{kFreeArray});
}

// Neither the main statement list nor the global array leads to a free. The native code keeps the
// free for its array parameter, while the codes whose implementation is set to 2 and 1 get no list
// at all.
TEST_F(ImplicitFrees, TheMainListGlobalsAndCodesWithoutBodiesGetNone) {
  b.Args_var();
  decl_type* global = b.Var(array_decl, "table");
  decl_type* native = b.Begin_native_code(verb, "beep", 35);
  b.Param(array_decl, "tune");
  b.End_code();
  decl_type* prototype = b.Begin_code(verb, "later");
  b.Param(array_decl, "args");
  b.End_code();
  // Changed only after the array parameter is in place, so the missing free is due to this field
  // and not to an empty parameter list.
  prototype->code->implementation = 2;
  decl_type* bodiless = b.Begin_code(verb, "none");
  b.Param(array_decl, "args");
  b.End_code();
  bodiless->code->implementation = 1;
  b.Main({b.Write_line()});
  Make_implicit_free_stmts(b.Tree());

  EXPECT_EQ(Kinds(b.Tree()->stmts), Kind_list{built_in_stmt});
  EXPECT_EQ(Kinds(native->code->implicit_free_stmts), Kind_list{kFreeArray});
  EXPECT_EQ(prototype->code->implicit_free_stmts, nullptr);
  EXPECT_EQ(bodiless->code->implicit_free_stmts, nullptr);
  (void)global;
}

// The pass has to reach codes by four routes besides plain declarations: the header declarations,
// an include tree, the methods of a class and a type's static members.
TEST_F(ImplicitFrees, HeaderDeclarationsIncludeTreesAndClassMembers) {
  // A method among the header declarations and one in an include tree.
  decl_type* header_method = b.Begin_code(verb, "header");
  b.Param(array_decl, "a");
  b.End_code();
  syntax_tree_type* root = b.Tree();
  decl_type* moved = root->decls;
  // Unlinks the first declaration before it joins header_decls. Clearing its next pointer
  // afterwards keeps the two lists from sharing a tail.
  root->decls = moved->next;
  moved->next = nullptr;
  root->header_decls = moved;
  decl_type* included = b.Begin_code(verb, "included");
  b.Param(reference_decl, "r");
  b.End_code();
  // The new method was entered in the root's own list. Emptying that list first leaves it in the
  // include tree alone, so it is reached by one route.
  root->decls = nullptr;
  root->include_trees = New_syntax_tree(include_tree);
  root->include_trees->decls = included;

  decl_type* cls = b.Begin_class("thing");
  decl_type* method = b.Begin_code(verb, "act", 2);
  b.Param(struct_decl, "other");
  b.End_code();
  b.End_class();
  type_type* type = cls->type;
  decl_type* static_code = New_decl(code_decl);
  // New_code attaches the code to the declaration, which is why static_code->code can be used on
  // the next line.
  New_code(verb, static_code);
  static_code->code->param_decls = Loose_decl(array_decl);
  type->static_members = static_code;
  Make_implicit_free_stmts(root);

  EXPECT_EQ(Kinds(header_method->code->implicit_free_stmts), Kind_list{kFreeArray});
  EXPECT_EQ(Kinds(included->code->implicit_free_stmts), Kind_list{kFreeReference});
  // One struct free is for the receiver and one for the parameter other; the static member below
  // has no receiver and shows only its array free.
  EXPECT_EQ(Kinds(method->code->implicit_free_stmts), (Kind_list{kFreeStruct, kFreeStruct}));
  EXPECT_EQ(Kinds(static_code->code->implicit_free_stmts), Kind_list{kFreeArray});
}

// A tree gets its frees once, however often they are asked for, and freeing them gives the tree back as
// it was: parameters, locals, blocks (an empty one too) and a nested shape with its own frees.
TEST_F(ImplicitFrees, MadeOncePerTreeAndFreedBackToTheTreeAsItWas) {
  decl_type* method = b.Begin_code(verb, "twice");
  b.Param(array_decl, "a");
  b.Var(struct_decl, "local");
  decl_type* nested = b.Begin_code(shape, "ball");
  b.Param(reference_decl, "r");
  b.End_code();
  stmt_type* branch = b.If(b.Bool(true), {}, {b.Return()});
  branch->if_else.then_decls = Loose_decl(array_decl);
  branch->if_else.else_decls = Loose_decl(reference_decl);
  b.Body({branch});
  b.End_code();
  // Counts taken around the calls catch statements that are lost or made twice even where no list
  // shows them. By the rules tested above this tree needs six frees: two parameters, the struct
  // local, the nested shape's cache and one in each branch.
  const int32_t before = Stmt_count();
  Make_implicit_free_stmts(b.Tree());
  const int32_t made = Stmt_count();
  Make_implicit_free_stmts(b.Tree());
  // The second call must add nothing; otherwise each list would end in duplicate frees and a
  // variable would be freed twice.
  EXPECT_EQ(Stmt_count(), made);
  EXPECT_EQ(Kinds(method->code->implicit_free_stmts), Kind_list{kFreeArray});
  EXPECT_EQ(Kinds(method->code->body_stmts), (Kind_list{if_then_else, kFreeStruct, kFreeParams}));

  Free_implicit_free_stmts(b.Tree());
  EXPECT_EQ(Stmt_count(), before);
  EXPECT_EQ(method->code->implicit_free_stmts, nullptr);
  EXPECT_EQ(nested->code->implicit_free_stmts, nullptr);
  EXPECT_EQ(Kinds(method->code->body_stmts), Kind_list{if_then_else});
  // The then block was empty before the pass, so its list has to return to null, while the else
  // block keeps its return.
  EXPECT_EQ(branch->if_else.then_stmts, nullptr);
  EXPECT_EQ(Kinds(branch->if_else.else_stmts), Kind_list{return_stmt});
  // Freeing also has to lift the once-per-tree rule, or this call would add nothing and the count
  // would stay at its earlier value.
  Make_implicit_free_stmts(b.Tree());
  EXPECT_EQ(Stmt_count(), made);
}

TEST_F(ImplicitFrees, AnImpossibleTreeKindIsRefused) {
  syntax_tree_type* odd = New_syntax_tree(include_tree);
  // The tree is created with a valid kind and altered afterwards, so the refusal comes from the
  // pass and not from the constructor.
  odd->kind = syntax_tree_kind_type(2);
  EXPECT_TRUE(Refused([&] { Make_implicit_free_stmts(odd); }));
  // This tree is not part of the builder's, so the test releases it itself.
  Free_syntax_tree(&odd);
}

// ---- Copiers ----

// A struct type among the globals with one field per kind given; each field's var_expr is a field
// expression over the type's base.
type_type* Struct_type(TreeBuilder* b, std::initializer_list<decl_kind_type> kinds, bool is_static) {
  decl_type* decl = New_decl(type_decl);
  // Enters the type's declaration among the builder's globals, so the tree holds it along with
  // everything else in the test.
  Append(&b->Tree()->decls, decl);
  type_type* type = New_type(struct_type, decl);
  type->is_static = is_static;
  // All fields share this one base node. A copier has to swap it for bases of its own, one for
  // each side of the assignment.
  type->base_expr = New_expr(is_static ? static_struct_base : struct_base);
  int32_t index = 1;
  for (decl_kind_type kind : kinds) {
    decl_type* field = New_decl(kind);
    expr_type* var_expr = New_expr(is_static ? field_offset : field_deref);
    var_expr->access.struct_expr = type->base_expr;
    var_expr->access.field = New_expr(field_identifier);
    // Indexes start at 1 and follow the order of the kinds given, so each field can be recognised
    // by number after its identifier is cloned.
    var_expr->access.field->field_index = index++;
    field->data.var_expr = var_expr;
    Append(&type->fields, field);
  }
  return type;
}

// Checks that each side of a field assignment is a field expression of kind over the copier's base,
// whose field is a new identifier of the field's index.
void Expect_field_sides(const stmt_type* copier, const expr_type* lhs, const expr_type* rhs, const decl_type* field,
                        expr_kind_type kind) {
  for (const auto& [side, base] : {std::pair{lhs, copier->base_assign.lhs}, std::pair{rhs, copier->base_assign.rhs}}) {
    // An ASSERT leaves only this helper, so a wrong kind ends the checks of this pair of sides
    // before access is read, while the calling test goes on.
    ASSERT_EQ(side->kind, kind);
    EXPECT_EQ(side->access.struct_expr, base);
    // The identifier must be a new node with the same index; sharing the field's own node would
    // leave two expressions holding it.
    EXPECT_NE(side->access.field, field->data.var_expr->access.field);
    EXPECT_EQ(side->access.field->field_index, field->data.var_expr->access.field->field_index);
  }
}

class Copiers : public testing::Test {
 protected:
  TreeBuilder b;
};

// Covers seventeen field kinds in one struct. Arrays and code arrays are copied as array pointers,
// references and code references as references, and codes as protos; the static struct alone is
// copied as a whole, by struct_assign.
TEST_F(Copiers, StructCopierAssignsEveryFieldByItsKind) {
  type_type* inner = Struct_type(&b, {integer_decl}, true);
  type_type* type = Struct_type(&b,
                                {boolean_decl, char_decl, byte_decl, short_decl, integer_decl, long_decl, scalar_decl,
                                 double_decl, complex_decl, vector_decl, array_decl, struct_decl, reference_decl,
                                 code_decl, code_array_decl, code_reference_decl, static_struct_decl},
                                false);
  decl_type* last_field = type->fields;
  while (last_field->next) last_field = last_field->next;
  // The last field is the static struct, and it needs a type with contents: struct_assign takes
  // its struct_type from here.
  last_field->static_type = inner;
  // These two declarations must yield no assignment. They stand at the end so that fields and
  // statements still pair up one to one in the loop below.
  Append(&type->fields, New_decl(type_decl));
  Append(&type->fields, New_decl(null_decl));

  type->copier = New_struct_base_assign(type);
  const stmt_type* copier = type->copier;
  ASSERT_EQ(copier->kind, struct_base_assign);
  EXPECT_EQ(copier->base_assign.lhs->kind, struct_base);
  EXPECT_EQ(copier->base_assign.rhs->kind, struct_base);
  // Source and target need separate base nodes, since each stands for a different struct when the
  // copier runs.
  EXPECT_NE(copier->base_assign.lhs, copier->base_assign.rhs);
  EXPECT_EQ(copier->base_assign.lhs->base.type, nullptr);
  EXPECT_EQ(copier->base_assign.parent_copier, nullptr);
  const Kind_list expected = {boolean_assign, char_assign,      byte_assign,       short_assign,  integer_assign,
                              long_assign,    scalar_assign,    double_assign,     complex_assign, vector_assign,
                              array_ptr_assign, struct_ptr_assign, reference_assign, proto_assign, array_ptr_assign,
                              reference_assign, struct_assign};
  ASSERT_EQ(Kinds(copier->base_assign.field_stmts), expected);

  const decl_type* field = type->fields;
  for (const stmt_type* stmt = copier->base_assign.field_stmts; stmt; stmt = stmt->next, field = field->next) {
    if (stmt->kind == struct_assign) {
      // A struct_assign keeps its two sides in struct_copy, the others in assign. The side is
      // still a field_deref, as its kind follows the outer struct and not the static type of the
      // field.
      Expect_field_sides(copier, stmt->struct_copy.lhs, stmt->struct_copy.rhs, field, field_deref);
      EXPECT_EQ(stmt->struct_copy.struct_type, inner);
    } else {
      Expect_field_sides(copier, stmt->assign.lhs, stmt->assign.rhs, field, field_deref);
    }
    if (stmt->kind == proto_assign) {
      EXPECT_EQ(stmt->assign.level, 1);
    }
  }
}

// For a static type both bases become static_struct_base and the fields are reached by offset,
// where the ordinary struct above uses struct_base and field_deref.
TEST_F(Copiers, StaticStructsUseStaticBasesAndFieldOffsets) {
  type_type* type = Struct_type(&b, {scalar_decl}, true);
  type->copier = New_struct_base_assign(type);
  const stmt_type* copier = type->copier;
  EXPECT_EQ(copier->base_assign.lhs->kind, static_struct_base);
  EXPECT_EQ(copier->base_assign.rhs->kind, static_struct_base);
  const stmt_type* assign = copier->base_assign.field_stmts;
  Expect_field_sides(copier, assign->assign.lhs, assign->assign.rhs, type->fields, field_offset);
}

TEST_F(Copiers, FieldIdentifierCloneKeepsItsAttributes) {
  type_type* type = Struct_type(&b, {integer_decl}, false);
  expr_type* identifier = type->fields->data.var_expr->access.field;
  // Attached before the copier is made, because the clone can only take over what the identifier
  // holds at that moment. The copy must get attributes of its own, of the same kind.
  Set_expr_attributes(identifier, New_expr_attributes(variable_attributes));
  type->copier = New_struct_base_assign(type);
  const expr_type* copied = type->copier->base_assign.field_stmts->assign.lhs->access.field;
  ASSERT_NE(copied->expr_info, nullptr);
  EXPECT_NE(copied->expr_info->attributes, identifier->expr_info->attributes);
  EXPECT_EQ(copied->expr_info->attributes->kind, variable_attributes);
}

// A derived copier does not repeat the parent's fields: it points to the parent's copier and lists
// only its own, first those in fields and then those in more_fields.
TEST_F(Copiers, CopyableClassRunsItsParentsCopierAndCopiesBothFieldLists) {
  decl_type* base = b.Begin_class("base");
  b.Field(integer_decl, "a");
  b.End_class();
  decl_type* derived = b.Begin_class("derived", base);
  decl_type* first = b.Field(vector_decl, "b");
  b.End_class();
  type_type* root = base->type;
  type_type* type = derived->type;
  // Both classes need the mark: without it New_struct_base_assign returns null for a class, as the
  // next test shows.
  root->copyable = type->copyable = true;
  decl_type* more = New_decl(array_decl);
  more->data.var_expr = Copy_expr(first->data.var_expr);
  more->data.var_expr->access.field = New_expr(field_identifier);
  type->more_fields = more;

  // The parent goes first and is stored in the type at once, since the derived copier is expected
  // to point to this very statement.
  root->copier = New_struct_base_assign(root);
  type->copier = New_struct_base_assign(type);
  ASSERT_NE(root->copier, nullptr);
  EXPECT_EQ(root->copier->base_assign.parent_copier, nullptr);
  EXPECT_EQ(type->copier->base_assign.parent_copier, root->copier);
  EXPECT_EQ(Kinds(type->copier->base_assign.field_stmts), (Kind_list{vector_assign, array_ptr_assign}));
}

// Null is an ordinary answer here, not a refusal. A struct that holds such a class as a static
// field still gets a copier, but the field is left out, so only the integer is assigned.
TEST_F(Copiers, ClassThatIsNotCopyableHasNoCopierAndIsNotCopiedAsAField) {
  decl_type* plain = b.Begin_class("plain");
  b.Field(integer_decl, "a");
  b.End_class();
  EXPECT_EQ(New_struct_base_assign(plain->type), nullptr);

  type_type* holder = Struct_type(&b, {static_struct_decl, integer_decl}, false);
  holder->fields->static_type = plain->type;
  holder->copier = New_struct_base_assign(holder);
  EXPECT_EQ(Kinds(holder->copier->base_assign.field_stmts), Kind_list{integer_assign});
}

TEST_F(Copiers, OtherTypeKindsAndFieldsAreRefused) {
  decl_type* decl = New_decl(type_decl);
  Append(&b.Tree()->decls, decl);
  type_type* enumeration = New_type(enum_type, decl);
  EXPECT_TRUE(Refused([&] { New_struct_base_assign(enumeration); }));

  // A field whose var_expr is not a field expression.
  type_type* broken = Struct_type(&b, {integer_decl}, false);
  expr_type* var_expr = broken->fields->data.var_expr;
  // Released before the kind changes, while the node is still a field expression and access.field
  // is its part in use.
  Free_expr(&var_expr->access.field);
  var_expr->kind = global_identifier;
  stmt_type* copier = nullptr;
  EXPECT_TRUE(Refused([&] { copier = New_struct_base_assign(broken); }));
  // Enum has no primitive assignment of its own; New_type_assign, tested next, is what turns it
  // into an integer assignment.
  EXPECT_TRUE(Refused([&] { Prim_assign_kind(type_enum); }));
  EXPECT_EQ(copier, nullptr);
}

// Each type is passed through an alias, so a right answer shows that the alias was followed. A
// code type also needs the scope level of its target, which is checked apart from the table.
TEST_F(Copiers, TypeAssignFollowsAliasesAndTheTargetsLevel) {
  // Both set-ups come before the loop, which takes its primitive types from
  // Get_prim_type_attributes.
  Init_types_attributes();
  Init_prim_type_attributes();
  struct Case {
    type_kind_type kind;
    stmt_kind_type assign;
  };
  const Case cases[] = {{type_boolean, boolean_assign}, {type_vector, vector_assign}, {type_enum, integer_assign},
                        {type_array, array_ptr_assign}, {type_struct, struct_ptr_assign},
                        {type_class, struct_ptr_assign}, {type_reference, reference_assign}};
  for (const Case& c : cases) {
    // Primitive types come ready-made and are not released here. For them made stays null, so the
    // clean-up at the end of the loop concerns only a type created in the same round.
    type_attributes_type* made = primitive_type_kinds.In(c.kind) ? nullptr : New_type_attributes(c.kind, true);
    type_attributes_type* type = made ? made : Get_prim_type_attributes(c.kind);
    type_attributes_type* alias = New_alias_type_attributes(type);
    stmt_type* stmt = New_type_assign(b.Int(1), b.Int(2), alias);
    ASSERT_NE(stmt, nullptr) << "statement kind " << c.assign;
    EXPECT_EQ(stmt->kind, c.assign);
    b.Main({stmt});
    // The alias goes before the type it refers to.
    Free_type_attributes(&alias);
    Free_type_attributes(&made);
  }

  type_attributes_type* code = New_type_attributes(type_code, true);
  decl_attributes_type* target = New_decl_attributes(data_decl_attributes, code, nullptr);
  // Proto assignments carry a level. It is taken from the target's scope_level, so 3 here must
  // come back as 3, whereas a struct field gave 1 in the copier test.
  target->scope_level = 3;
  expr_type* lhs = b.Int(0);
  Set_expr_attributes(lhs, New_variable_expr_attributes(target));
  stmt_type* proto = New_type_assign(lhs, b.Int(1), code);
  EXPECT_EQ(proto->kind, proto_assign);
  EXPECT_EQ(proto->assign.level, 3);
  b.Main({proto});
  EXPECT_TRUE(Refused([&] { New_type_assign(nullptr, nullptr, nullptr); }));
  // The type is freed only after the statement has been made and checked, as both the target and
  // New_type_assign use it.
  Free_type_attributes(&code);
  Free_decl_attributes(&target);
  Free_types_attributes();
}

}  // namespace
