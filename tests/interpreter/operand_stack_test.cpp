// The operand stack: typed pushes and pops, composite values, addresses and marking.
#include "interpreter/operand_stack.h"

#include <complex>

#include "runtime_test_support.h"

namespace {

using runtimetest::Ending;
using runtimetest::Expect_applet_error;
using runtimetest::Expect_bad_case;
using runtimetest::Expect_internal_error;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

using OperandStackTest = RuntimeTest;

// Height counts operands and leaves out the bottom marker, so a stack whose top equals its base
// has height 0, and popping there is an internal error rather than a read of the marker.
TEST_F(OperandStackTest, AnEmptyStackHasOnlyItsBottomMarker) {
  EXPECT_EQ(operand_stack_size, 1024);
  EXPECT_EQ(operand_stack_top_ptr, operand_stack_base_ptr);
  EXPECT_EQ(operand_stack_base_ptr->kind, error_kind);
  EXPECT_EQ(Operand_stack_height(), 0);
  EXPECT_TRUE(Equal_addrs(addr_cache, Stack_index_to_addr(0)));
  Touch_operand_stacks();  // skips the marker
  Expect_internal_error([] { Pop_integer_operand(); }, "Operand stack underflow.");
}

TEST_F(OperandStackTest, EachPushWritesItsKindAndEachPopReadsTheValue) {
  // These pointers are only compared, never followed. Both need more than 32 bits, so a push or
  // pop that kept only the low half would fail the comparisons below.
  type_type* type = reinterpret_cast<type_type*>(uintptr_t(0x7f0000001000ULL));
  code_type* code = reinterpret_cast<code_type*>(uintptr_t(0x7f0000002000ULL));
  Push_boolean_operand(true);
  // The same bits, 0xFF, come back as -1 from the char pop but as 255 from the byte pop, because
  // char is signed here.
  Push_char_operand(char(0xFF));
  Push_byte_operand(0xFF);
  // -70000 is below the 16-bit minimum of -32768, so getting it back shows that a short operand is
  // not narrowed on the stack.
  Push_short_operand(-70000);
  Push_integer_operand(-5);
  Push_long_operand(INT32_MIN);
  Push_scalar_operand(2.5f);
  Push_double_operand(-0.125);
  Push_stack_index_operand(9);
  Push_heap_index_operand(10);
  Push_handle_operand(11);
  Push_memref_operand(12);
  Push_type_operand(type);
  Push_code_operand(code);
  EXPECT_EQ(Operand_stack_height(), 14);
  // A peek must leave its operand in place: the pop after it has to give the same value, and the
  // pops run in exact reverse of the pushes.
  EXPECT_EQ(Peek_code_operand(), code);
  EXPECT_EQ(Pop_code_operand(), code);
  EXPECT_EQ(Pop_type_operand(), type);
  EXPECT_EQ(Pop_memref_operand(), 12);
  EXPECT_EQ(Pop_handle_operand(), 11);
  EXPECT_EQ(Pop_heap_index_operand(), 10);
  EXPECT_EQ(Peek_stack_index_operand(), 9);
  EXPECT_EQ(Pop_stack_index_operand(), 9);
  EXPECT_EQ(Pop_double_operand(), -0.125);
  EXPECT_EQ(Pop_scalar_operand(), 2.5f);
  EXPECT_EQ(Pop_long_operand(), INT32_MIN);
  EXPECT_EQ(Pop_integer_operand(), -5);
  EXPECT_EQ(Pop_short_operand(), -70000);
  EXPECT_EQ(Peek_byte_operand(), 255);
  EXPECT_EQ(Pop_byte_operand(), 255);
  EXPECT_EQ(Pop_char_operand(), -1);
  EXPECT_TRUE(Pop_boolean_operand());
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(OperandStackTest, PopsReadAnyKindButPointersOnlyFromTheirOwnKind) {
  Push_integer_operand(0x41);
  EXPECT_EQ(Pop_char_operand(), 'A');  // pops never check the kind
  // The value is not zero, so the null result comes from the kind check and not from the bits. The
  // mismatch gives null instead of stopping the run.
  Push_integer_operand(0x1000);
  EXPECT_EQ(Pop_code_operand(), nullptr);
  Push_handle_operand(0x1000);
  EXPECT_EQ(Peek_type_operand(), nullptr);
}

TEST_F(OperandStackTest, CompositeValuesPopInReverseOrder) {
  Push_vector_operand({1, 2, 3});
  EXPECT_EQ(Pop_scalar_operand(), 3);
  EXPECT_EQ(Pop_scalar_operand(), 2);
  EXPECT_EQ(Pop_scalar_operand(), 1);
  Push_complex_operand({1.5f, -2.0f});
  EXPECT_EQ(Peek_scalar_operand(), -2.0f);  // the imaginary part on top
  EXPECT_EQ(Pop_complex_operand(), std::complex<float>(1.5f, -2.0f));
  Push_color_operand({0.25f, 0.5f, 0.75f});
  color_type c = Pop_color_operand();
  EXPECT_EQ(c, (color_type{0.25f, 0.5f, 0.75f}));
  Push_vector_operand({4, 5, 6});
  EXPECT_EQ(Pop_vector_operand(), (vector_type{4, 5, 6}));
}

TEST_F(OperandStackTest, AddressesTakeOneOrTwoOperandsAndAreCached) {
  // For each address, operands is the stack height after its push, and cached tells whether that
  // push leaves the address in addr_cache; the heap address is the exception.
  struct Case {
    addr_type a;
    long operands;
    bool cached;
  } cases[] = {
      {Stack_index_to_addr(7), 1, true},
      {Heap_index_to_addr(8), 1, false},
      {Handle_addr_to_addr(3, 4), 2, true},
      {Memref_addr_to_addr(5, 6), 2, true},
  };
  for (const Case& c : cases) {
    // No case uses index -1, so a match after the push can't be left over from the pass before.
    addr_cache = Stack_index_to_addr(-1);
    Push_addr_operand(c.a);
    EXPECT_EQ(Operand_stack_height(), c.operands);
    EXPECT_EQ(Equal_addrs(addr_cache, c.a), c.cached) << c.a.kind;
    addr_type popped = Pop_addr_operand();
    EXPECT_TRUE(Equal_addrs(popped, c.a)) << c.a.kind;
    EXPECT_EQ(Operand_stack_height(), 0);
  }
  Push_addr_operand(Handle_addr_to_addr(3, 4));
  EXPECT_EQ(Pop_handle_operand(), 3);  // the handle on top, the element below
  EXPECT_EQ(Pop_heap_index_operand(), 4);
}

TEST_F(OperandStackTest, AddressesOfUnknownKindsAreRefused) {
  addr_type unknown{addr_kind_type(7), 1, 0};
  runtimetest::Outcome outcome = Outcome_of([&] { Push_addr_operand(unknown); });
  EXPECT_EQ(outcome.ending, Ending::other_error);
  EXPECT_EQ(outcome.message, "Internal Error: unknown addr kind: 7\n");
  // The refusal comes before anything is written, so no half-pushed address stays behind.
  EXPECT_EQ(Operand_stack_height(), 0);
  // An integer on top is no form of address, so this pop fails, unlike the plain value pops, which
  // accept any kind.
  Push_integer_operand(1);
  Expect_bad_case([] { Pop_addr_operand(); });
}

// Of the 1024 entries the bottom marker takes one, which leaves 1023 for operands. The loop pushes
// 0 to 1022, so finding 1022 still on top shows that the refused push changed nothing.
TEST_F(OperandStackTest, At1023OperandsTheNextPushStopsTheRun) {
  for (int i = 0; i < 1023; i++) Push_integer_operand(i);
  Expect_applet_error([] { Push_integer_operand(0); }, "Operand stack overflow.");
  EXPECT_EQ(Operand_stack_height(), 1023);
  EXPECT_EQ(Peek_integer_operand(), 1022);
}

TEST_F(OperandStackTest, MarkingVisitsHandleAndMemrefOperandsUpToTheTop) {
  int32_t array = New_handle(1);
  int32_t object = New_memref(1);
  // This handle is pushed and popped again before marking, so its entry lies just above the top,
  // where the scan must not reach.
  int32_t popped = New_handle(1);
  Push_handle_operand(array);
  Push_memref_operand(object);
  Push_handle_operand(popped);
  Pop_handle_operand();
  // Marks are cleared after the allocations and just before the scan, so a mark seen below can
  // only come from Touch_operand_stacks.
  Untouch_handles();
  memrefs[object].touched = false;
  Touch_operand_stacks();
  EXPECT_TRUE(handles[array].touched);
  EXPECT_TRUE(memrefs[object].touched);
  EXPECT_FALSE(handles[popped].touched);
}

}  // namespace
