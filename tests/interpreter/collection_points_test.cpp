// Collections that start in the middle of a statement: what the statement still needs must survive them.
#include <string>

#include "interpret_support.h"

namespace {

using runtimetest::Ending;
using runtimetest::InterpretTest;

class CollectionPoints : public InterpretTest {
 protected:
  // A verb that collects garbage.
  decl_type* Collector() {
    decl_type* collect = b.Begin_code(verb, "collect");
    b.Body({New_stmt(renew_struct_stmt)});
    b.End_code();
    return collect;
  }

  // One dimension walked by an array assignment, with its open subscript.
  static array_subrange_type* Subrange(expr_type* array, expr_type* base) {
    array_subrange_type* s = New_array_subrange();
    s->array_expr = array;
    s->base_expr = base;
    s->bounds = New_array_bounds();
    array_index_type* open = New_array_index();
    open->bounds = s->bounds;
    s->bounds->index = open;
    return s;
  }

  // The element of a base that a level's open subscript names.
  static expr_type* Element_at(expr_type* base, array_subrange_type* level) {
    expr_type* e = New_expr(struct_array_deref);
    e->array_deref.indices = New_array_index_list(1);
    Add_array_index(e->array_deref.indices, level->bounds->index);
    e->array_deref.array = base;
    return e;
  }

  // Element i of an array of objects.
  expr_type* Object_at(decl_type* array, expr_type* i) {
    return b.Element(struct_array_deref, b.Id(array), {i});
  }

  // to := from for one-dimensional arrays of objects of a class, each element copied into a new object.
  stmt_type* Object_array_assign(expr_type* to, expr_type* from, decl_type* object_class) {
    expr_type* to_base = New_expr(array_base);
    expr_type* from_base = New_expr(array_base);
    array_subrange_type* lhs = Subrange(to, to_base);
    array_subrange_type* rhs = Subrange(from, from_base);
    stmt_type* copy = New_stmt(struct_assign);
    copy->struct_copy.lhs = Element_at(to_base, lhs);
    copy->struct_copy.rhs = Element_at(from_base, rhs);
    copy->struct_copy.struct_type = object_class->type;
    stmt_type* stmt = New_stmt(struct_array_assign);
    stmt->array_assign.lhs_subrange = lhs;
    stmt->array_assign.rhs_subrange = rhs;
    stmt->array_assign.new_bounds = New_array_bounds_list();
    Add_array_bounds(stmt->array_assign.new_bounds, lhs->bounds);
    stmt->array_assign.element_stmt = copy;
    stmt->array_assign.element_struct_expr = b.New_object(object_class);
    return stmt;
  }
};

// A procedure value stored in a field of an object that only the assignment holds, while the value's
// function collects garbage: the store must still find the object.
TEST_F(CollectionPoints, TheTargetObjectOfAProcedureAssignmentSurvivesACollectionInTheValue) {
  decl_type* cell = b.Begin_class("cell");
  decl_type* handler = b.Field(code_decl, "handler");
  b.End_class();
  New_code(verb, handler)->implementation = kPrototypeImplementation;
  decl_type* collect = Collector();
  decl_type* greet = b.Begin_code(verb, "greet");
  b.Body({b.Write_string("hi")});
  b.End_code();
  decl_type* make = b.Begin_code(question, "make");
  b.Body({b.Answer(struct_ptr_answer, b.New_object(cell))});
  b.End_code();
  decl_type* pick = b.Begin_code(question, "pick");
  b.Body({b.Call(collect, {}), b.Answer(proto_answer, b.Id(greet))});
  b.End_code();
  stmt_type* assign = b.Assign(proto_assign, b.Field_of(b.Fn(make, {}), handler), b.Fn(pick, {}));
  assign->assign.level = 1;
  b.Main({assign, b.Write_string("stored")});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
  EXPECT_EQ(outcome.output, "stored");
}

// A nil array of objects assigned from an array that only the assignment holds (a function's answer): the
// objects of the new array start a collection as they are made, and the source's objects must survive it.
TEST_F(CollectionPoints, TheSourceObjectsOfAnArrayAssignmentSurviveACollectionWhileTheDestinationIsMade) {
  decl_type* collect = Collector();
  decl_type* cell = b.Begin_class("cell");
  decl_type* tag = b.Field(integer_decl, "tag");
  b.End_class();
  tag->data.init_stmt = b.Call(collect, {});
  cell->type->copyable = true;  // a struct assignment copies it
  decl_type* copies = b.Var(array_decl, "copies");
  decl_type* make = b.Begin_code(question, "make");
  decl_type* made = b.Var(array_decl, "made");
  decl_type* i = b.Var(integer_decl, "i");
  b.Body({b.Dim(made, b.New_array(struct_array_dim, b.Bounds({{1, 3}}))),
          b.For(i, b.Int(1), b.Int(3),
                {b.Assign(struct_ptr_assign, Object_at(made, b.Id(i)), b.New_object(cell)),
                 b.Assign(integer_assign, b.Field_of(Object_at(made, b.Id(i)), tag),
                          b.Binary(integer_multiply, b.Id(i), b.Int(11)))}),
          b.Answer(array_ptr_answer, b.Id(made))});
  b.End_code();
  decl_type* k = b.Var(integer_decl, "k");
  b.Main({Object_array_assign(b.Id(copies), b.Fn(make, {}), cell),
          b.For(k, b.Int(1), b.Int(3),
                {b.Write(integer_write, b.Field_of(Object_at(copies, b.Id(k)), tag)), b.Write_string(" ")})});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
  EXPECT_EQ(outcome.output, "11 22 33 ");
}

// The same assignment into an array field of an object that only the assignment holds: the object must
// survive the collection until the new array is stored in it.
TEST_F(CollectionPoints, TheObjectHoldingAnArrayAssignmentsDestinationSurvivesACollectionWhileItIsMade) {
  decl_type* collect = Collector();
  decl_type* cell = b.Begin_class("cell");
  decl_type* tag = b.Field(integer_decl, "tag");
  b.End_class();
  tag->data.init_stmt = b.Call(collect, {});
  cell->type->copyable = true;
  decl_type* holder = b.Begin_class("holder");
  decl_type* items = b.Field(array_decl, "items");
  b.End_class();
  decl_type* kept = b.Var(array_decl, "kept");
  decl_type* make = b.Begin_code(question, "make");
  b.Body({b.Answer(struct_ptr_answer, b.New_object(holder))});
  b.End_code();
  b.Main({b.Dim(kept, b.New_array(struct_array_dim, b.Bounds({{1, 2}}))),
          b.Assign(struct_ptr_assign, Object_at(kept, b.Int(1)), b.New_object(cell)),
          b.Assign(struct_ptr_assign, Object_at(kept, b.Int(2)), b.New_object(cell)),
          b.Assign(integer_assign, b.Field_of(Object_at(kept, b.Int(1)), tag), b.Int(1)),
          b.Assign(integer_assign, b.Field_of(Object_at(kept, b.Int(2)), tag), b.Int(2)),
          Object_array_assign(b.Field_of(b.Fn(make, {}), items), b.Id(kept), cell),
          b.Write_string("copied")});
  runtimetest::Outcome outcome = Run();
  EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
  EXPECT_EQ(outcome.output, "copied");
}

}  // namespace
