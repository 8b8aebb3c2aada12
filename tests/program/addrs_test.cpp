// Addresses: constructors, conversions with their error texts, offsets and equality.
#include "program/addrs.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

#include "model_test_support.h"

namespace {

using modeltest::Error_text;
using modeltest::Refused;

// Builds an address of each kind and takes it apart with the matching conversion. Neighbouring
// kinds get different numbers, so an index read from the wrong place shows up as a wrong value.
TEST(Addrs, ConstructorsAndMatchingConversions) {
  EXPECT_EQ(Addr_to_stack_index(Stack_index_to_addr(10)), 10);
  EXPECT_EQ(Addr_to_heap_index(Heap_index_to_addr(11)), 11);
  EXPECT_EQ(Addr_to_handle(Handle_to_addr(12)), 12);
  EXPECT_EQ(Addr_to_memref(Memref_to_addr(13)), 13);
  // Starts at a value neither call should give, so reading 5 and then 6 proves that each
  // conversion wrote the offset through the pointer.
  int32_t offset = -1;
  EXPECT_EQ(Addr_to_handle_addr(Handle_addr_to_addr(12, 5), &offset), 12);
  EXPECT_EQ(offset, 5);
  EXPECT_EQ(Addr_to_memref_addr(Memref_addr_to_addr(13, 6), &offset), 13);
  EXPECT_EQ(offset, 6);
  EXPECT_EQ(Handle_to_addr(12).offset, 0);
  EXPECT_EQ(Memref_to_addr(13).kind, memref_addr);
}

TEST(Addrs, AConversionOfTheWrongKindIsAnInternalErrorWithItsText) {
  // Needs no starting value: the last two cases only pass its address, and the test never reads
  // it.
  int32_t offset;
  struct Case {
    const char* text;
    std::function<void()> convert;
  } cases[] = {
      {"Cannot convert addr to stack index.", [] { Addr_to_stack_index(Heap_index_to_addr(1)); }},
      {"Cannot convert addr to heap index.", [] { Addr_to_heap_index(Stack_index_to_addr(1)); }},
      {"Cannot convert addr to handle.", [] { Addr_to_handle(Memref_to_addr(1)); }},
      {"Cannot convert addr to memref.", [] { Addr_to_memref(Handle_to_addr(1)); }},
      {"Cannot convert addr to handle heap addr.", [&] { Addr_to_handle_addr(Memref_to_addr(1), &offset); }},
      {"Cannot convert addr to memref heap addr.", [&] { Addr_to_memref_addr(Stack_index_to_addr(1), &offset); }},
  };
  for (const Case& c : cases) {
    std::string text = Error_text(c.convert);
    EXPECT_NE(text.find("application internal error"), std::string::npos) << text;
    // The search accepts a partial match, so the full stop in the table's texts matters: "addr to
    // handle" without it would also be found in the "handle heap addr" message.
    EXPECT_NE(text.find(c.text), std::string::npos) << text;
  }
}

// Handle and memref addresses keep their index and move the offset (2 + 3 = 5), while stack and
// heap addresses move the index itself (10 + 3 = 13).
TEST(Addrs, OffsetsMoveTheIndexOrTheOffsetByKind) {
  addr_type moved = Get_offset_addr(Memref_addr_to_addr(7, 2), 3);
  EXPECT_EQ(moved.kind, memref_addr);
  EXPECT_EQ(moved.index, 7);
  EXPECT_EQ(moved.offset, 5);
  moved = Get_offset_addr(Stack_index_to_addr(10), 3);
  EXPECT_EQ(moved.index, 13);
  EXPECT_EQ(Get_offset_addr(Heap_index_to_addr(4), -4).index, 0);
  EXPECT_EQ(Get_offset_addr(Handle_addr_to_addr(1, 2), 1).offset, 3);
  EXPECT_EQ(Get_offset_addr(Handle_addr_to_addr(1, INT32_MAX), 1).offset, INT32_MIN);  // wraps, no overflow
  EXPECT_TRUE(Refused([] { Get_offset_addr(addr_type{addr_kind_type(4), 0, 0}, 1); }));
}

TEST(Addrs, EqualAddressesHaveTheSameKindAndNumbers) {
  EXPECT_TRUE(Equal_addrs(Stack_index_to_addr(3), Stack_index_to_addr(3)));
  EXPECT_FALSE(Equal_addrs(Stack_index_to_addr(3), Heap_index_to_addr(3)));
  EXPECT_FALSE(Equal_addrs(Handle_addr_to_addr(3, 1), Memref_addr_to_addr(3, 1)));
  EXPECT_TRUE(Equal_addrs(Memref_addr_to_addr(3, 1), Memref_addr_to_addr(3, 1)));
  EXPECT_FALSE(Equal_addrs(Memref_addr_to_addr(3, 1), Memref_addr_to_addr(3, 2)));
  // Built field by field, because Stack_index_to_addr takes no offset to set.
  addr_type stack_a{stack_addr, 3, 1};
  addr_type stack_b{stack_addr, 3, 2};
  EXPECT_TRUE(Equal_addrs(stack_a, stack_b));  // stack addresses have no offset
  // Both operands are identical, so a plain comparison of the fields would answer true; the
  // refusal has to come from the kind.
  EXPECT_TRUE(Refused([] { Equal_addrs(addr_type{addr_kind_type(7), 0, 0}, addr_type{addr_kind_type(7), 0, 0}); }));
}

TEST(Addrs, InitClearsWhatTheKindUses) {
  addr_type addr{memref_addr, 4, 5};
  Init_addr(&addr, handle_addr);
  EXPECT_EQ(addr.kind, handle_addr);
  EXPECT_EQ(addr.index, 0);
  EXPECT_EQ(addr.offset, 0);
  // Filled again because the first Init_addr zeroed both numbers.
  addr = addr_type{memref_addr, 4, 5};
  Init_addr(&addr, stack_addr);
  EXPECT_EQ(addr.kind, stack_addr);
  EXPECT_EQ(addr.index, 0);
  // The old 5 stays, since a stack address does not use its offset.
  EXPECT_EQ(addr.offset, 5);
  EXPECT_TRUE(Refused([&] { Init_addr(&addr, addr_kind_type(4)); }));
}

}  // namespace
