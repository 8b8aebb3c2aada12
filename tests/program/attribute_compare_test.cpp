// Type descriptions (aliases, references, dimensions, printed descriptions) and the comparison of
// declaration, expression, type and code attributes, id lists and signatures.
#include "program/attribute_compare.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/hashtable.h"
#include "foundation/memory.h"
#include "model_test_support.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/expr_attributes.h"
#include "program/symbol_tables.h"
#include "program/type_attributes.h"

namespace {

using modeltest::ModelTest;
using modeltest::Printed;
using modeltest::Refused;

// Each test builds small type, table and code records by hand and compares them. The helpers enter
// the records they make in the three vectors below, which TearDown empties out; declaration and
// expression attributes are not entered there and are released by the calls that free those
// attributes as a whole.
class AttributeCompare : public ModelTest {
 protected:
  // The primitive types are made after the type attributes are set up, so Prim can be called from
  // the first line of a test.
  void SetUp() override {
    ModelTest::SetUp();
    Init_types_attributes();
    Init_prim_type_attributes();
  }

  void TearDown() override {
    // The loop variable is a copy because the free call takes the address of a pointer. The
    // vectors are not read again after this, so the old pointers left in them do no harm.
    for (type_attributes_type* type : types_) Free_type_attributes(&type);
    for (symbol_table_type* table : tables_) Free_symbol_table(&table, false);
    for (code_attributes_type* code : codes_) OVFree(code);
    Free_decls_attributes();
    Free_exprs_attributes();
    Free_types_attributes();
  }

  // Primitive records are shared and belong to the type attributes module, so they must not be
  // passed to Keep.
  type_attributes_type* Prim(type_kind_type kind) { return Get_prim_type_attributes(kind); }

  // Registers a record for TearDown and hands it back, so it can wrap a New_ call inside an
  // expression. A record may be kept once only, since TearDown frees each entry of the vector.
  type_attributes_type* Keep(type_attributes_type* type) {
    types_.push_back(type);
    return type;
  }

  // A named type of a kind.
  type_attributes_type* Named(type_kind_type kind, const char* name) {
    type_attributes_type* type = Keep(New_type_attributes(kind, true));
    // The value 0 means that no declaration attributes stand behind the name. A test that needs
    // them, such as TypeDeclarationThroughItsName, makes its own entry.
    type->id = New_hashtable_entry(name, 0);
    return type;
  }

  // type dimensioned by dims, as a new array description.
  type_attributes_type* Dim(type_attributes_type* type, int32_t dims) {
    // The call replaces the pointer with the new array, but here it changes just the local
    // parameter. The caller's pointer still names the element type, so Dim(integer, 2) leaves
    // integer as it was.
    Dim_type_attributes(&type, dims);
    return Keep(type);
  }

  type_attributes_type* Class(const char* name, type_attributes_type* parent) {
    type_attributes_type* type = Named(type_class, name);
    type->detail.parent = parent;
    return type;
  }

  // With no separate actual type, the declared type serves as the type too. The record is released
  // by Free_decls_attributes in TearDown.
  decl_attributes_type* Decl(type_attributes_type* type) { return New_decl_attributes(data_decl_attributes, type, nullptr); }

  // A symbol table of ids whose values are declaration attributes of the types given, entered in order (so
  // that its list, newest first, holds them in the reverse order).
  symbol_table_type* Ids(std::initializer_list<type_attributes_type*> types) {
    symbol_table_type* table = New_symbol_table();
    tables_.push_back(table);
    // The ids all share the name "p", so a comparison of two tables turns on the types, their
    // order and their number. Ids({integer, integer}) therefore holds two ids, not one.
    for (type_attributes_type* type : types) Enter_id(table, "p", reinterpret_cast<intptr_t>(Decl(type)));
    return table;
  }

  code_attributes_type* Code(code_kind_type kind) {
    // Zeroed memory leaves the id tables, signatures and answer null, so a test sets just the
    // parts it wants to compare.
    auto* code = static_cast<code_attributes_type*>(OVCalloc(1, sizeof(code_attributes_type)));
    code->kind = kind;
    codes_.push_back(code);
    return code;
  }

