// Data records: each constructor's kind and value, and the comparison of records.
#include <cmath>
#include <cstdint>
#include <limits>

#include "interpreter/data.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Expect_bad_case;
using runtimetest::Expect_internal_error;

// The two pointers are made-up addresses that are compared but never followed. They need more than
// 32 bits, so a record that kept only a word of them would fail.
TEST(DataRecordTest, EveryConstructorMakesItsOwnKindAndIsSixteenBytes) {
  type_type* type = reinterpret_cast<type_type*>(uintptr_t(0x123456789abcULL));
  code_type* code = reinterpret_cast<code_type*>(uintptr_t(0xfedcba987654ULL));
  struct Case {
    data_type data;
    data_kind_type kind;
  } cases[] = {
      {Get_error_data(), error_kind},          {Boolean_to_data(true), boolean_kind},
      {Char_to_data('x'), char_kind},          {Byte_to_data(200), byte_kind},
      {Short_to_data(-3), short_kind},         {Integer_to_data(7), integer_kind},
      {Long_to_data(-9), long_kind},           {Scalar_to_data(1.5f), scalar_kind},
      {Double_to_data(2.5), double_kind},      {Stack_index_to_data(4), stack_index_kind},
      {Heap_index_to_data(5), heap_index_kind}, {Handle_to_data(6), handle_kind},
      {Memref_to_data(8), memref_kind},        {Type_to_data(type), type_kind},
      {Code_to_data(code), code_kind},
  };
  for (const Case& c : cases) EXPECT_EQ(c.data.kind, c.kind);
  EXPECT_EQ(sizeof(data_type), 16u);
  EXPECT_EQ(Type_to_data(type).value.type, type);
  EXPECT_EQ(Code_to_data(code).value.code, code);
  // The byte 0xFF must arrive unchanged; read as a signed byte it is -1, whether or not the
  // platform's char is signed.
  EXPECT_EQ(int8_t(Char_to_data(char(0xFF)).value.low_byte), -1);
  // 70000 cut to 16 bits would be 4464, so this shows that nothing is cut off when the record is
  // made.
  EXPECT_EQ(Short_to_data(70000).value.word, 70000);  // a short record keeps 32 bits
  EXPECT_EQ(Long_to_data(INT32_MIN).value.word, INT32_MIN);
}

// Records of different kinds are unequal even when their values agree. Within one kind, scalars
// and doubles follow floating-point rules rather than their bits: a nan differs from itself, and
// 0.0 equals -0.0 although the sign bit differs.
TEST(DataRecordTest, EqualityComparesByKindAndValue) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  // Two pointers that agree in their low 32 bits must not compare equal.
  type_type* low = reinterpret_cast<type_type*>(uintptr_t(0x0000000100001000ULL));
  // Shares the low half 0x00001000 with the pointer above and differs only in the high half, so a
  // comparison of words alone would wrongly find them equal. The code pointers below are paired in
  // the same way.
  type_type* high = reinterpret_cast<type_type*>(uintptr_t(0x0000000200001000ULL));
  code_type* code_low = reinterpret_cast<code_type*>(uintptr_t(0x0000000100002000ULL));
  code_type* code_high = reinterpret_cast<code_type*>(uintptr_t(0x0000000300002000ULL));
  // Paired with the scalar 1.5f in the table, this record has the same 32 bits, so only the kind
  // can tell the two apart.
  data_type integer_bits = Integer_to_data(0x3fc00000);  // the bits of 1.5f
  struct Case {
    data_type a, b;
    bool equal;
  } cases[] = {
      {Boolean_to_data(true), Boolean_to_data(true), true},
      {Boolean_to_data(true), Boolean_to_data(false), false},
      {Char_to_data('a'), Char_to_data('a'), true},
      {Byte_to_data(1), Char_to_data(1), false},
      {Integer_to_data(5), Long_to_data(5), false},
      {Long_to_data(-1), Long_to_data(-1), true},
      {Scalar_to_data(1.5f), integer_bits, false},
      {Scalar_to_data(nan), Scalar_to_data(nan), false},
      {Scalar_to_data(0.0f), Scalar_to_data(-0.0f), true},
      {Double_to_data(std::nan("")), Double_to_data(std::nan("")), false},
      {Double_to_data(0.1), Double_to_data(0.1), true},
      {Handle_to_data(3), Handle_to_data(3), true},
      {Memref_to_data(3), Handle_to_data(3), false},
      {Stack_index_to_data(2), Heap_index_to_data(2), false},
      {Type_to_data(low), Type_to_data(low), true},
      {Type_to_data(low), Type_to_data(high), false},
      {Code_to_data(code_low), Code_to_data(code_high), false},
      {Code_to_data(nullptr), Code_to_data(nullptr), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Equal_data(c.a, c.b), c.equal) << "kinds " << c.a.kind << " and " << c.b.kind;
  }
}

// An uninitialised record ends the run on either side. The check has to come before the kinds are
// compared, since a mismatch of kinds would otherwise simply give false.
TEST(DataRecordTest, ComparingUninitialisedOrUnknownRecordsEndsTheRun) {
  Expect_internal_error([] { Equal_data(Get_error_data(), Integer_to_data(1)); },
                        "Cannot compare uninitialized data.");
  Expect_internal_error([] { Equal_data(Integer_to_data(1), Get_error_data()); },
                        "Cannot compare uninitialized data.");
  data_type unknown = Integer_to_data(1);
  unknown.kind = data_kind_type(15);
  // The same record is passed twice so that the kinds match; with different kinds the answer could
  // be false without the unknown kind ever being looked at.
  Expect_bad_case([&] { Equal_data(unknown, unknown); });
}

}  // namespace
