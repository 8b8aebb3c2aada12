// Types and classes: dispatch tables, virtual methods, class membership, interface offsets and method names.
#include "program/types.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/hashtable.h"
#include "foundation/memory.h"
#include "model_test_support.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"

namespace {

using modeltest::Error_text;
using modeltest::ModelTest;
using modeltest::Refused;

// A fixture whose types, codes and declarations are freed at the end.
class Types : public ModelTest {
 protected:
  // Objects in the three vectors belong to the fixture, so a test must not free one that it leaves
  // there. References and dispatch tables are reached through fields of the type and therefore go
  // before it.
  void TearDown() override {
    for (code_type* code : codes_) Free_code(&code);
    for (type_type* type : types_) {
      Free_type_refs(&type->interfaces);
      Free_dispatch_table(&type->dispatch_table);
      Free_type(&type);
    }
    for (decl_type* decl : decls_) {
      Free_decl_info(&decl->decl_info, true);
      Free_decl(&decl);
    }
  }

  // Each class gets an empty table of its own, even with a parent. Methods are inherited only once
  // a test calls Copy_dispatch_table.
  type_type* Class(type_type* parent = nullptr, class_kind_type kind = normal_class) {
    type_type* type = New_type(class_type, nullptr);
    type->class_kind = kind;
    type->parent = parent;
    type->dispatch_table = New_dispatch_table();
    types_.push_back(type);
    return type;
  }

  // Appends at the end, so interfaces are searched in the order a test adds them. Walking a
  // pointer to the link makes the empty list an ordinary case.
  void Implements(type_type* type, type_type* interface, int32_t offset) {
    type_reference_type** tail = &type->interfaces;
    while (*tail) tail = &(*tail)->next;
    *tail = New_type_ref(interface);
    (*tail)->method_offset = offset;
  }

  // Index 0 lies outside the table and stands for a method not placed yet; Add_virtual_method and
  // Override_virtual_method assign the real one.
  code_type* Code(int32_t method_index = 0) {
    code_type* code = New_code(verb, nullptr);
    code->method_index = method_index;
    codes_.push_back(code);
    return code;
  }

  // The name is reached through the id of the attributes, so a declaration made by New_decl alone
  // has none. The hashtable entry carries the address of the attributes as its value.
  decl_type* Named_decl(decl_kind_type kind, const char* name) {
    decl_type* decl = New_decl(kind);
    decl_attributes_type* attributes = New_decl_attributes(data_decl_attributes, nullptr, nullptr);
    attributes->id = New_hashtable_entry(name, reinterpret_cast<intptr_t>(attributes));
    Set_decl_attributes(decl, attributes);
    decls_.push_back(decl);
    return decl;
  }

