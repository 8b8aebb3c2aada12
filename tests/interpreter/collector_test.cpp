// The garbage collector: roots on both stacks, reachability through arrays and fields, destruction order,
// and the handles that destroyed objects held.
#include <string>

#include "interpreter/data_stack.h"
#include "interpreter/handles.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "runtime_test_support.h"
#include "tree_builder.h"

namespace {

using runtimetest::Ending;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

// Builds objects directly in memref slots and uses what their destructors print as the record of
// what a collection destroyed, and in which order.
class CollectorTest : public RuntimeTest {
 protected:
  // An object of a class: its type in field 1, `fields` more fields, each a nil object, and last its own
  // number as a tag.
  int32_t New_object(type_type* type, long fields = 1) {
    // With the default of one field the size is 3: type in 1, link in 2, tag in 3.
    int32_t m = New_memref(2 + fields);
    Set_memref_type(m, 1, type);
    for (long i = 2; i <= 1 + fields; i++) Set_memref_data(m, i, Memref_to_data(0));
    Set_memref_integer(m, 2 + fields, m);
    return m;
  }

  // A class type whose destructor writes the tag of an object with one field, or without a destructor.
  type_type* Class(const char* name, bool with_destructor) {
    // The link and tag fields match slots 2 and 3 of an object made with one field. The destructor
    // prints slot 3, so objects made with more fields need a class without a destructor.
    builder_.Begin_class(name);
    builder_.Field(struct_decl, "link");
    decl_type* tag = builder_.Field(integer_decl, "tag");
    if (with_destructor) {
      decl_type* end = builder_.Begin_code(destructor, "end");
      builder_.Body({builder_.Write_string("destroyed "), builder_.Write(integer_write, builder_.Id(tag)),
                     builder_.Write_line()});
      builder_.End_code();
      type_type* type = builder_.End_class();
      type->destructor = end->code;
      return type;
    }
    return builder_.End_class();
  }

  // What one collection printed: each destructor writes its object's tag.
  std::string Collect() {
    // Running inside Outcome_of captures the destructors' output, and an error raised during the
    // collection fails the test.
    runtimetest::Outcome outcome = Outcome_of([] { Collect_garbage(); });
    EXPECT_EQ(outcome.ending, Ending::returned);
    return outcome.output;
  }

  // Size 0 marks a destroyed slot; the objects and structs made here have a size of at least 2.
  bool Alive(int32_t m) { return memrefs[m].size != 0; }

