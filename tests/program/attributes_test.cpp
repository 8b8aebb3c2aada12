// Attributes: declaration attributes and their names, the shared primitive types and values, type
// descriptions, expression attribute names, and comment lists.
#include <gtest/gtest.h>

#include <string>

#include "foundation/hashtable.h"
#include "model_test_support.h"
#include "program/comments.h"
#include "program/decl_attributes.h"
#include "program/expr_attributes.h"
#include "program/type_attributes.h"

namespace {

using modeltest::ModelTest;
using modeltest::Printed;
using modeltest::Refused;

using Attributes = ModelTest;

// The name entry's value points back to the attributes, which is how Get_id_decl_attributes finds
// them from an id.
decl_attributes_type* Named(const char* name) {
  decl_attributes_type* attributes = New_decl_attributes(data_decl_attributes, nullptr, nullptr);
  attributes->id = New_hashtable_entry(name, reinterpret_cast<intptr_t>(attributes));
  return attributes;
}

TEST_F(Attributes, NewDeclarationAttributesJoinTheActiveList) {
  // The checks below expect alpha at the head of the active list, so the list has to start out
  // empty.
  Init_decls_attributes();
  decl_attributes_type* a = Named("alpha");
  decl_attributes_type* b = New_decl_attributes(field_decl_attributes, nullptr, nullptr);
  EXPECT_EQ(active_decl_attributes_list, a);
  // New attributes join at the tail, so the list keeps the order in which they were made.
  EXPECT_EQ(last_active_decl_attributes_ptr, b);
  EXPECT_EQ(a->kind, data_decl_attributes);
  EXPECT_TRUE(a->spare_true);
  EXPECT_EQ(a->spare_one, 1);
  EXPECT_FALSE(a->used || a->is_static || a->is_native);
  EXPECT_EQ(Get_id_decl_attributes(a->id), a);
  EXPECT_EQ(Get_id_decl_attributes(nullptr), nullptr);
  // Attributes without an id are printed as "?" but still take a number.
  EXPECT_EQ(Printed(Write_active_decl_attributes), "1) alpha\n2) ?\n");
  // Kind 3 is outside the accepted kinds, and the request is refused instead of giving a record.
  EXPECT_TRUE(Refused([] { New_decl_attributes(decl_attributes_kind_type(3), nullptr, nullptr); }));
  // Freeing the head unlinks it and b moves up. The bulk call below then releases b, so b must not
  // be used after it.
  Free_decl_attributes(&a);
  EXPECT_EQ(active_decl_attributes_list, b);
  Free_decls_attributes();
  EXPECT_EQ(active_decl_attributes_list, nullptr);
  EXPECT_EQ(Decl_attributes_count(), 0);
}

// If the copy shared the original's name entry, the entry's value could point to just one of the
// two, and freeing the copy would take the name from the original. The last check reads the
// original's name after the copy is gone.
TEST_F(Attributes, ACopyHasANameEntryOfItsOwn) {
  decl_attributes_type* original = Named("speed");
  decl_attributes_type* copy = Copy_decl_attributes(original);
  ASSERT_NE(copy->id, original->id);
  EXPECT_EQ(copy->id->key, "speed");
  EXPECT_EQ(Get_id_decl_attributes(copy->id), copy);
  Free_decl_attributes(&copy);
  EXPECT_EQ(original->id->key, "speed");
  Free_decl_attributes(&original);
}

TEST_F(Attributes, DeclaredTypesAndDimensions) {
  type_attributes_type* element = New_type_attributes(type_scalar, true);
  type_attributes_type* matrix = element;
  // The call puts a new array in matrix, while element keeps pointing to the scalar type, so both
  // have to be freed at the end.
  Dim_type_attributes(&matrix, 2);
  type_attributes_type* alias = New_type_attributes(type_alias, true);
  alias->detail.aliased = matrix;
  // Without an actual type the declared one is used as it stands, still an alias, but the
  // dimensions are counted through it: 2 from the matrix.
  decl_attributes_type* only_declared = New_decl_attributes(data_decl_attributes, alias, nullptr);
  EXPECT_EQ(only_declared->type, alias);
  EXPECT_EQ(only_declared->dims, 2);
  // When both types are given, the dimensions come from the actual type, a scalar with 0, and not
  // from the declared matrix.
  decl_attributes_type* both = New_decl_attributes(data_decl_attributes, alias, element);
  EXPECT_EQ(both->declared_type, alias);
  EXPECT_EQ(both->type, element);
  EXPECT_EQ(both->dims, 0);
  Free_decl_attributes(&only_declared);
  Free_decl_attributes(&both);
  for (type_attributes_type* type : {element, matrix, alias}) Free_type_attributes(&type);
}

TEST_F(Attributes, DimensioningAnArrayAddsToItsAbsoluteDimensionsAndKeepsItsBase) {
  type_attributes_type* base = New_type_attributes(type_integer, true);
  type_attributes_type* array = base;
  Dim_type_attributes(&array, 2);
  // The next call overwrites array with the new outer array, so the inner one is remembered here
  // for the checks and for freeing.
  type_attributes_type* two_dims = array;
  Dim_type_attributes(&array, 1);
  // The absolute count covers all levels, 1 + 2 = 3, while the relative count covers the outer
  // level alone.
  EXPECT_EQ(array->abs_dims.count, 3);
  EXPECT_EQ(array->detail.rel_dims, 1);
  EXPECT_EQ(array->base, base);
  EXPECT_EQ(array->element.type, two_dims);
  EXPECT_EQ(Get_data_abs_dims(array), 3);
  EXPECT_EQ(Get_data_rel_dims(array), 1);
  type_attributes_type* reference = New_type_attributes(type_reference, false);
  reference->detail.referenced = array;
  EXPECT_EQ(reference->size, 2);
  // The dimension count looks through the reference to the array, and for a type that is no array
  // it is 0.
  EXPECT_EQ(Get_data_abs_dims(reference), 3);
  EXPECT_EQ(Deref_type_attributes(reference), array);
  EXPECT_EQ(Get_data_abs_dims(base), 0);
  for (type_attributes_type* type : {base, two_dims, array, reference}) Free_type_attributes(&type);
}

TEST_F(Attributes, AliasesOfClassAliasesLeadToTheClass) {
  type_attributes_type* ball = New_type_attributes(type_class, true);
  type_attributes_type* class_alias = New_type_attributes(type_class_alias, true);
  class_alias->abs_dims.aliased_class = ball;
  type_attributes_type* alias = New_type_attributes(type_alias, true);
  alias->detail.aliased = class_alias;
  // Both links are followed, from the alias to the class alias and on to the class. A type that is
  // no alias comes back unchanged, and null stays null.
  EXPECT_EQ(Unalias_type_attributes(alias), ball);
  EXPECT_EQ(Unalias_type_attributes(ball), ball);
  EXPECT_EQ(Unalias_type_attributes(nullptr), nullptr);
  // The error kind gives null without a refusal, whereas a number outside the kinds, such as 19,
  // is refused.
  EXPECT_EQ(New_type_attributes(type_error, true), nullptr);
  EXPECT_TRUE(Refused([] { New_type_attributes(type_kind_type(19), true); }));
  for (type_attributes_type* type : {ball, class_alias, alias}) Free_type_attributes(&type);
}

TEST_F(Attributes, ThePrimitiveTypesAreNamedAndSized) {
  // The order matters: the primitive types come before the primitive values, because each value
  // points to its type.
  Init_types_attributes();
  Init_prim_type_attributes();
  Init_prim_value_attributes();
  std::string name;
  Get_type_attributes_name(&name, Get_prim_type_attributes(type_integer));
  EXPECT_EQ(name, "integer");
  Get_type_attributes_name(&name, Get_prim_type_attributes(type_complex));
  EXPECT_EQ(name, "complex");
  EXPECT_EQ(Get_prim_type_attributes(type_complex)->size, 2);
  EXPECT_EQ(Get_prim_type_attributes(type_vector)->size, 3);
  // The size does not count bytes: a double has 1, a complex 2 and a vector 3.
  EXPECT_EQ(Get_prim_type_attributes(type_double)->size, 1);
  EXPECT_TRUE(Get_prim_type_attributes(type_boolean)->named);
  type_attributes_type* string = Get_string_type_attributes();
  EXPECT_EQ(string->kind, type_array);
  EXPECT_EQ(string->base, Get_prim_type_attributes(type_char));
  EXPECT_EQ(string->abs_dims.count, 1);
  EXPECT_EQ(Get_string_array_type_attributes()->abs_dims.count, 2);
  // The string array is built on the shared string record itself, so pointers can be compared
  // instead of structures.
  EXPECT_EQ(Get_string_array_type_attributes()->element.type, string);
  // The loop relies on the primitive kinds being numbered without gaps from type_boolean to
  // type_vector. A kind added in that range needs a primitive type and a value of its own.
  for (int kind = type_boolean; kind <= type_vector; ++kind) {
    expr_attributes_type* value = Get_prim_value_attributes(type_kind_type(kind));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->kind, value_attributes);
    EXPECT_EQ(value->type, Get_prim_type_attributes(type_kind_type(kind)));
  }
  EXPECT_TRUE(Refused([] { Get_prim_type_attributes(type_enum); }));
  EXPECT_TRUE(Refused([] { Get_prim_value_attributes(type_enum); }));
  // The values point to the types, so they are released first.
  Free_exprs_attributes();
  Free_types_attributes();
}