  std::vector<type_type*> types_;
  std::vector<code_type*> codes_;
  std::vector<decl_type*> decls_;
};

TEST_F(Types, NewTypesPointAtTheirDeclarationAndInitClearsEveryField) {
  decl_type* decl = New_decl(type_decl);
  type_type* type = New_type(class_type, decl);
  EXPECT_EQ(decl->type, type);
  EXPECT_EQ(type->decl, decl);
  // The fields get values other than zero first, or the checks after Init_type would pass without
  // any clearing. The destructor code belongs to the fixture, so dropping the pointer leaks
  // nothing.
  type->parent = type;
  type->destructor = Code();
  type->data_size = 4;
  type->copyable = true;
  Init_type(type, struct_type);
  EXPECT_EQ(type->kind, struct_type);
  EXPECT_EQ(type->decl, nullptr);
  EXPECT_EQ(type->parent, nullptr);
  EXPECT_EQ(type->destructor, nullptr);
  EXPECT_EQ(type->data_size, 0);
  EXPECT_FALSE(type->copyable);
  EXPECT_TRUE(Refused([type] { Init_type(type, type_decl_kind_type(4)); }));
  EXPECT_TRUE(Refused([] { New_type(type_decl_kind_type(-1), nullptr); }));
  Free_type(&type);
  Free_decl(&decl);
  // Holds only if the refused New_type left no type behind. This test keeps its type out of
  // types_, so it has to free it itself.
  EXPECT_EQ(Type_count(), 0);
}

TEST_F(Types, ARecycledDispatchTableStartsEmpty) {
  dispatch_table_type* table = New_dispatch_table();
  table->count = 256;
  // Dirties both ends of the table as well as the count, so leftovers from the first use would
  // show.
  table->slots[0] = table->slots[255] = Code();
  dispatch_table_type* used = table;
  Free_dispatch_table(&table);
  EXPECT_EQ(table, nullptr);
  table = New_dispatch_table();
  // The check for reuse matters: with a different block, the empty slots below would prove nothing
  // about recycling.
  EXPECT_EQ(table, used);
  EXPECT_EQ(table->count, 0);
  for (int32_t index = 1; index <= kDispatchTableSize; ++index) EXPECT_EQ(Get_virtual_method(table, index), nullptr);
  Free_dispatch_table(&table);
}

TEST_F(Types, ACopiedTableHasTheCountAndEverySlotOfItsSource) {
  type_type* parent = Class();
  code_type* first = Code(1);
  code_type* last = Code(256);
  Set_virtual_method(parent, first);
  Set_virtual_method(parent, last);
  // The count is set by hand, so the copy is tested with a full table whatever Set_virtual_method
  // does to the count.
  parent->dispatch_table->count = 256;
  type_type* child = Class(parent);
  Copy_dispatch_table(child->dispatch_table, parent->dispatch_table);
  EXPECT_EQ(child->dispatch_table->count, 256);
  EXPECT_EQ(Get_virtual_method(child->dispatch_table, 1), first);
  EXPECT_EQ(Get_virtual_method(child->dispatch_table, 256), last);
  code_type* override = Code(1);
  Set_virtual_method(child, override);  // the child's own entry goes over the inherited one
  EXPECT_EQ(Get_virtual_method(child->dispatch_table, 1), override);
  EXPECT_EQ(Get_virtual_method(parent->dispatch_table, 1), first);
}

// A table that holds only its first slots, as the tree reader makes them: the slots above read as empty, a
// store there is refused, and a full copy of it has them empty.
TEST_F(Types, ATableHoldingFewSlotsReadsTheOthersAsEmpty) {
  // Allocates room for two slots only. A lookup of index 3 must be settled by capacity, as there
  // is no memory behind it.
  auto* small = static_cast<dispatch_table_type*>(OVCalloc(1, Dispatch_table_bytes(2)));
  small->capacity = 2;
  small->count = 2;
  code_type* second = Code(2);
  // Indices start at 1 and slots at 0, so method 2 sits in slots[1].
  small->slots[1] = second;
  type_type* type = New_type(class_type, nullptr);
  types_.push_back(type);
  type->dispatch_table = small;
  EXPECT_EQ(Get_virtual_method(small, 2), second);
  EXPECT_EQ(Get_virtual_method(small, 3), nullptr);
  EXPECT_NE(Error_text([&] { Set_virtual_method(type, Code(3)); }), "");
  // With count 2 the added method would get index 3, one above the capacity.
  EXPECT_NE(Error_text([&] { Add_virtual_method(type, Code()); }), "");
  type->dispatch_table = nullptr;  // not a table of the free list
  type_type* copy = Class();
  // Fills a slot that the small table lacks. A copy that moved just the two existing slots would
  // leave this method behind at index 200.
  Set_virtual_method(copy, Code(200));
  Copy_dispatch_table(copy->dispatch_table, small);
  EXPECT_EQ(copy->dispatch_table->count, 2);
  for (int32_t index = 1; index <= kDispatchTableSize; ++index)
    EXPECT_EQ(Get_virtual_method(copy->dispatch_table, index), index == 2 ? second : nullptr) << index;
  // TearDown no longer sees this table, so the test releases it with the counterpart of OVCalloc.
  OVFree(small);
}

TEST_F(Types, MethodIndicesOutsideTheTableAreRefused) {
  EXPECT_FALSE(Valid_method_index(0));
  EXPECT_TRUE(Valid_method_index(1));
  EXPECT_TRUE(Valid_method_index(256));
  EXPECT_FALSE(Valid_method_index(257));
  type_type* type = Class();
  EXPECT_EQ(Get_virtual_method(type->dispatch_table, 0), nullptr);
  EXPECT_EQ(Get_virtual_method(type->dispatch_table, 257), nullptr);
  EXPECT_EQ(Get_virtual_method(nullptr, 1), nullptr);
  for (int32_t index : {0, -1, 257}) {
    code_type* code = Code(index);
    std::string text = Error_text([&] { Set_virtual_method(type, code); });
    EXPECT_NE(text.find("application error"), std::string::npos) << index;
  }
  // A full count makes the next index 257. The refusal must also leave the count as it was, which
  // the last line checks.
  type->dispatch_table->count = 256;
  EXPECT_NE(Error_text([&] { Add_virtual_method(type, Code()); }), "");
  EXPECT_EQ(type->dispatch_table->count, 256);
}

TEST_F(Types, AddedMethodsFollowTheTablesOwn) {
  type_type* type = Class();
  code_type* own[3] = {Code(), Code(), Code()};
  for (code_type* code : own) Add_virtual_method(type, code);
  // The new index is the count before the call plus one, so three additions to an empty table give
  // 1, 2 and 3.
  EXPECT_EQ(own[0]->method_index, 1);
  EXPECT_EQ(own[2]->method_index, 3);
  type_type* other = Class();
  code_type* a = Code();
  code_type* b = Code();
  Add_virtual_method(other, a);
  Add_virtual_method(other, b);
  // The codes themselves are renumbered: a had index 1 and b had 2 in the other table, and after
  // the three methods here they become 4 and 5.
  Add_virtual_methods(type, other);
  EXPECT_EQ(type->dispatch_table->count, 5);
  EXPECT_EQ(a->method_index, 4);
  EXPECT_EQ(b->method_index, 5);
  EXPECT_EQ(Get_virtual_method(type->dispatch_table, 4), a);
  EXPECT_EQ(Get_virtual_method(type->dispatch_table, 5), b);
}

TEST_F(Types, AnOverrideTakesTheSlotOfTheMethodItReplaces) {
  type_type* parent = Class();
  code_type* old_code = Code();
  Add_virtual_method(parent, old_code);
  Add_virtual_method(parent, Code());
  type_type* child = Class(parent);
  Copy_dispatch_table(child->dispatch_table, parent->dispatch_table);
  code_type* new_code = Code();
  // The slot comes from the replaced method, index 1, so the count copied from the parent stays at
  // 2 instead of growing to 3.
  Override_virtual_method(old_code, new_code, child);
  EXPECT_EQ(new_code->method_index, 1);
  EXPECT_EQ(Get_virtual_method(child->dispatch_table, 1), new_code);
  EXPECT_EQ(child->dispatch_table->count, 2);
}

// base implements i (which lists k); derived (of base) implements j.
struct Hierarchy {
  type_type *base, *derived, *i, *j, *k, *stranger;
};

class ClassHierarchy : public Types {
 protected:
  // The offsets 7, 10 and 20 are chosen so that a result tells which path was taken: 17 can only
  // be 10 + 7.
  void SetUp() override {
    Types::SetUp();
    h.k = Class(nullptr, interface_class);
    h.i = Class(nullptr, interface_class);
    h.j = Class(nullptr, interface_class);
    Implements(h.i, h.k, 7);
    h.base = Class();
    Implements(h.base, h.i, 10);
    h.derived = Class(h.base);
    Implements(h.derived, h.j, 20);
    h.stranger = Class();
  }
  Hierarchy h;
};

TEST_F(ClassHierarchy, MembershipFollowsParentsAndDirectInterfaces) {
  EXPECT_TRUE(Member_class(h.derived, h.derived));
  EXPECT_TRUE(Member_class(h.derived, h.base));
  EXPECT_FALSE(Member_class(h.base, h.derived));
  EXPECT_FALSE(Member_class(h.derived, h.stranger));
  EXPECT_TRUE(Member_class(h.derived, h.j));
  EXPECT_TRUE(Member_class(h.derived, h.i));   // through the parent
  EXPECT_FALSE(Member_class(h.derived, h.k));  // implemented only by an interface of the base
  EXPECT_FALSE(Member_class(nullptr, h.base));
}

TEST_F(ClassHierarchy, InterfaceOffsetsAddUpAlongTheSearch) {
  bool found = false;
  // Zero is a valid offset, here for the class itself, so callers must look at found to tell
  // success from failure.
  EXPECT_EQ(Find_method_offset(h.derived, h.derived, &found), 0);
  EXPECT_TRUE(found);
  EXPECT_EQ(Find_method_offset(h.derived, h.j, &found), 20);
  EXPECT_TRUE(found);
  EXPECT_EQ(Find_method_offset(h.derived, h.i, &found), 10);  // found through the parent
  EXPECT_TRUE(found);
  EXPECT_EQ(Find_method_offset(h.derived, h.k, &found), 17);  // the base's offset of i plus i's offset of k
  EXPECT_TRUE(found);
  Find_method_offset(h.derived, h.stranger, &found);
  EXPECT_FALSE(found);
}

TEST_F(Types, AnInterfaceSharedByManyPathsIsSearchedOnce) {
  // Each interface lists the one below it twice: 2^64 paths lead to the first, none to the stranger.
  type_type* below = Class(nullptr, interface_class);
  type_type* first = below;
  for (int level = 0; level < 64; ++level) {
    type_type* above = Class(nullptr, interface_class);
    Implements(above, below, 1);
    Implements(above, below, 2);
    below = above;
  }
  type_type* object = Class();
  Implements(object, below, 100);
  // Starts as true, so the false expected below has to come from the call.
  bool found = true;
  EXPECT_EQ(Find_method_offset(object, Class(nullptr, interface_class), &found), 0);
  EXPECT_FALSE(found);
  // 100 for the object's own interface plus 64 levels of 1 gives 164. The reference with offset 2
  // was added second at each level and so is not the one used.
  EXPECT_EQ(Find_method_offset(object, first, &found), 164);  // the first path: offset 1 at every level
  EXPECT_TRUE(found);
}

TEST_F(ClassHierarchy, ARootClassIsNeitherStaticNorDerived) {
  EXPECT_TRUE(Root_class(h.base));
  EXPECT_FALSE(Root_class(h.derived));
  // The stranger has no parent, so being static is all that can disqualify it.
  h.stranger->is_static = true;
  EXPECT_FALSE(Root_class(h.stranger));
}

TEST_F(Types, MethodNamesNameTheirClass) {
  decl_type* draw_it = Named_decl(code_decl, "draw_it");
  code_type* code = New_code(verb, draw_it);
  codes_.push_back(code);
  std::string name;
  Get_method_name(&name, code);
  EXPECT_EQ(name, "draw_it");
  type_type* ball = New_type(class_type, Named_decl(type_decl, "ball"));
  code->type = ball;
  Get_method_name(&name, code);
  EXPECT_EQ(name, "ball's draw_it");
  code_type* unnamed = Code();
  Get_method_name(&name, unnamed);
  EXPECT_EQ(name, "?");
  // The declaration stays in decls_ for TearDown, so the link to it is cut before the type is
  // freed here.
  ball->decl = nullptr;
  Free_type(&ball);
}

TEST_F(Types, CopiersBelongToStructsAndClasses) {
  type_type* type = New_type(struct_type, nullptr);
  // Just a recognisable address for comparison; there is no statement behind it, so it must not be
  // read as one.
  stmt_type* copier = reinterpret_cast<stmt_type*>(type);
  type->copier = copier;
  EXPECT_EQ(Get_type_copier(type), copier);
  type->kind = class_type;
  EXPECT_EQ(Get_type_copier(type), copier);
  // The copier is still set, so the refusal can only come from the kind.
  type->kind = alias_type;
  EXPECT_TRUE(Refused([type] { Get_type_copier(type); }));
  type->constructor = Code();
  type->destructor = Code();
  EXPECT_EQ(Get_type_constructor(type), type->constructor);
  EXPECT_EQ(Get_type_destructor(type), type->destructor);
  EXPECT_EQ(Get_abstract_type_destructor(type), type->destructor);
  Free_type(&type);
}

}  // namespace