  TreeBuilder builder_;
};

// The links run a to b to c and back to a with no root, while kept links to itself and is rooted
// in global 1. The expected trace takes slot numbers to rise in the order of allocation.
TEST_F(CollectorTest, AnUnreachableCycleIsDestroyedOnceEachInSlotOrder) {
  type_type* node = Class("node", true);
  Push_stack(1);
  int32_t a = New_object(node), b = New_object(node), c = New_object(node), kept = New_object(node);
  Set_memref_memref(a, 2, b);
  Set_memref_memref(b, 2, c);
  Set_memref_memref(c, 2, a);
  Set_memref_memref(kept, 2, kept);
  Set_global_memref(1, kept);
  std::string trace = Collect();
  EXPECT_EQ(trace, "destroyed " + std::to_string(a) + "\n" + "destroyed " + std::to_string(b) + "\n" +
                       "destroyed " + std::to_string(c) + "\n");
  EXPECT_FALSE(Alive(a) || Alive(b) || Alive(c));
  EXPECT_TRUE(Alive(kept));
  EXPECT_EQ(Collect(), "");  // nothing left to destroy, nothing destroyed twice
}

TEST_F(CollectorTest, ObjectsWithoutDestructorsAndPlainStructsGoQuietly) {
  type_type* plain = Class("plain", false);
  int32_t object = New_object(plain);
  int32_t record = New_memref(2);  // a struct: no type in field 1
  // The 5 sits where an object keeps its type, so a collector that took it for a type would look
  // for a destructor in the wrong place.
  Set_memref_integer(record, 1, 5);
  EXPECT_EQ(Collect(), "");
  EXPECT_FALSE(Alive(object));
  EXPECT_FALSE(Alive(record));
}

TEST_F(CollectorTest, LocalsOfPoppedFramesStopProtectingTheirObjects) {
  type_type* node = Class("node", true);
  // The frame comes before the slot, so the slot is local 1 of this frame and goes away with it.
  Push_stack_frame(Get_static_link());
  Push_stack(1);
  int32_t m = New_object(node);
  Set_local_memref(1, m);
  EXPECT_EQ(Collect(), "");
  EXPECT_TRUE(Alive(m));
  Pop_stack_frame();
  EXPECT_EQ(Collect(), "destroyed " + std::to_string(m) + "\n");
  EXPECT_FALSE(Alive(m));
}

// Three paths are tried: global to array to object, operand stack to object, and from that
// object's field to nested.
TEST_F(CollectorTest, ArraysAndOperandsKeepWhatTheyReach) {
  type_type* plain = Class("plain", false);
  Push_stack(1);
  int32_t array = New_handle(2);
  int32_t in_array = New_object(plain);
  Set_handle_memref(array, 2, in_array);
  Set_global_handle(1, array);
  int32_t on_operand_stack = New_object(plain);
  Push_memref_operand(on_operand_stack);
  int32_t nested = New_object(plain);
  Set_memref_memref(on_operand_stack, 2, nested);
  Collect_garbage();
  EXPECT_TRUE(Alive(in_array) && Alive(on_operand_stack) && Alive(nested));
  // Overwriting the global cuts the path to the array without releasing its handle, so the count
  // of 1 below still stands.
  Set_global_error(1);
  Pop_memref_operand();
  Collect_garbage();
  EXPECT_FALSE(Alive(in_array) || Alive(on_operand_stack) || Alive(nested));
  EXPECT_EQ(Handle_ref_count(array), 1);  // handles are never swept
}

// Destruction takes one reference from each array: only_here drops from 1 to 0 and is freed,
// shared from 2 to 1 and stays. The nil handle in slot 4 has to be passed over.
TEST_F(CollectorTest, ADestroyedObjectReleasesTheArraysItsFieldsHold) {
  type_type* plain = Class("plain", false);
  int32_t only_here = New_handle(1);
  int32_t shared = New_handle(1);
  Clone_handle(shared);
  int32_t m = New_object(plain, 3);
  Set_memref_handle(m, 2, only_here);
  Set_memref_handle(m, 3, shared);
  Set_memref_handle(m, 4, 0);
  Collect_garbage();
  EXPECT_FALSE(Alive(m));
  EXPECT_EQ(handles[only_here].size, 0);
  EXPECT_EQ(Handle_ref_count(shared), 1);
}

TEST_F(CollectorTest, MarkingFollowsAVeryLongChainWithoutRecursion) {
  type_type* plain = Class("plain", false);
  Push_stack(1);
  const int kLength = 200000;
  int32_t previous = 0;
  for (int i = 0; i < kLength; i++) {
    int32_t m = New_object(plain);
    // The link is set before the global moves on to m. Until then the global still roots the older
    // chain, so a collection started by New_memref loses none of it.
    Set_memref_memref(m, 2, previous);
    Set_global_memref(1, m);  // the newest object roots the whole chain
    previous = m;
  }
  Collect_garbage();
  int alive = 0;
  for (int32_t m = 1; m < MaxMemrefs; m++) alive += Alive(m) ? 1 : 0;
  // An exact count over the whole table shows both that no link was lost and that nothing else
  // stayed alive.
  EXPECT_EQ(alive, kLength);
}

TEST_F(CollectorTest, MarkingAFreedHandleOrAForgedMemrefIsAnInternalError) {
  Push_stack(1);
  int32_t h = New_handle(1);
  Set_global_handle(1, h);
  int32_t copy = h;
  // Freeing through a copy leaves the old number in the global, so marking meets a handle that is
  // already free.
  Free_handle(&copy);
  runtimetest::Expect_internal_error([] { Collect_garbage(); }, "Tried to use a free handle");
  // This also replaces the stale handle, so the second collection can fail only on the memref.
  Set_global_memref(1, 1 << 20);
  runtimetest::Expect_internal_error([] { Collect_garbage(); }, "Tried to use an invalid memref");
}

}  // namespace
