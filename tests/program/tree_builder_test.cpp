// The tree builder: frame slots, identifiers as seen from each scope, calls, classes, and the release of a tree.
#include "tree_builder.h"

#include <gtest/gtest.h>

#include <string>

#include "program/decl_attributes.h"

namespace {

// Reads the name back through the declaration's attributes, where the builder stores it. A
// variable declared without a name comes back as "?", as the first test checks.
std::string Name(const decl_type* decl) {
  std::string name;
  Get_decl_attributes_name(&name, Get_decl_attributes(decl));
  return name;
}

// A class shape with a field size and a dynamic question area that answers it.
struct ShapeClass {
  decl_type* decl;
  decl_type* size;
  decl_type* area;
};

// Leaves the class open, so a caller can add more members before it calls End_class. Until then,
// codes begun on the builder become methods of this class.
ShapeClass Shape_class(TreeBuilder& b) {
  ShapeClass shape;
  shape.decl = b.Begin_class("shape");
  shape.size = b.Field(scalar_decl, "size");
  // Method kind 2 makes the method dynamic, so it takes the next dispatch slot, which is slot 1
  // here.
  shape.area = b.Begin_code(question, "area", 2);
  b.Body({b.Answer(scalar_answer, b.Id(shape.size))});
  b.End_code();
  return shape;
}

// Each index is the one before it plus the entries that variable takes: args 1, n 2, v 3 to 5, c 6
// and 7, last 8. The tree's data_size therefore ends at 8.
TEST(TreeBuilder, GlobalsTakeConsecutiveStackIndices) {
  TreeBuilder b;
  decl_type* args = b.Args_var();
  decl_type* n = b.Var(integer_decl, "n");
  decl_type* v = b.Var(vector_decl, "v");
  decl_type* c = b.Var(complex_decl);
  decl_type* last = b.Var(scalar_decl);
  // The argument array goes into a list of its own, so the ordinary declarations start at n
  // although args holds index 1.
  EXPECT_EQ(b.Tree()->header_decls, args);
  EXPECT_EQ(b.Tree()->decls, n);
  EXPECT_EQ(args->data.var_expr->kind, global_identifier);
  EXPECT_EQ(args->data.var_expr->global_index, 1);
  EXPECT_EQ(n->data.var_expr->global_index, 2);
  EXPECT_EQ(v->data.var_expr->global_index, 3);
  EXPECT_EQ(c->data.var_expr->global_index, 6);
  EXPECT_EQ(last->data.var_expr->global_index, 8);
  EXPECT_EQ(b.Tree()->data_size, 8);
  EXPECT_EQ(Name(v), "v");
  EXPECT_EQ(Name(c), "?");
}

// Worked layout of the outer frame: p takes entry 1, q 2 to 4, local 5, and the code variable of
// inner 6 and 7. The parameters alone give params_size 4, and the whole frame gives frame_size 7.
TEST(TreeBuilder, CodesLayOutTheirFrameAndNameVariablesFromEachScope) {
  TreeBuilder b;
  decl_type* global = b.Var(integer_decl, "g");
  decl_type* outer = b.Begin_code(verb, "outer");
  decl_type* p = b.Param(integer_decl, "p");
  decl_type* q = b.Param(vector_decl, "q");
  decl_type* local = b.Var(integer_decl, "local");
  EXPECT_EQ(p->data.var_expr->kind, local_identifier);
  EXPECT_EQ(p->data.var_expr->local_offset, 1);
  EXPECT_EQ(q->data.var_expr->local_offset, 2);
  EXPECT_EQ(local->data.var_expr->local_offset, 5);
  decl_type* inner = b.Begin_code(question, "inner");
  // Id depends on the scope open at the moment of the call. With inner still open, local lies one
  // static level out; the same call after inner's End_code is made from outer's own frame.
  expr_type* from_inner = b.Id(local);
  EXPECT_EQ(from_inner->kind, nested_identifier);
  EXPECT_EQ(from_inner->nested_id.static_levels, 1);
  EXPECT_EQ(from_inner->nested_id.dynamic_levels, 0);
  EXPECT_EQ(from_inner->nested_id.local->local_offset, 5);
  b.Body({b.Answer(integer_answer, from_inner)});
  b.End_code();
  // Arg is meant for code that runs with a callee's frame on top, so it steps back one dynamic
  // level and no static ones. The write below uses this node so that the tree owns and frees it.
  expr_type* argument = b.Arg(local);
  EXPECT_EQ(argument->kind, nested_identifier);
  EXPECT_EQ(argument->nested_id.static_levels, 0);
  EXPECT_EQ(argument->nested_id.dynamic_levels, 1);
  b.Body({b.Assign(local, b.Fn(inner, {})), b.Assign(global, b.Id(local)), b.Write(integer_write, argument)});
  code_type* code = b.End_code();
  EXPECT_EQ(code, outer->code);
  EXPECT_EQ(code->params_size, 4);
  EXPECT_EQ(code->frame_size, 7);  // p, q, local, and the two entries of the inner code variable
  EXPECT_EQ(inner->data.var_expr->local_offset, 6);
  EXPECT_EQ(code->local_decls, local);
  EXPECT_EQ(local->next, inner);
  expr_type* seen_from_main = b.Id(global);
  EXPECT_EQ(seen_from_main->kind, global_identifier);
  // This identifier is never hung into the tree, so the builder's destructor would not reach it
  // and the test must free it itself.
  Free_expr(&seen_from_main);
  // The integer g holds index 1 and the code variable of outer takes 2 and 3, which makes
  // data_size 3.
  EXPECT_EQ(outer->data.var_expr->global_index, 2);
  EXPECT_EQ(b.Tree()->data_size, 3);
}

TEST(TreeBuilder, CallsAssignTheirArgumentsToTheParametersInTheCalleesFrame) {
  TreeBuilder b;
  decl_type* twice = b.Begin_code(question, "twice");
  decl_type* x = b.Param(integer_decl, "x");
  decl_type* y = b.Param(scalar_decl, "y");
  b.Body({b.Answer(integer_answer, b.Binary(integer_multiply, b.Id(x), b.Int(2)))});
  b.End_code();
  (void)y;
  // Each argument becomes an assignment whose kind follows its parameter and whose target is a
  // plain local, because the assignments run in the callee's frame. They are linked in parameter
  // order.
  expr_type* call = b.Fn(twice, {b.Int(21), b.Scalar(0.5f)});
  ASSERT_EQ(call->kind, user_fn);
  stmt_type* stmt = call->call.method_call;
  EXPECT_EQ(stmt->kind, static_method_stmt);
  EXPECT_EQ(stmt->method.code, twice->code);
  stmt_type* first = stmt->method.param_stmts;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->kind, integer_assign);
  EXPECT_EQ(first->assign.lhs->kind, local_identifier);
  EXPECT_EQ(first->assign.lhs->local_offset, 1);
  EXPECT_EQ(first->assign.rhs->integer_value, 21);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->kind, scalar_assign);
  EXPECT_EQ(first->next->assign.lhs->local_offset, 2);
  // Putting the call into the main list hands it to the tree, which frees it along with its
  // argument assignments.
  b.Main({b.Write(integer_write, call), b.Write_line()});
}