TEST_F(Attributes, ExpressionAttributesAreNamedByTheirVariableOrType) {
  type_attributes_type* matrix = New_type_attributes(type_struct, true);
  matrix->id = New_hashtable_entry("matrix", reinterpret_cast<intptr_t>(matrix));
  decl_attributes_type* variable = Named("m");
  variable->type = matrix;
  expr_attributes_type* value = New_value_expr_attributes(matrix);
  // Making the expression marks the variable as used and copies its type, so the type has to be
  // set on the variable beforehand.
  expr_attributes_type* named = New_variable_expr_attributes(variable);
  std::string name;
  Get_expr_attributes_name(&name, value);
  EXPECT_EQ(name, "matrix");
  Get_expr_attributes_name(&name, named);
  EXPECT_EQ(name, "m");
  Get_expr_attributes_name(&name, nullptr);
  EXPECT_EQ(name, "?");
  EXPECT_TRUE(variable->used);
  EXPECT_EQ(named->type, matrix);
  // The value expression is number 1 in the active list. It names no variable and is left out of
  // the print, but it is still counted, so m appears as 2.
  EXPECT_EQ(Printed(Write_active_expr_attributes), "2) m\n");
  Free_expr_attributes(&value);
  Free_expr_attributes(&named);
  Free_decl_attributes(&variable);
  Free_type_attributes(&matrix);
}

