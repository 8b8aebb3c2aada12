// Expression evaluation of variables: identifiers of every frame, array elements, fields, vector
// components, references and procedure values, identity comparisons and class queries.
#include <climits>

#include "exec_test_support.h"
#include "interpreter/addresses.h"
#include "interpreter/memrefs.h"
#include "interpreter/new_arrays.h"

namespace {

using exectest::ExecTest;
using runtimetest::Expect_applet_error;
using runtimetest::Expect_bad_case;
using runtimetest::Expect_internal_error;

// Declares variables through b, opens the global frame, writes values straight into its entries,
// and then checks what expressions over them read or which address they yield. Index(decl) links
// the two halves: it gives the stack entry of a declaration, so the raw setters and the evaluated
// trees meet in the same place. An address inside an array holds a reference on its handle, so
// tests that obtain one release it with Free_addr, and many check the reference count afterwards.
// The static and instance helpers build nodes whose link counts, offsets and field numbers the
// tests choose themselves.
class EvalVariablesTest : public ExecTest {
 protected:
  // The link counts say how to reach a frame from the current one, and the wrapped
  // local_identifier then names an entry of the frame reached, not of the current frame.
  expr_type* Nested(int32_t static_levels, int32_t dynamic_levels, int32_t local) {
    expr_type* e = New_expr(nested_identifier);
    e->nested_id.static_levels = static_levels;
    e->nested_id.dynamic_levels = dynamic_levels;
    e->nested_id.local = Local(local);
    return e;
  }

  static expr_type* Local(int32_t offset) {
    expr_type* e = New_expr(local_identifier);
    e->local_offset = offset;
    return e;
  }

