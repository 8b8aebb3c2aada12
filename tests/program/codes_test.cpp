// Codes: creation with their declaration, recycling, shallow copies and the code queries over attributes.
#include "program/codes.h"

#include <gtest/gtest.h>

#include "model_test_support.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/type_attributes.h"

namespace {

using modeltest::ModelTest;
using modeltest::Refused;

using Codes = ModelTest;

// New_code sets both links itself: the test passes decl in and then finds the code through decl
// and decl through the code. The count is read on both sides of the refused call, so a refusal
// that still left a node counted would show up as 2.
TEST_F(Codes, ANewCodeAndItsDeclarationPointAtEachOther) {
  decl_type* decl = New_decl(code_decl);
  code_type* code = New_code(shape, decl);
  EXPECT_EQ(decl->code, code);
  EXPECT_EQ(code->decl, decl);
  EXPECT_EQ(code->kind, shape);
  EXPECT_EQ(Code_count(), 1);
  // The kind value 8 is what gets refused here. The null declaration is accepted, as the tests
  // below create codes without one.
  EXPECT_TRUE(Refused([] { New_code(code_kind_type(8), nullptr); }));
  EXPECT_EQ(Code_count(), 1);
  Free_code(&code);
  Free_decl(&decl);
  EXPECT_EQ(Code_count(), 0);
}

// Free_code hands the node back for reuse, and the next New_code takes that same node. Fields of
// different sorts are set first (numbers, a flag, pointers), so a reset that misses one of them
// leaves a value to be seen.
TEST_F(Codes, ARecycledCodeKeepsNothingOfItsFormerUse) {
  code_type* code = New_code(picture, nullptr);
  code->implementation = 3;
  code->frame_size = 9;
  code->method_index = 4;
  code->receiver_by_reference = true;
  // Both pointers just need to be non-null, so the node's own address is cast. They point at no
  // statement or code data, so Free_code must not follow them.
  code->body_stmts = reinterpret_cast<stmt_type*>(code);
  code->code_data = reinterpret_cast<code_data_type*>(code);
  // Free_code is given the address of the pointer, so the node's address is saved for the
  // comparison after the next New_code.
  code_type* used = code;
  Free_code(&code);
  code = New_code(verb, nullptr);
  // An assertion rather than an expectation: on another node the checks below would say nothing
  // about recycling.
  ASSERT_EQ(code, used);
  EXPECT_EQ(code->implementation, 0);
  EXPECT_EQ(code->frame_size, 0);
  EXPECT_EQ(code->method_index, 0);
  EXPECT_FALSE(code->receiver_by_reference);
  EXPECT_EQ(code->body_stmts, nullptr);
  EXPECT_EQ(code->code_data, nullptr);
  Free_code(&code);
}

// Copy_code duplicates the node's fields but not the lists they point to, so source and copy name
// the same params. The list therefore still has one owner, the test, which frees it last.
TEST_F(Codes, ACopySharesTheListsOfItsSource) {
  decl_type* params = New_decl(integer_decl);
  code_type* code = New_code(question, nullptr);
  code->param_decls = params;
  code->frame_size = 3;
  code_type* copy = Copy_code(code);
  EXPECT_NE(copy, code);
  EXPECT_EQ(copy->param_decls, params);
  EXPECT_EQ(copy->frame_size, 3);
  EXPECT_EQ(copy->next, nullptr);
  Free_code(&copy);
  EXPECT_EQ(code->param_decls, params);  // freeing the copy frees only the node
  // The copy was a node of its own in the count, and freeing it leaves the source as the one code
  // alive.
  EXPECT_EQ(Code_count(), 1);
  Free_code(&code);
  Free_decl(&params);
}

// Declaration attributes of a code type of a kind, owned by a declaration whose code has an implementation.
class CodeAttributes : public Codes {
 protected:
  // Links a declaration, its code and its attributes as the queries expect to find them. TearDown
  // follows decl_ without a check, so a test of this fixture has to call Make first, and once,
  // since a second call would overwrite the pointers to be freed.
  void Make(code_kind_type kind, int32_t implementation) {
    decl_ = New_decl(code_decl);
    code_ = New_code(kind, decl_);
    // This number separates the two sorts of code in the tests below: with 0 the code is found as
    // a method, with 2 as a prototype.
    code_->implementation = implementation;
    code_attributes_ = code_attributes_type{};
    code_attributes_.kind = kind;
    type_ = New_type_attributes(type_code, false);
    // The type attributes point into the fixture object, so code_attributes_ has to stay in place
    // until type_ is freed.
    type_->detail.code = &code_attributes_;
    attributes_ = New_decl_attributes(data_decl_attributes, type_, nullptr);
    Set_decl_attributes(decl_, attributes_);
  }
  void TearDown() override {
    // The attribute info is reached through decl_, so it goes first and the declaration last.
    Free_decl_info(&decl_->decl_info, true);
    Free_type_attributes(&type_);
    Free_code(&code_);
    Free_decl(&decl_);
  }
  decl_type* decl_ = nullptr;
  code_type* code_ = nullptr;
  code_attributes_type code_attributes_;
  type_attributes_type* type_ = nullptr;
  decl_attributes_type* attributes_ = nullptr;
};

// Implementation 0 makes a method. The kind set is a second condition: shape is in the procedural
// set and not in the functional one. Null attributes answer false in all three queries instead of
// being refused.
TEST_F(CodeAttributes, AMethodIsACodeOfTheKindThatIsNotAPrototype) {
  Make(shape, 0);
  EXPECT_TRUE(Found_code_attributes(attributes_, procedural_code_kinds));
  EXPECT_FALSE(Found_code_attributes(attributes_, functional_code_kinds));
  EXPECT_TRUE(Found_method_attributes(attributes_, procedural_code_kinds));
  EXPECT_FALSE(Found_proto_attributes(attributes_, procedural_code_kinds));
  EXPECT_FALSE(Found_code_attributes(nullptr, procedural_code_kinds));
  EXPECT_FALSE(Found_method_attributes(nullptr, procedural_code_kinds));
  EXPECT_FALSE(Found_proto_attributes(nullptr, procedural_code_kinds));
}

// Implementation 2 turns the method answer to false and the prototype answer to true, while the
// plain code query looks at the kind alone and still finds it.
TEST_F(CodeAttributes, APrototypeIsFoundOnlyAsAPrototype) {
  Make(question, 2);
  EXPECT_TRUE(Found_code_attributes(attributes_, functional_code_kinds));
  EXPECT_FALSE(Found_method_attributes(attributes_, functional_code_kinds));
  EXPECT_TRUE(Found_proto_attributes(attributes_, functional_code_kinds));
  // Being a prototype is not enough: question is outside this set, so the answer is false.
  EXPECT_FALSE(Found_proto_attributes(attributes_, special_code_kinds));
}

}  // namespace