// A freed record is handed out again, so its fields are filled with non-default values first.
// Without that, the zeros found later would prove nothing.
TEST_F(Attributes, RecycledExpressionAttributesStartClear) {
  expr_attributes_type* attributes = New_expr_attributes(variable_attributes);
  attributes->dims = 4;
  attributes->spare_flags[2] = true;
  // The free call takes the pointer's address, so the old address is saved separately, just to be
  // compared.
  expr_attributes_type* used = attributes;
  Free_expr_attributes(&attributes);
  attributes = New_expr_attributes(value_attributes);
  // The test stops here if another record came back, because the checks below have meaning only
  // for the recycled one.
  ASSERT_EQ(attributes, used);
  EXPECT_EQ(attributes->dims, 0);
  EXPECT_FALSE(attributes->spare_flags[2]);
  EXPECT_EQ(attributes->kind, value_attributes);
  EXPECT_TRUE(Refused([] { New_expr_attributes(expr_attributes_kind_type(2)); }));
  Free_expr_attributes(&attributes);
}

// A list of the comments given, in order.
comment_list_type* Comment_list(std::initializer_list<comment_type*> comments) {
  comment_list_type* list = New_comment_list();
  for (comment_type* comment : comments) Append_comment(list, comment);
  return list;
}

// The list grows from a, b to c, a, b, then d, c, a, b, and ends as d, c, a, b, e. Comments are
// moved and not copied, so the count at the end is 5.
TEST_F(Attributes, CommentsArePrependedAppendedAndMovedBetweenLists) {
  Init_commenting();
  comment_type* a = New_comment(comment_kind_type(1));
  comment_type* b = New_comment(comment_kind_type(2));
  comment_type* c = New_comment(comment_kind_type(3));
  comment_list_type* list = Comment_list({a, b});
  Prepend_comment(list, c);
  // Prepending null leaves the list as it is.
  Prepend_comment(list, nullptr);
  EXPECT_EQ(list->first, c);
  EXPECT_EQ(c->next, a);
  EXPECT_EQ(list->last, b);

  comment_type* d = New_comment(comment_kind_type(4));
  comment_list_type* other = Comment_list({d});
  Prepend_comment_list(list, other);
  EXPECT_EQ(list->first, d);
  EXPECT_EQ(d->next, c);
  // Moving the comments empties the source list but does not free it, so it can be filled again
  // below.
  EXPECT_EQ(other->first, nullptr);
  EXPECT_EQ(other->last, nullptr);
  comment_type* e = New_comment(comment_kind_type(5));
  Append_comment(other, e);
  Append_comment_list(list, other);
  EXPECT_EQ(list->last, e);
  EXPECT_EQ(b->next, e);

  comments_type* comments = New_comments();
  comments->prev_comments = list;
  // Both lists now hang on the comments record, and other is empty once more after its last move.
  // Freeing the record releases the lists and their comments too, as the counts of 0 show, so
  // list, other and a to e must not be used after that.
  comments->post_comments = other;
  EXPECT_EQ(Get_prev_comments(comments), list);
  EXPECT_EQ(Get_post_comments(comments), other);
  EXPECT_EQ(Get_prev_comments(nullptr), nullptr);
  EXPECT_EQ(Comment_count(), 5);
  Free_comments(&comments);
  EXPECT_EQ(comments, nullptr);
  EXPECT_EQ(Comment_count(), 0);
  EXPECT_EQ(Comment_list_count(), 0);
  EXPECT_EQ(Comments_count(), 0);
}

}  // namespace
