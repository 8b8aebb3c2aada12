// Access through addresses and the loads and stores built on it, with the references addresses hold.
#include "interpreter/addresses.h"

#include <complex>
#include <functional>
#include <string>

#include "interpreter/data_stack.h"
#include "interpreter/handles.h"
#include "interpreter/loads_stores.h"
#include "interpreter/memrefs.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Ending;
using runtimetest::Expect_applet_error;
using runtimetest::Expect_bad_case;
using runtimetest::Expect_internal_error;
using runtimetest::Outcome_of;
using runtimetest::RuntimeTest;

// Globals 1 .. 8, an array of 8 entries held by global 8, and an object of 8 fields.
class AddressesTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Push_stack(8);
    // New_handle hands over a count of 1, and storing the number in global 8 adds nothing. So
    // array_ below is a borrowed number, and the tests start from a reference count of 1: one
    // owned element address raises it to 2, and releasing that address brings it back to 1.
    array_ = New_handle(8);
    Set_global_handle(8, array_);
    // No global holds the object, so the reference from New_memref is what keeps it alive for the
    // tests.
    object_ = New_memref(8);
  }

  // The address of element i of the array, owning a reference of its own as a popped address does.
  addr_type Element(int32_t i) { return Handle_addr_to_addr(Clone_handle(array_), i); }

  // These are numbers of table entries, where 0 means nil. They stay usable only while the counts
  // behind them do, so a test that pushes an element address onto the operand stack must clone
  // first.
  int32_t array_ = 0;
  int32_t object_ = 0;
};

// The addresses here borrow array_ and object_ without a clone. Raw reads and writes leave the
// address with the caller, so one built on the spot needs no release, unlike an address popped by
// a load or store operand.
TEST_F(AddressesTest, RawAccessGoesWhereEachKindOfAddressPoints) {
  Set_addr_data(Stack_index_to_addr(3), Integer_to_data(30));
  EXPECT_EQ(Get_global_integer(3), 30);
  Set_addr_data(Handle_addr_to_addr(array_, 2), Integer_to_data(20));
  EXPECT_EQ(Get_handle_integer(array_, 2), 20);
  Set_addr_data(Memref_addr_to_addr(object_, 4), Integer_to_data(40));
  EXPECT_EQ(Get_memref_integer(object_, 4), 40);
  EXPECT_EQ(Get_addr_data(Stack_index_to_addr(3)).value.word, 30);
  EXPECT_EQ(Get_addr_data(Handle_addr_to_addr(array_, 2)).value.word, 20);
  EXPECT_EQ(Get_addr_data(Memref_addr_to_addr(object_, 4)).value.word, 40);
}

// An address is nil when its index is 0, whatever its offset: the pair 0, 1 still fails as a nil
// array. Reads speak of dereferencing and writes of assigning, and the kind of address picks
// between variable, array and struct or object.
TEST_F(AddressesTest, NilAndHeapIndexAddressesNameNoData) {
  data_type value = Integer_to_data(1);
  Expect_applet_error([] { Get_addr_data(Stack_index_to_addr(0)); }, "Cannot dereference a nil variable.");
  Expect_applet_error([] { Get_addr_data(Handle_addr_to_addr(0, 1)); }, "Cannot dereference a nil array.");
  Expect_applet_error([] { Get_addr_data(Memref_addr_to_addr(0, 1)); },
                      "Cannot dereference a nil struct or object.");
  // A heap index is a kind of address that leads to no data by itself. Reading through it has an
  // internal error with its own message, while writing through it, further down, falls into the
  // bad case of the switch.
  Expect_internal_error([] { Get_addr_data(Heap_index_to_addr(1)); }, "Cannot get data from heap index.");
  Expect_applet_error([&] { Set_addr_data(Stack_index_to_addr(0), value); }, "Cannot assign a nil variable.");
  Expect_applet_error([&] { Set_addr_data(Handle_addr_to_addr(0, 1), value); }, "Cannot assign a nil array.");
  Expect_applet_error([&] { Set_addr_data(Memref_addr_to_addr(0, 1), value); },
                      "Cannot assign a nil struct or object.");
  Expect_bad_case([&] { Set_addr_data(Heap_index_to_addr(1), value); });
  // The cast builds a kind that neither the read nor the release handles, so both must end in
  // their bad case and not treat the index as belonging to some other kind.
  addr_type unknown{addr_kind_type(6), 1, 1};
  Expect_bad_case([&] { Get_addr_data(unknown); });
  Expect_bad_case([&] { Free_addr(&unknown); });
  // Free_addr also refuses a heap index, so code that releases addresses of mixed kinds must not
  // pass it one.
  addr_type heap = Heap_index_to_addr(1);
  Expect_bad_case([&] { Free_addr(&heap); });
}