  static expr_type* Field_number(int32_t n) {
    expr_type* e = New_expr(field_identifier);
    e->field_index = n;
    return e;
  }
};

TEST_F(EvalVariablesTest, GlobalAndLocalIdentifiersNameTheirEntries) {
  decl_type* g = b.Var(integer_decl, "g");
  Open_globals();
  Set_global_integer(Index(g), 42);
  EXPECT_EQ(Integer(b.Id(g)), 42);
  Push_stack_frame(Get_static_link());
  // Two entries make locals 1 and 2 the whole frame, so 0 and 3 are the nearest offsets on either
  // side that must be refused.
  Push_stack(2);
  Set_local_integer(2, 7);
  EXPECT_EQ(Integer(Local(2)), 7);
  // An address holds an absolute stack index, so the frame-relative offset 1 has to be converted
  // before the comparison.
  EXPECT_EQ(Address(Local(1)).index, Local_index_to_global(1));
  Expect_internal_error([&] { Address(Local(3)); }, "Tried to use local 3 outside of the current frame.");
  Expect_internal_error([&] { Address(Local(0)); }, "Tried to use local 0 outside of the current frame.");
}

// A callee's arguments run in its own frame: the caller's locals are one dynamic link away. Dynamic links
// are followed before static ones.
TEST_F(EvalVariablesTest, NestedIdentifiersFollowDynamicLinksThenStaticLinks) {
  decl_type* g = b.Var(integer_decl, "g");
  Open_globals();
  Set_global_integer(Index(g), 99);
  Push_stack_frame(1);  // a top-level procedure A, called from the main program
  Push_stack(2);
  Set_local_integer(1, 10);
  Set_local_integer(2, 20);
  Push_stack_frame(1);  // a top-level procedure B, called by A
  Push_stack(1);
  Set_local_integer(1, 30);
  // B is the current frame; one dynamic link leads back to its caller A, whose local 2 is 20. With
  // no links, the next line reads B's own local 1.
  EXPECT_EQ(Integer(Nested(0, 1, 2)), 20);
  EXPECT_EQ(Integer(Nested(0, 0, 1)), 30);
  Push_stack_frame(Get_static_link());  // C, declared inside B and called by it
  Push_stack(1);
  Set_local_integer(1, 40);
  // C's static link leads to B, whose local 1 is 30; C's own local 1 is 40, so a link that was not
  // followed would show.
  EXPECT_EQ(Integer(Nested(1, 0, 1)), 30);
  // The order of the links matters: following the static link first would go from C to B and then
  // by the dynamic link to A, whose local 1 is 10.
  EXPECT_EQ(Integer(Nested(1, 1, 1)), 99);  // to B, then to B's enclosing frame: the globals
  EXPECT_EQ(Integer(Nested(0, 2, 2)), 20);
  Expect_internal_error([&] { Integer(Nested(0, 0, 5)); }, "Tried to use local 5 outside of its frame.");
}

TEST_F(EvalVariablesTest, ArrayElementsAreReadAtTheirElementsWidth) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* c = b.Var(array_decl, "c");
  decl_type* v = b.Var(array_decl, "v");
  decl_type* n = b.Var(array_decl, "n");
  Open_globals();
  int32_t h = Integer_array(1, {10, 20, 30});
  Set_global_handle(Index(a), h);
  // Arguments are the lower bound, the upper bound and the entries per element. Elements start at
  // offset 4, so element 2 of two-entry complex values lies at 4 + 1 * 2 = 6.
  int32_t complexes = New_row_array(1, 2, 2);
  Set_handle_complex(complexes, 6, {3, 4});
  Set_global_handle(Index(c), complexes);
  // The lower bound is 0 here, so index 1 is the second element, at 4 + 1 * 3 = 7. An evaluator
  // that assumed a lower bound of 1 would read offset 4.
  int32_t vectors = New_row_array(0, 1, 3);
  Set_handle_vector(vectors, 7, {1, 2, 3});
  Set_global_handle(Index(v), vectors);
  Set_global_handle(Index(n), 0);
  EXPECT_EQ(Integer(b.Element(integer_array_deref, b.Id(a), {b.Int(2)})), 20);
  EXPECT_EQ(Handle_ref_count(h), 1);  // the element's address gave back the reference it took
  EXPECT_EQ(Complex(b.Element(complex_array_deref, b.Id(c), {b.Int(2)})), std::complex<float>(3, 4));
  EXPECT_EQ(Vector(b.Element(vector_array_deref, b.Id(v), {b.Int(1)})), (vector_type{1, 2, 3}));
  EXPECT_EQ(Scalar(b.Unary(vector_y, b.Element(vector_array_deref, b.Id(v), {b.Int(1)}))), 2.0f);
  Expect_applet_error([&] { Integer(b.Element(integer_array_deref, b.Id(a), {b.Int(4)})); },
                      "Array index out of range.");
  // Handle 0 is the nil array, which is reported before the index can matter.
  Expect_applet_error([&] { Integer(b.Element(integer_array_deref, b.Id(n), {b.Int(1)})); },
                      "Cannot dereference a nil array.");
}

TEST_F(EvalVariablesTest, StaticStructElementsTakeTheirTypesSize) {
  decl_type* a = b.Var(array_decl, "a");
  Open_globals();
  Set_global_handle(Index(a), New_row_array(1, 3, 3));
  expr_type* element = b.Element(static_struct_array_deref, b.Id(a), {b.Int(3)});
  element->array_deref.element_type = New_type(struct_type, nullptr);
  // The width of an element comes from data_size of its type, which has to match the 3 entries the
  // array was made with. Index 3 then lies two elements past the start, at 4 + 3 * 2 = 10.
  element->array_deref.element_type->data_size = 3;
  addr_type address = Address(element);
  EXPECT_EQ(address.kind, handle_addr);
  EXPECT_EQ(address.offset, 4 + 3 * 2);
  Free_addr(&address);
}

