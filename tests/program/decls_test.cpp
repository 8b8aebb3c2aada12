// Declarations: kinds, copies, the flags derived from attributes, debug records and declaration names.
#include "program/decls.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/hashtable.h"
#include "model_test_support.h"
#include "program/decl_attributes.h"
#include "program/exprs.h"

namespace {

using modeltest::ModelTest;
using modeltest::Refused;

using Decls = ModelTest;

// Tests declaration nodes, their debug records and their attributes by making them, changing them
// and checking fields, links and live counts. Named builds attributes whose name is a hash table
// entry, and Name_of reads the printable form back, so a test can compare names as strings.
// Pointers between nodes are often shared, so the tests free each part explicitly, and several end
// by checking that a count is back to zero. Calls that must fail are wrapped in Refused.
decl_attributes_type* Named(decl_attributes_kind_type kind, const char* name) {
  decl_attributes_type* attributes = New_decl_attributes(kind, nullptr, nullptr);
  attributes->id = New_hashtable_entry(name, reinterpret_cast<intptr_t>(attributes));
  return attributes;
}

std::string Name_of(const decl_attributes_type* attributes) {
  std::string name;
  Get_decl_attributes_name(&name, attributes);
  return name;
}

TEST_F(Decls, InitClearsEveryFieldOfTheFormerKind) {
  decl_type* decl = New_decl(code_decl);
  decl->asm_index = 12;
  decl->data.var_expr = New_expr(global_identifier);
  decl->data.is_native = true;
  decl->data.native_index = 7;
  // The declaration's own address serves as a non-null value here and for next. The test only
  // looks at whether Init_decl sets both back to null.
  decl->code = reinterpret_cast<code_type*>(decl);
  decl->next = decl;
  // Init_decl clears the field without freeing the expression, so the pointer is kept here for
  // Free_expr at the end.
  expr_type* var_expr = decl->data.var_expr;
  Init_decl(decl, type_decl);
  EXPECT_EQ(decl->kind, type_decl);
  EXPECT_EQ(decl->asm_index, 0);
  EXPECT_EQ(decl->next, nullptr);
  EXPECT_EQ(decl->data.var_expr, nullptr);
  EXPECT_FALSE(decl->data.is_native);
  EXPECT_EQ(decl->data.native_index, 0);
  EXPECT_EQ(decl->code, nullptr);
  // Kinds are checked at both ends: 19 is refused here and -1 by New_decl below.
  EXPECT_TRUE(Refused([decl] { Init_decl(decl, decl_kind_type(19)); }));
  EXPECT_TRUE(Refused([] { New_decl(decl_kind_type(-1)); }));
  Free_expr(&var_expr);
  Free_decl(&decl);
  // One declaration was made and freed, so zero also shows that the refused New_decl counted
  // nothing.
  EXPECT_EQ(Decl_count(), 0);
}

TEST_F(Decls, CopiesShareTheirPartsAndKeepListOrder) {
  decl_type* list = New_decl(integer_decl);
  list->next = New_decl(array_decl);
  list->data.var_expr = New_expr(local_identifier);
  list->data.is_static = true;
  decl_type* copies = Copy_decls(list);
  // Two originals and two copies. The expression is not duplicated, as the pointer comparison
  // below shows.
  EXPECT_EQ(Decl_count(), 4);
  EXPECT_EQ(copies->kind, integer_decl);
  EXPECT_EQ(copies->data.var_expr, list->data.var_expr);
  EXPECT_TRUE(copies->data.is_static);
  ASSERT_NE(copies->next, nullptr);
  EXPECT_EQ(copies->next->kind, array_decl);
  EXPECT_NE(copies->next, list->next);
  EXPECT_EQ(copies->next->next, nullptr);
  // The expression is shared, so it is freed once, through the original. The copies still hold its
  // old address, so freeing declarations must not free their expressions.
  Free_expr(&list->data.var_expr);
  Free_decls(&copies);
  Free_decls(&list);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(Decl_count(), 0);
}

TEST_F(Decls, OnlyDataDeclarationsHaveAVariableExpression) {
  // The loop relies on the data kinds being consecutive, from boolean_decl to code_reference_decl.
  for (int kind = boolean_decl; kind <= code_reference_decl; ++kind) {
    decl_type* decl = New_decl(decl_kind_type(kind));
    // Only the pointer is compared, so the declaration's own address does as a recognisable value.
    decl->data.var_expr = reinterpret_cast<expr_type*>(decl);
    EXPECT_EQ(Get_decl_expr(decl), decl->data.var_expr) << kind;
    Free_decl(&decl);
  }
  decl_type* type = New_decl(type_decl);
  EXPECT_TRUE(Refused([type] { Get_decl_expr(type); }));
  Free_decl(&type);
}

TEST_F(Decls, PropertiesComeFromTheAttributes) {
  struct Case {
    bool is_static, is_native, refers;
    decl_attributes_kind_type kind;
    int32_t scope_level;
    bool expect_static;
  } cases[] = {
      {true, false, false, data_decl_attributes, 3, true},    // the static flag
      {false, false, false, data_decl_attributes, 1, true},   // a data declaration of level 1
      {false, false, true, data_decl_attributes, 1, false},   // ... that refers to others is not
      {false, false, false, field_decl_attributes, 1, false}, // ... nor a field of level 1
      {false, true, false, data_decl_attributes, 2, false},
  };
  for (const Case& c : cases) {
    decl_type* decl = New_decl(integer_decl);
    decl_attributes_type* attributes = Named(c.kind, "x");
    decl_attributes_type* target = Named(data_decl_attributes, "y");
    attributes->is_static = c.is_static;
    attributes->is_native = c.is_native;
    attributes->refers_to = c.refers ? target : nullptr;
    attributes->scope_level = c.scope_level;
    // Set beforehand so that the check below proves Set_decl_properties clears it.
    attributes->used = true;
    Set_decl_properties(decl, attributes);
    EXPECT_EQ(decl->data.is_static, c.expect_static);
    EXPECT_EQ(decl->data.is_native, c.is_native);
    EXPECT_FALSE(attributes->used);
    Free_decl_attributes(&attributes);
    Free_decl_attributes(&target);
    Free_decl(&decl);
  }
}

TEST_F(Decls, ANativeDeclarationMakesWhatItRefersToNative) {
  decl_type* decl = New_decl(reference_decl);
  decl_attributes_type* target = Named(data_decl_attributes, "width");
  decl_attributes_type* attributes = Named(data_decl_attributes, "w");
  attributes->is_native = true;
  attributes->refers_to = target;
  Set_decl_properties(decl, attributes);
  // The native flag travels along refers_to: only "w" was marked, yet "width" becomes native too.
  EXPECT_TRUE(target->is_native);
  Set_decl_properties(decl, nullptr);  // changes nothing
  EXPECT_TRUE(decl->data.is_native);
  decl_type* type = New_decl(type_decl);
  EXPECT_TRUE(Refused([&] { Set_decl_properties(type, attributes); }));
  Free_decl_attributes(&attributes);
  Free_decl_attributes(&target);
  Free_decl(&decl);
  Free_decl(&type);
}

TEST_F(Decls, DebugRecordsJoinTheActiveListInCreationOrder) {
  decl_info_type* a = New_decl_info();
  decl_info_type* b = New_decl_info();
  decl_info_type* c = New_decl_info();
  EXPECT_EQ(a->spare[0], 0);
  EXPECT_EQ(a->spare[1], 1);
  EXPECT_EQ(active_decl_info_list, a);
  EXPECT_EQ(last_active_decl_info_ptr, c);
  EXPECT_EQ(Decl_info_count(), 3);
  // Taking out the middle record must join its neighbours in both directions. Freeing the tail
  // then moves the last pointer back to a, and freeing the only record left empties the list.
  Free_decl_info(&b, true);
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(a->next, c);
  EXPECT_EQ(c->prev, a);
  Free_decl_info(&c, true);
  EXPECT_EQ(last_active_decl_info_ptr, a);
  Free_decl_info(&a, true);
  EXPECT_EQ(active_decl_info_list, nullptr);
  EXPECT_EQ(Decl_info_count(), 0);
}

TEST_F(Decls, RecordsAndAttributesPointBackAtTheirDeclaration) {
  decl_type* decl = New_decl(integer_decl);
  EXPECT_EQ(Get_decl_info(decl), nullptr);
  EXPECT_EQ(Get_decl_attributes(decl), nullptr);
  EXPECT_EQ(Get_decl_attributes(nullptr), nullptr);
  decl_attributes_type* attributes = Named(data_decl_attributes, "count");
  // The declaration has no debug record yet, so this call makes one and sets the back pointers of
  // both the record and the attributes.
  Set_decl_attributes(decl, attributes);
  ASSERT_NE(Get_decl_info(decl), nullptr);
  EXPECT_EQ(Get_decl_info(decl)->decl, decl);
  EXPECT_EQ(Get_decl_attributes(decl), attributes);
  EXPECT_EQ(attributes->decl, decl);

  decl_type* other = New_decl(integer_decl);
  // With true the attributes are duplicated as well, so the copy can be given to another
  // declaration without redirecting the original's.
  decl_info_type* copy = Copy_decl_info(decl->decl_info, true);
  EXPECT_NE(copy->attributes, attributes);
  EXPECT_EQ(Name_of(copy->attributes), "count");
  // Redirects two back pointers, the record's and that of the attributes it carries.
  Set_decl_info(other, copy);
  EXPECT_EQ(copy->decl, other);
  EXPECT_EQ(copy->attributes->decl, other);
  Free_decl_info(&copy, true);
  EXPECT_EQ(Name_of(attributes), "count");  // the original keeps its own name

  // Frees the record together with its attributes. The copy's attributes went with it above, so
  // none remain.
  Free_decl_info(&decl->decl_info, true);
  EXPECT_EQ(Decl_attributes_count(), 0);
  Free_decl(&decl);
  Free_decl(&other);
}

TEST_F(Decls, NamesOfTypeDeclarationsAreCutBeforeTheirFirstTypeWord) {
  decl_attributes_type* shape = Named(type_decl_attributes, "shape type");
  // The cut comes at the first type word, not the last: "list type of shape type" gives "list". A
  // name without that word stays whole, and so does the same text on a data declaration.
  decl_attributes_type* list = Named(type_decl_attributes, "list type of shape type");
  decl_attributes_type* ball = Named(type_decl_attributes, "ball");
  decl_attributes_type* data = Named(data_decl_attributes, "shape type");
  EXPECT_EQ(Name_of(shape), "shape");
  EXPECT_EQ(Name_of(list), "list");
  EXPECT_EQ(Name_of(ball), "ball");
  EXPECT_EQ(Name_of(data), "shape type");
  EXPECT_EQ(Name_of(nullptr), "?");
  // The loop variable is a copy of each pointer, so the four names above still hold the old
  // addresses afterwards and must not be used again.
  for (decl_attributes_type* attributes : {shape, list, ball, data}) Free_decl_attributes(&attributes);
}

}  // namespace