  std::vector<type_attributes_type*> types_;
  std::vector<symbol_table_type*> tables_;
  std::vector<code_attributes_type*> codes_;
};

TEST_F(AttributeCompare, AliasesAndReferences) {
  type_attributes_type* vector = Prim(type_vector);
  type_attributes_type* alias = Keep(New_alias_type_attributes(vector));
  EXPECT_EQ(alias->kind, type_alias);
  EXPECT_TRUE(alias->named);
  // The alias takes over the size of the type it names, here the 3 of a vector.
  EXPECT_EQ(alias->size, 3);
  EXPECT_EQ(Unalias_type_attributes(alias), vector);

  type_attributes_type* ball = Class("ball", nullptr);
  type_attributes_type* class_alias = Keep(New_type_attributes(type_class_alias, true));
  class_alias->abs_dims.aliased_class = ball;
  // Two links are followed in one call: the plain alias leads to the class alias, and that one
  // leads through aliased_class to ball.
  EXPECT_EQ(Unalias_type_attributes(Keep(New_alias_type_attributes(class_alias))), ball);

  type_attributes_type* reference = Keep(New_reference_type_attributes(Prim(type_integer)));
  EXPECT_EQ(reference->kind, type_reference);
  EXPECT_EQ(reference->size, 2);
  EXPECT_EQ(Deref_type_attributes(reference), Prim(type_integer));
}

TEST_F(AttributeCompare, DimensionsAtTheInnermostLevel) {
  type_attributes_type* integer = Prim(type_integer);
  // A two-dimensional array gains a third dimension and keeps its base.
  type_attributes_type* matrix = Dim(integer, 2);
  // The counts add up, 2 + 1 = 3, and the base is the innermost element type, integer, not the
  // matrix that was dimensioned.
  type_attributes_type* cube = Dim(matrix, 1);
  EXPECT_EQ(cube->abs_dims.count, 3);
  EXPECT_EQ(cube->base, integer);
  EXPECT_EQ(Base_type_attributes(cube), integer);
  EXPECT_EQ(Base_type_attributes(integer), integer);

  // An array of one-dimensional arrays: two more dimensions at the innermost level.
  type_attributes_type* row = Dim(integer, 1);
  type_attributes_type* rows = Dim(row, 1);
  type_attributes_type* outer = rows;
  // The two dimensions go in below row, between it and integer. The existing records are updated
  // in place, so outer still points to rows: its absolute count goes from 2 to 4 and that of row
  // from 1 to 3, while the relative count of rows stays 1.
  Dim_base_type_attributes(&outer, 2);
  EXPECT_EQ(outer, rows);
  EXPECT_EQ(rows->abs_dims.count, 4);
  EXPECT_EQ(rows->detail.rel_dims, 1);
  EXPECT_EQ(row->abs_dims.count, 3);
  // The call made this record itself, so no helper has registered it. It is reached through row
  // and kept here, or it would not be freed with the others.
  type_attributes_type* innermost = row->element.type;
  Keep(innermost);
  ASSERT_NE(innermost, integer);
  EXPECT_EQ(innermost->kind, type_array);
  EXPECT_EQ(innermost->detail.rel_dims, 2);
  EXPECT_EQ(innermost->abs_dims.count, 2);
  EXPECT_EQ(innermost->element.type, integer);

  // A non-array, and an alias of an array, which the call replaces by the array itself.
  type_attributes_type* scalars = Prim(type_scalar);
  // With no array to extend, the pointer is replaced by a new array and the shared scalar record
  // stays unchanged. That is why scalars can be kept afterwards.
  Dim_base_type_attributes(&scalars, 1);
  Keep(scalars);
  EXPECT_EQ(scalars->abs_dims.count, 1);
  EXPECT_EQ(scalars->base, Prim(type_scalar));
  type_attributes_type* named = Keep(New_alias_type_attributes(Dim(Prim(type_byte), 1)));
  // The pointer moves from the alias to the array behind it, which Dim has already kept. The array
  // then has 1 + 1 = 2 absolute dimensions, and just the new innermost array still has to be kept.
  Dim_base_type_attributes(&named, 1);
  EXPECT_EQ(named->kind, type_array);
  EXPECT_EQ(named->abs_dims.count, 2);
  Keep(named->element.type);
}

// The way from a type to its declaration runs through the name: the type's id holds the
// declaration attributes as its value, and Set_decl_attributes has tied those to the declaration.
// A type without such a link, or a null type, gives null.
TEST_F(AttributeCompare, TypeDeclarationThroughItsName) {
  decl_type* decl = New_decl(type_decl);
  decl_attributes_type* attributes = New_decl_attributes(type_decl_attributes, nullptr, nullptr);
  Set_decl_attributes(decl, attributes);
  type_attributes_type* point = Keep(New_type_attributes(type_struct, true));
  point->id = New_hashtable_entry("point type", reinterpret_cast<intptr_t>(attributes));
  EXPECT_EQ(Get_type_decl(point), decl);
  EXPECT_EQ(Get_type_decl(Prim(type_integer)), nullptr);
  EXPECT_EQ(Get_type_decl(nullptr), nullptr);
  // The declaration info is reached through the declaration, so it is freed first.
  Free_decl_info(&decl->decl_info, true);
  Free_decl(&decl);
}

TEST_F(AttributeCompare, PrintedDescriptions) {
  type_attributes_type* code = Named(type_code, "ball");
  // A code type prints the kind of its code attributes in place of a type keyword, hence "shape
  // ball" below.
  code->detail.code = Code(shape);
  type_attributes_type* enumeration = Named(type_enum, "color");
  struct Case {
    const type_attributes_type* type;
    const char* text;
  };
  // An alias prints as the type it leads to. An array prints one comma fewer than its dimensions,
  // so three give "[,,]".
  const Case cases[] = {
      {Prim(type_integer), "integer"},
      {Named(type_struct, "point"), "struct point"},
      {Named(type_class, "ball"), "class ball"},
      {enumeration, "enum color"},
      {Keep(New_alias_type_attributes(Prim(type_vector))), "vector"},
      {Dim(Prim(type_scalar), 1), "scalar array[]"},
      {Dim(Prim(type_scalar), 3), "scalar array[,,]"},
      {code, "shape ball"},
      {Keep(New_reference_type_attributes(Prim(type_char))), "char reference"},
      {nullptr, "nil reference"},
  };
  for (const Case& c : cases) EXPECT_EQ(Printed([&] { Write_type_attributes(c.type); }), c.text);
  type_attributes_type* broken = Named(type_struct, "broken");
  // The kind is changed after the record is made, because New_type_attributes returns null for
  // type_error and Named would then write through a null pointer.
  broken->kind = type_error;
  EXPECT_TRUE(Refused([&] { Write_type_attributes(broken); }));
}

// Equality looks at the base and the total number of dimensions, while sameness also asks how they
// are split over levels. For example int[,] and int[][] both total 2 over integer, but the outer
// level has 2 in one and 1 in the other.
TEST_F(AttributeCompare, EqualAndSameTypes) {
  type_attributes_type* integer = Prim(type_integer);
  type_attributes_type* matrix = Dim(integer, 2);
  type_attributes_type* rows = Dim(Dim(integer, 1), 1);
  type_attributes_type* point = Named(type_struct, "point");
  // It has the same name as point on purpose: structs match by record, not by name, and references
  // to them follow the same rule.
  type_attributes_type* other_point = Named(type_struct, "point");
  struct Case {
    type_attributes_type* a;
    type_attributes_type* b;
    bool equal;
    bool same;
    const char* what;
  };
  const Case cases[] = {
      {integer, integer, true, true, "one record"},
      {integer, nullptr, true, true, "a null type"},
      {integer, Keep(New_alias_type_attributes(integer)), true, true, "an alias"},
      {integer, Prim(type_long), false, false, "different primitive kinds"},
      {matrix, rows, true, false, "int[,] and int[][]"},
      {matrix, Dim(integer, 2), true, true, "two int[,]"},
      {matrix, Dim(integer, 1), false, false, "different dimensions"},
      {point, other_point, false, false, "two struct records"},
      {point, point, true, true, "one struct record"},
      {Keep(New_reference_type_attributes(point)), Keep(New_reference_type_attributes(point)), true, true,
       "references to one struct"},
      {Keep(New_reference_type_attributes(point)), Keep(New_reference_type_attributes(other_point)), false, false,
       "references to two structs"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Equal_type_attributes(c.a, c.b), c.equal) << c.what;
    EXPECT_EQ(Same_type_attributes(c.a, c.b), c.same) << c.what;
  }
}

// The two types have different names, so the match rests on their tables of values. Once blue is
// added to one of them, three values face two and the types differ.
TEST_F(AttributeCompare, EnumerationsByTheirValues) {
  type_attributes_type* first = Named(type_enum, "a");
  type_attributes_type* second = Named(type_enum, "b");
  first->detail.values = New_symbol_table();
  second->detail.values = New_symbol_table();
  tables_.push_back(first->detail.values);
  tables_.push_back(second->detail.values);
  // The fixture is new for each test, so tables_ holds exactly the two tables pushed above.
  for (symbol_table_type* table : tables_) {
    Enter_id(table, "red", 0);
    Enter_id(table, "green", 1);
  }
  EXPECT_TRUE(Equal_type_attributes(first, second));
  Enter_id(second->detail.values, "blue", 2);
  EXPECT_FALSE(Same_type_attributes(first, second));
}

// The order of the arguments matters: a derived class is accepted where its base comes first, but
// not the other way round. An interface in first place is accepted by the sameness check alone,
// and derived gets it from its parent, as the list hangs on base.
TEST_F(AttributeCompare, ClassesByAncestryAndInterfaces) {
  type_attributes_type* base = Class("base", nullptr);
  type_attributes_type* derived = Class("derived", base);
  type_attributes_type* drawable = Class("drawable", nullptr);
  type_attributes_list_type implemented = {drawable, nullptr};
  base->element.interfaces = &implemented;

  EXPECT_TRUE(Equal_type_attributes(base, derived));
  EXPECT_FALSE(Equal_type_attributes(derived, base));
  EXPECT_TRUE(Same_type_attributes(base, derived));
  EXPECT_FALSE(Same_type_attributes(derived, base));
  EXPECT_FALSE(Equal_type_attributes(drawable, derived));
  EXPECT_TRUE(Same_type_attributes(drawable, derived));
  // The list is a local variable of this test, so it is taken off base before TearDown frees the
  // class.
  base->element.interfaces = nullptr;
}

TEST_F(AttributeCompare, DeclarationAndExpressionAttributes) {
  type_attributes_type* matrix = Dim(Prim(type_scalar), 2);
  type_attributes_type* rows = Dim(Dim(Prim(type_scalar), 1), 1);
  EXPECT_TRUE(Same_decl_attributes(Decl(matrix), Decl(Dim(Prim(type_scalar), 2))));
  EXPECT_FALSE(Same_decl_attributes(Decl(matrix), Decl(rows)));
  // Null declaration attributes match only null, unlike a null type, which matches a given type.
  EXPECT_FALSE(Same_decl_attributes(Decl(matrix), nullptr));
  EXPECT_TRUE(Same_decl_attributes(nullptr, nullptr));

  expr_attributes_type* a = New_value_expr_attributes(matrix);
  expr_attributes_type* b = New_value_expr_attributes(rows);
  EXPECT_TRUE(Equal_expr_attributes(a, b));
  EXPECT_FALSE(Same_expr_attributes(a, b));
  // An expression without a type counts as the same as one with a type.
  expr_attributes_type* typeless = New_value_expr_attributes(nullptr);
  EXPECT_TRUE(Same_expr_attributes(a, typeless));
  EXPECT_FALSE(Equal_expr_attributes(New_value_expr_attributes(Prim(type_scalar)), a));
}

TEST_F(AttributeCompare, IdListsPairwiseAndJoined) {
  type_attributes_type* integer = Prim(type_integer);
  type_attributes_type* scalar = Prim(type_scalar);
  EXPECT_TRUE(Same_id_lists(Ids({integer, scalar}), Ids({integer, scalar})));
  // The ids are compared pair by pair, so the same types in another order do not match.
  EXPECT_FALSE(Same_id_lists(Ids({integer, scalar}), Ids({scalar, integer})));
  EXPECT_FALSE(Same_id_lists(Ids({integer}), Ids({integer, integer})));
  // A missing list counts as an empty one.
  EXPECT_TRUE(Same_id_lists(nullptr, Ids({})));
  // Each pair of tables is compared as one joined list. Tables list their newest id first, so
  // Ids({scalar, integer}) reads integer, scalar, which is the first table followed by the second
  // on the other side. The reversed entry order below reads scalar, integer and fails.
  EXPECT_TRUE(Same_param_id_lists(Ids({integer}), Ids({scalar}), Ids({scalar, integer}), nullptr));
  EXPECT_FALSE(Same_param_id_lists(Ids({integer}), Ids({scalar}), Ids({integer, scalar}), nullptr));
  EXPECT_FALSE(Same_param_id_lists(Ids({integer}), Ids({scalar}), Ids({scalar}), Ids({integer})));
}

TEST_F(AttributeCompare, CodeAttributesAndSignatures) {
  type_attributes_type* integer = Prim(type_integer);
  code_attributes_type* a = Code(question);
  code_attributes_type* b = Code(question);
  a->id_tables[0] = Ids({integer});
  b->id_tables[0] = Ids({integer});
  a->answer = New_value_expr_attributes(integer);
  b->answer = New_value_expr_attributes(integer);
  EXPECT_TRUE(Equal_code_attributes(a, b));
  // Null code attributes match, in the way a null type does.
  EXPECT_TRUE(Equal_code_attributes(a, nullptr));
  // The kind and id tables still agree, so the answer's type alone makes the difference here.
  b->answer = New_value_expr_attributes(Prim(type_vector));
  EXPECT_FALSE(Equal_code_attributes(a, b));
  EXPECT_FALSE(Equal_code_attributes(a, Code(verb)));

  // Each signature gets name entries of its own, so a match between one and same shows that names
  // are compared by their text and not by their address.
  signature_type one = {1, New_hashtable_entry("x", 0), nullptr};
  signature_type same = {1, New_hashtable_entry("x", 0), nullptr};
  signature_type renamed = {1, New_hashtable_entry("y", 0), nullptr};
  signature_type longer = {1, New_hashtable_entry("x", 0), nullptr};
  longer.names->next = New_hashtable_entry("z", 0);
  signature_type with_id = {1, New_hashtable_entry("x", 0), New_hashtable_entry("id", 0)};
  // The id's value carries its declaration attributes, as in the symbol tables.
  with_id.id->value = reinterpret_cast<intptr_t>(Decl(integer));
  signature_type other_kind = {2, New_hashtable_entry("x", 0), nullptr};
  EXPECT_TRUE(Same_signatures(&one, &same));
  EXPECT_TRUE(Same_signatures(nullptr, nullptr));
  EXPECT_FALSE(Same_signatures(&one, nullptr));
  EXPECT_FALSE(Same_signatures(&one, &renamed));
  EXPECT_FALSE(Same_signatures(&one, &longer));
  EXPECT_FALSE(Same_signatures(&one, &with_id));
  EXPECT_TRUE(Same_signatures(&with_id, &with_id));
  EXPECT_FALSE(Same_signatures(&one, &other_kind));

  code_attributes_type* c = Code(shape);
  code_attributes_type* d = Code(shape);
  // The signatures are local variables. TearDown frees the code record itself and does not follow
  // these pointers.
  c->signatures[1] = &one;
  d->signatures[1] = &same;
  c->id_tables[1] = Ids({integer});
  d->id_tables[1] = Ids({integer});
  EXPECT_TRUE(Same_code_attributes(c, d));
  // This slot is filled on one side only, which is enough for a mismatch. It is cleared again
  // below so that the next check depends on the extra id table alone.
  d->signatures[2] = &with_id;
  EXPECT_FALSE(Same_code_attributes(c, d));
  d->signatures[2] = nullptr;
  d->id_tables[3] = Ids({integer});
  EXPECT_FALSE(Same_code_attributes(c, d));
}

}  // namespace