TEST_F(EvalVariablesTest, FieldsOfObjectsAndOfStaticStructs) {
  b.Begin_class("Point");
  decl_type* x = b.Field(integer_decl, "x");
  decl_type* y = b.Field(integer_decl, "y");
  type_type* point = b.End_class();
  decl_type* o = b.Var(struct_decl, "o");
  decl_type* none = b.Var(struct_decl, "none");
  decl_type* s1 = b.Var(integer_decl, "s1");
  b.Var(integer_decl, "s2");
  b.Var(integer_decl, "s3");
  Open_globals();
  int32_t m = Object(point);
  // The fields of an instance start at offset 2, so x is at 2 and y at 3.
  Set_memref_integer(m, 2, 5);
  Set_memref_integer(m, 3, 6);
  Set_global_memref(Index(o), m);
  Set_global_memref(Index(none), 0);
  // The three integers were declared one after another and occupy consecutive entries, so together
  // they stand in for a struct that starts at s1, with fields 100, 101 and 102.
  for (int32_t i = 0; i < 3; i++) Set_global_integer(Index(s1) + i, 100 + i);
  EXPECT_EQ(Integer(b.Field_of(b.Id(o), y)), 6);
  addr_type field = Address(b.Field_of(b.Id(o), x));
  EXPECT_EQ(field.kind, memref_addr);
  EXPECT_EQ(field.index, m);
  EXPECT_EQ(field.offset, 2);
  point->base_expr->base.memref = m;  // a field's own expression reads the instance bound to its type's base
  Eval_integer(x->data.var_expr);
  EXPECT_EQ(Pop_integer_operand(), 5);
  Expect_applet_error([&] { Integer(b.Field_of(b.Id(none), x)); }, "Cannot dereference a nil struct or object.");
  // A struct held in consecutive entries: field n is n - 1 entries on.
  expr_type* offset = New_expr(struct_offset);
  offset->access.struct_expr = b.Id(s1);
  offset->access.field = Field_number(3);
  EXPECT_EQ(Integer(offset), 102);
  expr_type* base = New_expr(static_struct_base);
  // The base carries a stack address of its own instead of naming a variable; field 2 is then
  // found one entry further on, where 101 is stored.
  base->static_base.addr = Stack_index_to_addr(Index(s1));
  Keep(base);
  expr_type* through_base = New_expr(field_offset);
  through_base->access.struct_expr = base;
  through_base->access.field = Field_number(2);
  EXPECT_EQ(Integer(through_base), 101);
}

TEST_F(EvalVariablesTest, VectorComponentsAreReadThroughTheVectorsAddress) {
  decl_type* v = b.Var(vector_decl, "v");
  Open_globals();
  Set_global_vector(Index(v), {1.5f, 2.5f, 3.5f});
  EXPECT_EQ(Scalar(b.Unary(vector_x, b.Id(v))), 1.5f);
  EXPECT_EQ(Scalar(b.Unary(vector_y, b.Id(v))), 2.5f);
  EXPECT_EQ(Scalar(b.Unary(vector_z, b.Id(v))), 3.5f);
  // The components fill three consecutive entries, so z is two past the vector's own.
  EXPECT_EQ(Address(b.Unary(vector_z, b.Id(v))).index, Index(v) + 2);
  Expect_bad_case([&] { Scalar(b.Unary(vector_x, b.Vector(1, 2, 3))); });  // a literal has no address
}

TEST_F(EvalVariablesTest, ReferencesDereferenceAndReleaseTheAddressesTheyReplace) {
  decl_type* g = b.Var(integer_decl, "g");
  decl_type* a = b.Var(array_decl, "a");
  decl_type* r = b.Var(reference_decl, "r");
  Open_globals();
  Set_global_integer(Index(g), 42);
  int32_t h = Integer_array(1, {7, 8});
  Set_global_handle(Index(a), h);
  Set_global_stack_index(Index(r), 0);
  Run({b.Assign(r, b.Unary(address_op, b.Id(g)))});
  EXPECT_EQ(Integer(b.Unary(deref_op, b.Id(r))), 42);
  Run({b.Assign(r, b.Unary(address_op, b.Element(integer_array_deref, b.Id(a), {b.Int(2)})))});
  EXPECT_EQ(Integer(b.Unary(deref_op, b.Id(r))), 8);
  // The reference keeps its own count on the array, so the array would stay alive even if the
  // variable let go of it.
  EXPECT_EQ(Handle_ref_count(h), 2);  // the variable and the reference
  // Overwriting r must drop the count held by the old address, or the array could not be freed
  // later.
  Run({b.Assign(r, b.Unary(address_op, b.Id(g)))});
  EXPECT_EQ(Handle_ref_count(h), 1);
  EXPECT_TRUE(Boolean(b.Binary(reference_equal, b.Unary(address_op, b.Id(g)), b.Id(r))));
  EXPECT_TRUE(Boolean(b.Binary(reference_not_equal, b.Id(r),
                               b.Unary(address_op, b.Element(integer_array_deref, b.Id(a), {b.Int(1)})))));
  EXPECT_EQ(Handle_ref_count(h), 1);  // compared addresses are released
  addr_type nil = Reference(b.Nil(nil_reference));
  EXPECT_EQ(nil.kind, stack_addr);
  EXPECT_EQ(nil.index, 0);
  Run({b.Assign(r, b.Nil(nil_reference))});
  Expect_applet_error([&] { Integer(b.Unary(deref_op, b.Id(r))); }, "Cannot dereference a nil variable.");
}