TEST(TreeBuilder, ClassesLayOutFieldsAfterTheirParentsAndFillTheirDispatchTables) {
  TreeBuilder b;
  auto [shape_class, size, area] = Shape_class(b);
  // The class is still open after Shape_class, so draw becomes its second dynamic method and takes
  // slot 2.
  decl_type* draw = b.Begin_code(verb, "draw", 2);
  b.End_code();
  type_type* shape_type = b.End_class();
  // Entry 1 holds the object's dynamic type and entry 2 the field size.
  EXPECT_EQ(shape_type->data_size, 2);
  EXPECT_EQ(size->data.var_expr->kind, field_deref);
  EXPECT_EQ(size->data.var_expr->access.struct_expr, shape_type->base_expr);
  EXPECT_EQ(size->data.var_expr->access.field->field_index, 2);
  EXPECT_EQ(area->code->method_index, 1);
  EXPECT_EQ(draw->code->method_index, 2);
  EXPECT_EQ(area->code->type, shape_type);
  EXPECT_EQ(area->code->receiver_decls->kind, struct_decl);
  EXPECT_EQ(area->code->receiver_decls->data.var_expr->local_offset, 1);
  // Inside a method, Id of a field yields an access through the receiver at local 1, not the
  // field's own declaration expression.
  expr_type* answer = area->code->body_stmts->answer.value;
  EXPECT_EQ(answer->kind, struct_deref);
  EXPECT_EQ(answer->access.struct_expr->local_offset, 1);

  decl_type* ball_class = b.Begin_class("ball", shape_class);
  decl_type* radius = b.Field(scalar_decl, "radius");
  // Passing area as the overridden method reuses its slot 1. The child's table thus still counts
  // two methods, with draw inherited in slot 2, while the parent's table keeps its own area.
  decl_type* ball_area = b.Begin_code(question, "area", 2, area);
  b.End_code();
  type_type* ball_type = b.End_class();
  EXPECT_EQ(radius->data.var_expr->access.field->field_index, 3);
  EXPECT_EQ(ball_type->data_size, 3);
  EXPECT_EQ(ball_type->parent, shape_type);
  EXPECT_EQ(ball_type->dispatch_table->count, 2);
  EXPECT_EQ(Get_virtual_method(ball_type->dispatch_table, 1), ball_area->code);
  EXPECT_EQ(Get_virtual_method(ball_type->dispatch_table, 2), draw->code);
  EXPECT_EQ(Get_virtual_method(shape_type->dispatch_table, 1), area->code);

  decl_type* ball = b.Var(struct_decl, "b");
  stmt_type* call = b.Call_method(draw, b.Id(ball), {});
  EXPECT_EQ(call->kind, dynamic_method_stmt);
  // The class declarations take no global entries, so ball is the first global, at index 1.
  EXPECT_EQ(call->method.receiver_stmts->assign.rhs->global_index, 1);
  std::string method;
  Get_method_name(&method, ball_area->code);
  EXPECT_EQ(method, "ball's area");
  b.Main({b.New(ball, b.New_object(ball_class)), call});
}