// The flag in each row chooses the expected ending: a missing plain value is an applet error,
// while a missing handle, index, memref or other reference is an internal error. Complex, vector
// and color report a scalar because their parts are stored as scalars, and a string reports a
// handle because its text is reached through one.
TEST_F(AddressesTest, ReadersThroughAnyAddressReportTheMessagesOfStackEntries) {
  struct Case {
    const char* message;
    bool applet_error;
    std::function<void(addr_type)> read;
  } cases[] = {
      {"Cannot access uninitialized boolean.", true, [](addr_type a) { Get_addr_boolean(a); }},
      {"Cannot access uninitialized char.", true, [](addr_type a) { Get_addr_char(a); }},
      {"Cannot access uninitialized byte.", true, [](addr_type a) { Get_addr_byte(a); }},
      {"Cannot access uninitialized short.", true, [](addr_type a) { Get_addr_short(a); }},
      {"Cannot access uninitialized integer.", true, [](addr_type a) { Get_addr_integer(a); }},
      {"Cannot access uninitialized long.", true, [](addr_type a) { Get_addr_long(a); }},
      {"Cannot access uninitialized scalar.", true, [](addr_type a) { Get_addr_scalar(a); }},
      {"Cannot access uninitialized double.", true, [](addr_type a) { Get_addr_double(a); }},
      {"Cannot access uninitialized scalar.", true, [](addr_type a) { Get_addr_complex(a); }},
      {"Cannot access uninitialized scalar.", true, [](addr_type a) { Get_addr_vector(a); }},
      {"Cannot access uninitialized scalar.", true, [](addr_type a) { Get_addr_color(a); }},
      {"Cannot access uninitialized handle.", false, [](addr_type a) { Get_addr_handle(a); }},
      {"Cannot access uninitialized handle.", false, [](addr_type a) { std::string s; Get_addr_string(&s, a); }},
      {"Cannot access uninitialized heap index.", false, [](addr_type a) { Get_addr_heap_index(a); }},
      {"Cannot access uninitialized stack index.", false, [](addr_type a) { Get_addr_stack_index(a); }},
      {"Cannot access uninitialized memref.", false, [](addr_type a) { Get_addr_memref(a); }},
      {"Cannot access uninitialized reference.", false, [](addr_type a) { Get_addr_code(a); }},
      {"Cannot access uninitialized reference.", false, [](addr_type a) { Get_addr_type(a); }},
      {"Cannot access uninitialized reference.", false, [](addr_type a) { Get_addr_addr(a); }},
  };
  // Entry 1 of each place has not been written: the fixture sets only global 8 and fills neither
  // the array nor the object. A reader added to the table needs an unset entry too, or it would
  // return a value and not fail.
  addr_type places[] = {Stack_index_to_addr(1), Handle_addr_to_addr(array_, 1), Memref_addr_to_addr(object_, 1)};
  for (addr_type place : places) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      runtimetest::Outcome outcome = Outcome_of([&] { c.read(place); });
      EXPECT_EQ(outcome.ending, c.applet_error ? Ending::applet_error : Ending::internal_error);
      EXPECT_EQ(outcome.message, c.message);
    }
  }
}