// An element of an array of references holds one record: it takes the address of a variable, and refuses
// the two-record address of an array element or a field instead of writing over the next element.
TEST_F(EvalVariablesTest, AnElementOfAnArrayOfReferencesTakesOnlyOneRecordAddresses) {
  decl_type* g = b.Var(integer_decl, "g");
  decl_type* a = b.Var(array_decl, "a");
  decl_type* refs = b.Var(array_decl, "refs");
  Open_globals();
  Set_global_integer(Index(g), 42);
  int32_t h = Integer_array(1, {7, 8});
  Set_global_handle(Index(a), h);
  Eval_new_reference_row_array(1, 2);
  // Evaluation leaves the new array's handle on the operand stack; popping it and storing it in
  // refs hands it to that variable.
  int32_t r = Pop_handle_operand();
  Set_global_handle(Index(refs), r);
  for (expr_kind_type kind : {reference_array_deref, reference_array_subrange}) {
    SCOPED_TRACE(kind);
    // The target is used several times, so each call builds a new tree, as an element or as a
    // one-index subrange, for the same first element.
    auto first = [&] {
      if (kind == reference_array_deref) return b.Element(kind, b.Id(refs), {b.Int(1)});
      expr_type* e = New_expr(kind);
      e->subrange.indices = New_array_index_list(1);
      array_index_type* one = New_array_index();
      one->expr = b.Int(1);
      Add_array_index(e->subrange.indices, one);
      e->subrange.array = b.Id(refs);
      return e;
    };
    Run({b.Assign(reference_assign, first(), b.Unary(address_op, b.Id(g)))});
    EXPECT_EQ(Integer(b.Unary(deref_op, first())), 42);
    Expect_applet_error(
        [&] {
          Run({b.Assign(reference_assign, first(),
                        b.Unary(address_op, b.Element(integer_array_deref, b.Id(a), {b.Int(2)})))});
        },
        "Cannot store the address of an array element or a field in an array of references.");
    // The refused assignment has to leave element 1, at offset 4, with the address of g stored
    // earlier.
    EXPECT_EQ(Get_handle_stack_index(r, 4), Index(g));
    EXPECT_EQ(Get_handle_stack_index(r, 5), 0);  // the next element is still a nil reference
  }
}

TEST_F(EvalVariablesTest, ItselfAndBasesGiveTheAddressesTheyHold) {
  int32_t h = Integer_array(1, {1, 2});
  // itself reads the address from addr_cache, so this global must be set before the evaluation. It
  // rests on the reference that Integer_array returned: the count below is 2 with the copy, not 3.
  addr_cache = Handle_addr_to_addr(h, 5);
  addr_type self = Address(New_expr(itself));
  EXPECT_EQ(self.kind, handle_addr);
  EXPECT_EQ(self.offset, 5);
  EXPECT_EQ(Handle_ref_count(h), 2);  // a copy with its own reference
  Free_addr(&self);
  expr_type* base = New_expr(static_struct_base);
  base->static_base.type = New_type(struct_type, nullptr);
  // new_itself names only a type and finds the address through that type's base_expr, so the type
  // and the base have to point at each other.
  base->static_base.type->base_expr = base;
  base->static_base.addr = Stack_index_to_addr(9);
  expr_type* new_self = New_expr(new_itself);
  new_self->new_self_type = base->static_base.type;
  EXPECT_EQ(Reference(new_self).index, 9);
  expr_type* array = New_expr(array_base);
  // Evaluating array_base takes a further reference on h for the caller, which Free_addr below
  // gives back, so the count goes from 2 to 1.
  array->base_array.handle = h;
  addr_type whole = Reference(array);
  EXPECT_EQ(whole.kind, handle_addr);
  EXPECT_EQ(whole.index, h);
  EXPECT_EQ(Handle_ref_count(h), 2);
  Free_addr(&whole);
  EXPECT_EQ(Handle_ref_count(h), 1);
}