TEST(TreeBuilder, StringsAreCharArraysFromOne) {
  TreeBuilder b;
  expr_type* text = b.String("hi");
  ASSERT_EQ(text->kind, char_array_expr);
  std::string bounds;
  Array_bounds_list_to_str(&bounds, text->array_expr.bounds);
  EXPECT_EQ(bounds, "[1..2]");
  EXPECT_EQ(text->array_expr.elements->char_value, 'h');
  EXPECT_EQ(text->array_expr.elements->next->char_value, 'i');
  EXPECT_EQ(text->array_expr.elements->next->next, nullptr);
  // Empty text gives a nil array, not an array expression with empty bounds.
  expr_type* empty = b.String("");
  EXPECT_EQ(empty->kind, nil_array);
  b.Main({b.Write(string_write_inst, text), b.Write(string_write_inst, empty)});
}

TEST(TreeBuilder, LoopsNameThemselvesInBreaks) {
  TreeBuilder b;
  decl_type* i = b.Var(integer_decl, "i");
  // The loop is created without a body because the break inside needs its pointer; Set_body fills
  // it in afterwards.
  stmt_type* loop = b.For(i, b.Int(1), b.Int(10));
  b.Set_body(loop, {b.If(b.Binary(integer_equal, b.Id(i), b.Int(3)), {b.Break(loop)})});
  stmt_type* forever = b.While(b.Bool(true));
  b.Set_body(forever, {b.Continue(forever)});
  b.Main({loop, forever});
  EXPECT_EQ(loop->for_range.stmts->if_else.then_stmts->jump.loop, loop);
  EXPECT_EQ(forever->block.stmts->jump.loop, forever);
  EXPECT_EQ(b.Tree()->stmts->next, forever);
}

// Every node of a tree, however shared, is freed once when its builder goes.
TEST(TreeBuilder, ReleasingTheTreeFreesEveryNodeOnce) {
  {
    // The inner block ends the builder's life before the counts below are read.
    TreeBuilder b;
    auto [shape_class, size, area] = Shape_class(b);
    b.End_class();
    decl_type* s = b.Var(struct_decl, "s");
    decl_type* list = b.Var(array_decl, "list");
    decl_type* i = b.Var(integer_decl, "i");
    stmt_type* loop = b.While(b.Bool(true));
    // The break points back at the loop that contains it, so the release meets a cycle here and
    // must not free the loop twice.
    b.Set_body(loop, {b.Break(loop)});
    // These statements reach one node by several paths: the code of area hangs under both its
    // class and the call, and the class under both its declaration and the new object.
    b.Main({b.New(s, b.New_object(shape_class)), b.Dim(list, b.New_array(integer_array_dim, b.Bounds({{1, 3}}))),
            b.Assign(i, b.Element(integer_array_deref, b.Id(list), {b.Int(2)})),
            b.Write(scalar_write, b.Fn(area, {})), loop, b.Write_string("done"), b.Write_line()});
    // Shows that nodes were really counted, so the zeros after the block mean they were freed.
    EXPECT_GT(Expr_count(), 10);
  }
  EXPECT_EQ(Syntax_tree_count(), 0);
  EXPECT_EQ(Decl_count(), 0);
  EXPECT_EQ(Decl_info_count(), 0);
  EXPECT_EQ(Decl_attributes_count(), 0);
  EXPECT_EQ(Code_count(), 0);
  EXPECT_EQ(Type_count(), 0);
  EXPECT_EQ(Stmt_count(), 0);
  EXPECT_EQ(Expr_count(), 0);
  EXPECT_EQ(Instruct_count(), 0);
  EXPECT_EQ(Array_bounds_count(), 0);
  EXPECT_EQ(Array_bounds_list_count(), 0);
  EXPECT_EQ(Array_index_count(), 0);
  EXPECT_EQ(Array_index_list_count(), 0);
}

}  // namespace