// A store takes the value from the top of the stack and then the address below it, so the address
// is pushed first. A load takes an address and leaves the value in its place. The height checks
// catch a pair that leaves an operand behind or takes one too many.
TEST_F(AddressesTest, EveryStoreIsReadBackByItsLoad) {
  // The pointer is made from a plain number and is only stored and compared here; it must not be
  // followed.
  code_type* code = reinterpret_cast<code_type*>(uintptr_t(0x7f00aaaa0000ULL));
  struct Case {
    const char* type;
    std::function<void()> push_value, store, load;
    std::function<bool()> pop_and_check;
  } cases[] = {
      {"boolean", [] { Push_boolean_operand(true); }, Store_boolean_operand, Load_boolean_operand,
       [] { return Pop_boolean_operand(); }},
      {"char", [] { Push_char_operand('q'); }, Store_char_operand, Load_char_operand,
       [] { return Pop_char_operand() == 'q'; }},
      {"byte", [] { Push_byte_operand(250); }, Store_byte_operand, Load_byte_operand,
       [] { return Pop_byte_operand() == 250; }},
      {"short", [] { Push_short_operand(-300); }, Store_short_operand, Load_short_operand,
       [] { return Pop_short_operand() == -300; }},
      {"integer", [] { Push_integer_operand(77); }, Store_integer_operand, Load_integer_operand,
       [] { return Pop_integer_operand() == 77; }},
      {"long", [] { Push_long_operand(-77); }, Store_long_operand, Load_long_operand,
       [] { return Pop_long_operand() == -77; }},
      {"scalar", [] { Push_scalar_operand(0.5f); }, Store_scalar_operand, Load_scalar_operand,
       [] { return Pop_scalar_operand() == 0.5f; }},
      {"double", [] { Push_double_operand(1e100); }, Store_double_operand, Load_double_operand,
       [] { return Pop_double_operand() == 1e100; }},
      {"complex", [] { Push_complex_operand({1, 2}); }, Store_complex_operand, Load_complex_operand,
       [] { return Pop_complex_operand() == std::complex<float>(1, 2); }},
      {"vector", [] { Push_vector_operand({1, 2, 3}); }, Store_vector_operand, Load_vector_operand,
       [] { return Pop_vector_operand() == vector_type{1, 2, 3}; }},
      {"memref", [this] { Push_memref_operand(object_); }, Store_memref_operand, Load_memref_operand,
       [this] { return Pop_memref_operand() == object_; }},
      {"code", [&] { Push_code_operand(code); }, Store_code_operand, Load_code_operand,
       [&] { return Pop_code_operand() == code; }},
      {"proto", [&] { Push_code_operand(code), Push_stack_index_operand(5); }, Store_proto_operand,
       Load_proto_operand, [&] { return Pop_stack_index_operand() == 5 && Pop_code_operand() == code; }},
      {"addr", [] { Push_addr_operand(Stack_index_to_addr(6)); }, Store_addr_operand, Load_addr_operand,
       [] { return Equal_addrs(Pop_addr_operand(), Stack_index_to_addr(6)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The first round targets global 2 and the second array entry 3. The widest value, a vector,
    // then covers globals 2 to 4 or entries 3 to 5, which stays inside the 8 of each and clear of
    // global 8, the holder of the array.
    for (int where = 0; where < 2; where++) {
      addr_type target = where == 0 ? Stack_index_to_addr(2) : Element(3);
      // Storing a memref or an address replaces a reference, so the entry must already hold a
      // record of that kind. The cases before leave other kinds in the same entry, and a nil
      // record gives the store something harmless to release.
      if (std::string(c.type) == "memref") Set_addr_memref(target, 0);
      if (std::string(c.type) == "addr") Set_addr_addr(target, Stack_index_to_addr(0));
      // The store releases the address it pops. An element address is therefore pushed as a clone,
      // so that target keeps its own reference for the load that follows; a stack address holds no
      // reference and can be pushed as it is.
      Push_addr_operand(where == 0 ? target : Clone_addr(target));
      c.push_value();
      c.store();
      EXPECT_EQ(Operand_stack_height(), 0);
      Push_addr_operand(where == 0 ? target : Clone_addr(target));
      c.load();
      EXPECT_TRUE(c.pop_and_check());
      EXPECT_EQ(Operand_stack_height(), 0);
      // This gives back the reference Element took for the round. Without it the final count would
      // grow by one for each case in the table.
      Free_addr(&target);
    }
  }
  EXPECT_EQ(Handle_ref_count(array_), 1);  // every popped element address was released
}

TEST_F(AddressesTest, LoadingAndStoringArraysKeepsTheCountsRight) {
  int32_t first = New_handle(1);
  Set_global_handle(1, first);
  // Global 2 needs a handle record, even a nil one, before the store below, because the store
  // looks up the old handle in order to release it.
  Set_global_handle(2, 0);
  Push_addr_operand(Stack_index_to_addr(2));
  // The target address stays underneath while the load works on the top entry: the stack goes from
  // address 2, address 1 to address 2, first. That is exactly the address and value order the
  // store expects.
  Push_addr_operand(Stack_index_to_addr(1));
  Load_handle_operand();
  EXPECT_EQ(Handle_ref_count(first), 2);  // the load added one
  Store_handle_operand();
  EXPECT_EQ(Get_global_handle(2), first);
  EXPECT_EQ(Handle_ref_count(first), 2);  // the store moved it into global 2
  // A new array over global 2 releases the old one there.
  int32_t second = New_handle(1);
  Push_addr_operand(Stack_index_to_addr(2));
  // The count of 1 that New_handle gave moves through the operand stack into global 2, so second
  // ends at 1, while first drops from 2 to 1 and is left with global 1 alone.
  Push_handle_operand(second);
  Store_handle_operand();
  EXPECT_EQ(Handle_ref_count(first), 1);
  EXPECT_EQ(Handle_ref_count(second), 1);
  // Nil over the only reference frees the array.
  Push_addr_operand(Stack_index_to_addr(2));
  Push_handle_operand(0);
  Store_handle_operand();
  // A freed handle is recognised in the table by its size of 0. The test looks there directly
  // because the number itself no longer names a live array.
  EXPECT_EQ(handles[second].size, 0);
  // Even a nil value cannot go into an entry without a handle record: the old handle is read
  // before the new one is written.
  Expect_internal_error(
      [] {
        Push_addr_operand(Stack_index_to_addr(3));  // holds no handle record
        Push_handle_operand(0);
        Store_handle_operand();
      },
      "Cannot access uninitialized handle.");
  Expect_applet_error(
      [] {
        Push_addr_operand(Handle_addr_to_addr(0, 1));
        Load_integer_operand();
      },
      "Cannot dereference a nil array.");
}

TEST_F(AddressesTest, AddressesHoldOneReferenceOfTheirHandle) {
  addr_type a = Clone_addr(Handle_addr_to_addr(array_, 1));
  EXPECT_EQ(Handle_ref_count(array_), 2);
  Free_addr(&a);
  EXPECT_EQ(Handle_ref_count(array_), 1);
  EXPECT_EQ(a.index, array_);  // Free_handle leaves the number
  addr_type s = Stack_index_to_addr(4);
  Free_addr(&s);
  EXPECT_EQ(s.index, 4);
  addr_type m = Clone_addr(Memref_addr_to_addr(object_, 2));
  Free_addr(&m);
  // Releasing a memref address sets its index to 0, whereas the handle address above keeps its
  // number. Code must not take a nonzero index as a sign that an address still owns something.
  EXPECT_EQ(m.index, 0);
  EXPECT_EQ(Get_memref_size(object_), 8);  // the object lives on
  // Releasing a nil element address is allowed and has nothing to give back.
  addr_type nil = Handle_addr_to_addr(0, 1);
  Free_addr(&nil);
  // Nothing here has allocated memref 50, so cloning an address into it must fail before a count
  // is raised on a free entry.
  Expect_internal_error([] { Clone_addr(Memref_addr_to_addr(50, 1)); }, "Tried to clone a free memref");
}

TEST_F(AddressesTest, StoringAnAddressReleasesTheOneStoredBeforeButBindingDoesNot) {
  // A nil address is put in first because Store_addr_operand releases the address already in the
  // entry and so must find one there.
  Set_global_addr(1, Stack_index_to_addr(0));
  Push_addr_operand(Stack_index_to_addr(1));
  Push_addr_operand(Element(2));
  Store_addr_operand();
  EXPECT_EQ(Handle_ref_count(array_), 2);  // the stored address keeps the value's reference
  Push_addr_operand(Stack_index_to_addr(1));
  // Element(5) raises the count from 2 to 3, and the store then releases the old address of
  // element 2, which brings it back to 2. A result of 3 would mean the old address leaked.
  Push_addr_operand(Element(5));
  Store_addr_operand();
  EXPECT_EQ(Handle_ref_count(array_), 2);  // the old address's reference went
  EXPECT_TRUE(Equal_addrs(Get_global_addr(1), Handle_addr_to_addr(array_, 5)));
  Push_addr_operand(Stack_index_to_addr(1));
  // A stack address carries no handle reference, so replacing the element address with it only
  // takes one away: 2 becomes 1.
  Push_addr_operand(Stack_index_to_addr(3));
  Store_addr_operand();
  EXPECT_EQ(Handle_ref_count(array_), 1);
  // Binding a borrowed element address, as a for-each loop does, leaves every count alone.
  addr_type element = Element(1);
  // Set_addr_addr is the plain write, with no release of the old address. Binding twice shows
  // this: if the second call released what the first wrote, the count would fall to 1 here, and
  // Free_addr below would then free the array under global 8.
  Set_addr_addr(Stack_index_to_addr(1), element);
  Set_addr_addr(Stack_index_to_addr(1), element);
  EXPECT_EQ(Handle_ref_count(array_), 2);
  Free_addr(&element);
  EXPECT_EQ(Handle_ref_count(array_), 1);
}

// The store must look at the old address in the target before it writes, yet a nil target has to
// be reported as a failed assignment and not as a failed dereference.
TEST_F(AddressesTest, StoringAnAddressThroughANilTargetReportsTheAssignment) {
  struct Case {
    addr_type target;
    const char* message;
  } cases[] = {
      {Stack_index_to_addr(0), "Cannot assign a nil variable."},
      {Handle_addr_to_addr(0, 1), "Cannot assign a nil array."},
      {Memref_addr_to_addr(0, 1), "Cannot assign a nil struct or object."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Expect_applet_error(
        [&] {
          Push_addr_operand(c.target);
          Push_addr_operand(Stack_index_to_addr(3));
          Store_addr_operand();
        },
        c.message);
  }
  // Replacing through a heap index ends in the bad case, as the raw write does, and not in the
  // message that the raw read gives.
  Expect_bad_case([] { Replace_addr_addr(Heap_index_to_addr(2), Stack_index_to_addr(3)); });
}

TEST_F(AddressesTest, LoadingAnAddressCopiesItWithItsOwnReference) {
  // The clone passes into field 1, so the count is 2 before the load: one for global 8 and one for
  // the field.
  Set_memref_addr(object_, 1, Handle_addr_to_addr(Clone_handle(array_), 4));
  Push_addr_operand(Memref_addr_to_addr(object_, 1));
  Load_addr_operand();
  // The load adds the third reference for the copy on the stack. It must be a separate one, since
  // the popped copy is released below while the field keeps its address.
  EXPECT_EQ(Handle_ref_count(array_), 3);
  // addr_cache holds the top of the operand stack, so the loaded address can be checked there
  // without popping it.
  EXPECT_TRUE(Equal_addrs(addr_cache, Handle_addr_to_addr(array_, 4)));
  addr_type loaded = Pop_addr_operand();
  Free_addr(&loaded);
  EXPECT_EQ(Handle_ref_count(array_), 2);
}

// A procedure value takes two entries: the code in global 4 and the static link 9 in global 5. It
// is pushed code first, so pops come in the opposite order, link and then code.
TEST_F(AddressesTest, ProcedureValuesAreACodeWithItsStaticLinkAfterIt) {
  code_type* code = reinterpret_cast<code_type*>(uintptr_t(0x7f00bbbb0000ULL));
  Push_addr_operand(Stack_index_to_addr(4));
  Push_code_operand(code);
  Push_stack_index_operand(9);
  Store_proto_operand();
  EXPECT_EQ(Get_global_code(4), code);
  EXPECT_EQ(Get_global_stack_index(5), 9);
  Push_addr_operand(Stack_index_to_addr(4));
  Load_proto_operand();
  EXPECT_EQ(Operand_stack_height(), 2);
  EXPECT_TRUE(Equal_addrs(addr_cache, Stack_index_to_addr(9)));  // the static link was pushed last
  EXPECT_EQ(Pop_stack_index_operand(), 9);
  EXPECT_EQ(Pop_code_operand(), code);
}

TEST_F(AddressesTest, StringsAndCompositesGoThroughAnAddress) {
  // The string array is laid out by hand. Entry 1 says that the elements start at entry 4, entries
  // 2 and 3 hold the bounds 1 and 3, and entries 4 to 6 are left for the three characters, which
  // makes the size 6.
  int32_t text = New_handle(6);
  Set_handle_heap_index(text, 1, 4);
  Set_handle_heap_index(text, 2, 1);
  Set_handle_heap_index(text, 3, 3);
  Set_global_handle(6, text);
  Set_addr_string(Stack_index_to_addr(6), "abc");
  std::string read;
  Get_addr_string(&read, Stack_index_to_addr(6));
  EXPECT_EQ(read, "abc");
  Set_addr_color(Memref_addr_to_addr(object_, 6), {0.1f, 0.2f, 0.3f});
  // A color fills three entries from its address on, so one written at field 6 has its last part
  // in field 8, the last field of the object.
  EXPECT_EQ(Get_memref_scalar(object_, 8), 0.3f);
  EXPECT_EQ(Get_addr_color(Memref_addr_to_addr(object_, 6)), (color_type{0.1f, 0.2f, 0.3f}));
  Set_addr_error(Memref_addr_to_addr(object_, 6));
  EXPECT_EQ(Get_memref_data(object_, 6).kind, error_kind);
}

}  // namespace