TEST_F(EvalVariablesTest, ProcedureValuesCarryTheirStaticLinkAndCompareByCode) {
  decl_type* p = b.Begin_code(verb, "p");
  b.End_code();
  decl_type* q = b.Begin_code(verb, "q");
  b.End_code();
  decl_type* v1 = b.Var(code_decl, "v1");
  decl_type* v2 = b.Var(code_decl, "v2");
  decl_type* v3 = b.Var(code_decl, "v3");
  decl_type* pa = b.Var(array_decl, "pa");
  Open_globals();
  // A procedure variable fills two consecutive entries, the code and then the static link.
  auto set_code = [&](decl_type* v, code_type* code, int32_t link) {
    Set_global_code(Index(v), code);
    Set_global_stack_index(Index(v) + 1, link);
  };
  set_code(v1, p->code, 7);
  set_code(v2, p->code, 8);
  set_code(v3, q->code, 9);
  Eval_new_code_row_array(1, 2);
  Set_global_handle(Index(pa), Pop_handle_operand());
  Run({b.Assign(proto_assign, b.Element(proto_array_deref, b.Id(pa), {b.Int(1)}), b.Id(v1)),
       b.Assign(proto_assign, b.Element(proto_array_deref, b.Id(pa), {b.Int(2)}), b.Id(v3))});
  Eval_proto(Keep(b.Element(proto_array_deref, b.Id(pa), {b.Int(2)})));
  // The link lies on top of the code on the operand stack, so it has to be popped first.
  EXPECT_EQ(Pop_stack_index_operand(), 9);
  EXPECT_EQ(Pop_code_operand(), q->code);
  Eval_proto(Keep(b.Element(proto_array_deref, b.Id(pa), {b.Int(1)})));
  EXPECT_EQ(Pop_stack_index_operand(), 7);
  EXPECT_EQ(Pop_code_operand(), p->code);
  Eval_proto(Keep(b.Nil(nil_proto)));
  EXPECT_EQ(Pop_stack_index_operand(), 0);
  EXPECT_EQ(Pop_code_operand(), nullptr);
  // v1 and v2 hold the same code with links 7 and 8, so equality shows that the link is not
  // compared.
  EXPECT_TRUE(Boolean(b.Binary(proto_equal, b.Id(v1), b.Id(v2))));
  EXPECT_TRUE(Boolean(b.Binary(proto_not_equal, b.Id(v1), b.Id(v3))));
  EXPECT_TRUE(Boolean(b.Binary(proto_not_equal, b.Id(v1), b.Nil(nil_proto))));
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(EvalVariablesTest, ASubprogramNestedDeeperThanItsTargetIsRefused) {
  decl_type* p = b.Begin_code(verb, "p");
  b.End_code();
  decl_type* v = b.Var(code_decl, "v");
  Open_globals();
  p->code->scope_level = 2;
  Set_global_code(Index(p), p->code);
  Set_global_stack_index(Index(p) + 1, 1);
  stmt_type* assign = b.Assign(proto_assign, b.Id(v), b.Id(p));
  // The target's level has to be at least the subprogram's scope level: 2 against 2 is accepted,
  // while 1 against 2 below is refused.
  assign->assign.level = 2;
  Run({assign});
  EXPECT_EQ(Get_global_code(Index(v)), p->code);
  stmt_type* outer = b.Assign(proto_assign, b.Id(v), b.Id(p));
  outer->assign.level = 1;
  Expect_applet_error([&] { Run({outer}); }, "Cannot assign a subprogram to an outer scope.");
  // Nil has no code and so no scope level to test; it clears the variable.
  stmt_type* nil = b.Assign(proto_assign, b.Id(v), b.Nil(nil_proto));
  Run({nil});
  EXPECT_EQ(Get_global_code(Index(v)), nullptr);
}

TEST_F(EvalVariablesTest, ArrayIdentityReleasesBothHandleOperands) {
  decl_type* a = b.Var(array_decl, "a");
  Open_globals();
  int32_t h = Integer_array(1, {1});
  Set_global_handle(Index(a), h);
  // Each call makes a separate array, so two of them are unequal although their bounds agree.
  auto fresh = [&] { return b.New_array(integer_array_dim, b.Bounds({{1, 2}})); };
  EXPECT_FALSE(Boolean(b.Binary(array_ptr_equal, fresh(), fresh())));
  EXPECT_TRUE(Boolean(b.Binary(array_ptr_not_equal, fresh(), b.Id(a))));
  EXPECT_TRUE(Boolean(b.Binary(array_ptr_equal, b.Id(a), b.Id(a))));
  EXPECT_TRUE(Boolean(b.Binary(array_ptr_equal, b.Nil(nil_array), b.Nil(nil_array))));
  // Only the array held by a remains: the three temporary ones were freed by the comparisons. The
  // count of 1 below shows that the references taken for reading a were dropped as well.
  EXPECT_EQ(Live_handles(), 1);
  EXPECT_EQ(Handle_ref_count(h), 1);
}

TEST_F(EvalVariablesTest, ObjectIdentityAndClassQueries) {
  decl_type* shape = b.Begin_class("Shape");
  b.End_class();
  decl_type* circle = b.Begin_class("Circle", shape);
  b.End_class();
  decl_type* other = b.Begin_class("Other");
  b.End_class();
  decl_type* o = b.Var(struct_decl, "o");
  decl_type* none = b.Var(struct_decl, "none");
  Open_globals();
  Set_global_memref(Index(o), Object(circle->type));
  Set_global_memref(Index(none), 0);
  EXPECT_TRUE(Boolean(b.Binary(struct_ptr_equal, b.Id(o), b.Id(o))));
  EXPECT_TRUE(Boolean(b.Binary(struct_ptr_not_equal, b.Id(o), b.Nil(nil_struct))));
  auto query = [&](decl_type* object, decl_type* class_decl) {
    expr_type* e = New_expr(type_query);
    e->type_op.type = class_decl->type;
    e->type_op.operand = b.Id(object);
    return Boolean(e);
  };
  // The object is a Circle, and the query succeeds for its own class and for the parent Shape, but
  // not for an unrelated class.
  EXPECT_TRUE(query(o, shape));
  EXPECT_TRUE(query(o, circle));
  EXPECT_FALSE(query(o, other));
  // A nil object answers true for a class it has nothing to do with, so a query alone does not
  // prove that there is an instance.
  EXPECT_TRUE(query(none, other));
}

TEST_F(EvalVariablesTest, ArrayLimitsOfTheFirstDimension) {
  decl_type* a = b.Var(array_decl, "a");
  decl_type* n = b.Var(array_decl, "n");
  Open_globals();
  Set_global_handle(Index(a), New_row_array(2, 5, 1));
  Set_global_handle(Index(n), 0);
  EXPECT_EQ(Integer(b.Unary(min_fn, b.Id(a))), 2);
  EXPECT_EQ(Integer(b.Unary(max_fn, b.Id(a))), 5);
  // The count includes both bounds: 5 - 2 + 1 = 4.
  EXPECT_EQ(Integer(b.Unary(num_fn, b.Id(a))), 4);
  // A nil array does not stop the run here: its limits are 1 and 0, an empty range, which agrees
  // with the count 0 - 1 + 1 = 0.
  EXPECT_EQ(Integer(b.Unary(min_fn, b.Id(n))), 1);
  EXPECT_EQ(Integer(b.Unary(max_fn, b.Id(n))), 0);
  EXPECT_EQ(Integer(b.Unary(num_fn, b.Id(n))), 0);
}

}  // namespace
