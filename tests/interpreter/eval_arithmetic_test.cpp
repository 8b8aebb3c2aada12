// Expression evaluation of literals, operators and conversions: exact results, wrapping, division rules,
// exponents, comparisons and the kinds no evaluator takes.
#include <climits>
#include <cmath>
#include <functional>
#include <limits>

#include "exec_test_support.h"

namespace {

using exectest::ExecTest;
using runtimetest::Expect_applet_error;
using runtimetest::Expect_bad_case;

// Builds small expression trees with b, evaluates each through the helper named for its result
// type, and compares the result with a value worked out by hand. Tables of cases drive shared
// loops, and several loops reach a kind by adding an offset to another, so they rely on the order
// of the expr_kind_type enumerators. Evaluations that must stop run inside lambdas, given to
// Expect_applet_error for errors of the interpreted program or to Expect_bad_case for a kind that
// the evaluator does not take.
class EvalArithmeticTest : public ExecTest {
 protected:
  // The six comparisons of a family, from its equal kind, for left < right, left = right and left > right.
  void Expect_ordered(expr_kind_type equal_kind, const std::function<expr_type*(int)>& make, int low, int high) {
    // Rows follow the enumerators from equal_kind on: equal, not equal, less, greater, less or
    // equal, greater or equal. Columns follow pairs. A family whose kinds stand in another order
    // would be checked against the wrong rows.
    const bool expected[6][3] = {
        {false, true, false}, {true, false, true}, {true, false, false},
        {false, false, true}, {true, true, false}, {false, true, true},
    };
    // The middle pair takes high twice; low has to be strictly below high, or the outer columns
    // would describe equal operands.
    const int pairs[3][2] = {{low, high}, {high, high}, {high, low}};
    for (int c = 0; c < 6; c++) {
      for (int p = 0; p < 3; p++) {
        expr_type* e = b.Binary(expr_kind_type(equal_kind + c), make(pairs[p][0]), make(pairs[p][1]));
        EXPECT_EQ(Boolean(e), expected[c][p]) << "kind " << equal_kind + c << " pair " << p;
      }
    }
  }
};

// One binary integer operation and its expected result.
struct Integer_case {
  expr_kind_type kind;
  int32_t left;
  int32_t right;
  int32_t expected;
};

TEST_F(EvalArithmeticTest, IntegerAndLongArithmeticWrapsAt32BitsAndTruncatesTowardZero) {
  // 46341 * 46341 is 2147488281, and less 2^32 that is -2147479015. 7 / -2 cuts -3.5 to -3, which
  // leaves 7 - 6 = 1, so a remainder takes the sign of the left operand. INT_MIN / -1 and its
  // remainder are undefined in plain C++ arithmetic; here they have to give INT_MIN and 0.
  const Integer_case cases[] = {
      {integer_add, 2, 3, 5},
      {integer_add, INT_MAX, 1, INT_MIN},
      {integer_subtract, INT_MIN, 1, INT_MAX},
      {integer_multiply, 65536, 65536, 0},
      {integer_multiply, 46341, 46341, -2147479015},
      {integer_divide, 7, -2, -3},
      {integer_divide, -7, 2, -3},
      {integer_divide, INT_MIN, -1, INT_MIN},
      {integer_mod, 7, -2, 1},
      {integer_mod, -7, 2, -1},
      {integer_mod, INT_MIN, -1, 0},
  };
  for (const Integer_case& c : cases) {
    EXPECT_EQ(Integer(b.Binary(c.kind, b.Int(c.left), b.Int(c.right))), c.expected) << c.kind;
    // Each row runs again as long with the same expected value. The shift finds the counterpart
    // only while both families list their operations in the same order.
    auto long_kind = expr_kind_type(c.kind - integer_add + long_add);
    EXPECT_EQ(Long(b.Binary(long_kind, b.Long(c.left), b.Long(c.right))), c.expected) << long_kind;
  }
  EXPECT_EQ(Integer(b.Unary(integer_negate, b.Int(INT_MIN))), INT_MIN);
  EXPECT_EQ(Long(b.Unary(long_negate, b.Long(5))), -5);
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(EvalArithmeticTest, ShortArithmeticWrapsAt16Bits) {
  // 300 * 300 is 90000, and 90000 - 65536 = 24464. C++ computes on shorts as ints, so -32768 / -1
  // yields 32768 until it is narrowed to -32768.
  const Integer_case cases[] = {
      {short_add, 32767, 1, -32768},     {short_subtract, -32768, 1, 32767}, {short_multiply, 300, 300, 24464},
      {short_divide, -32768, -1, -32768}, {short_divide, 7, -2, -3},         {short_mod, -7, 2, -1},
      {short_mod, -32768, -1, 0},
  };
  for (const Integer_case& c : cases) {
    EXPECT_EQ(Short(b.Binary(c.kind, b.Short(c.left), b.Short(c.right))), c.expected) << c.kind;
  }
  EXPECT_EQ(Short(b.Unary(short_negate, b.Short(-32768))), -32768);
  // Bytes are unsigned, so 200 widens to 200; sign extension would give -56.
  EXPECT_EQ(Short(b.Unary(byte_to_short, b.Byte(200))), 200);
  EXPECT_EQ(Integer(b.Unary(short_to_integer, b.Short(-5))), -5);
  EXPECT_EQ(Long(b.Unary(integer_to_long, b.Int(INT_MIN))), INT_MIN);
}

TEST_F(EvalArithmeticTest, ByteArithmeticIsUnsignedAndWrapsAt8Bits) {
  // 200 + 100 = 300, less 256 is 44; 3 - 5 = -2, plus 256 is 254; 16 * 17 = 272, less 256 is 16.
  // The divisions need unsigned operands: 200 read as -56 would give -18 for / 3 and 0 for % 7.
  const Integer_case cases[] = {
      {byte_add, 200, 100, 44}, {byte_subtract, 3, 5, 254}, {byte_multiply, 16, 17, 16},
      {byte_divide, 200, 3, 66}, {byte_mod, 200, 7, 4},     {byte_mod, 255, 16, 15},
  };
  for (const Integer_case& c : cases) {
    EXPECT_EQ(Byte(b.Binary(c.kind, b.Byte(uint8_t(c.left)), b.Byte(uint8_t(c.right)))), c.expected) << c.kind;
  }
  EXPECT_EQ(Byte(b.Unary(byte_negate, b.Byte(1))), 255);
  EXPECT_EQ(Byte(b.Unary(byte_negate, b.Byte(0))), 0);
}

TEST_F(EvalArithmeticTest, EveryDivisionByZeroStopsTheRun) {
  // Each entry builds and evaluates its tree only when called, so that the stop happens inside
  // Expect_applet_error. Negative zero has its own entry because its bits differ from those of 0,
  // though the two compare equal.
  const std::function<void()> divisions[] = {
      [&] { Integer(b.Binary(integer_divide, b.Int(1), b.Int(0))); },
      [&] { Integer(b.Binary(integer_mod, b.Int(1), b.Int(0))); },
      [&] { Long(b.Binary(long_divide, b.Long(1), b.Long(0))); },
      [&] { Long(b.Binary(long_mod, b.Long(1), b.Long(0))); },
      [&] { Short(b.Binary(short_divide, b.Short(1), b.Short(0))); },
      [&] { Short(b.Binary(short_mod, b.Short(1), b.Short(0))); },
      [&] { Byte(b.Binary(byte_divide, b.Byte(1), b.Byte(0))); },
      [&] { Byte(b.Binary(byte_mod, b.Byte(1), b.Byte(0))); },
      [&] { Scalar(b.Binary(scalar_divide, b.Scalar(1), b.Scalar(0))); },
      [&] { Scalar(b.Binary(scalar_divide, b.Scalar(1), b.Scalar(-0.0f))); },
      [&] { Double(b.Binary(double_divide, b.Double(1), b.Double(0))); },
      [&] { Vector(b.Binary(vector_scalar_divide, b.Vector(1, 2, 3), b.Scalar(0))); },
  };
  for (const auto& division : divisions) Expect_applet_error(division, "Cannot divide by zero.");
}

TEST_F(EvalArithmeticTest, LiteralsPushTheirValues) {
  EXPECT_TRUE(Boolean(b.Bool(true)));
  EXPECT_FALSE(Boolean(b.Bool(false)));
  EXPECT_EQ(Char(b.Char('x')), 'x');
  EXPECT_EQ(Byte(b.Byte(250)), 250);
  EXPECT_EQ(Short(b.Short(-7)), -7);
  EXPECT_EQ(Integer(b.Int(-123456)), -123456);
  EXPECT_EQ(Integer(b.Enum(4)), 4);
  EXPECT_EQ(Long(b.Long(99)), 99);
  EXPECT_EQ(Scalar(b.Scalar(1.25f)), 1.25f);
  // 0.1 has no exact binary form, so the equality holds only if the literal keeps double precision
  // throughout.
  EXPECT_EQ(Double(b.Double(0.1)), 0.1);
  EXPECT_EQ(Complex(b.Complex(1, -2)), std::complex<float>(1, -2));
  EXPECT_EQ(Vector(b.Vector(1, 2, 3)), (vector_type{1, 2, 3}));
  expr_type* wrapped = New_expr(element_expr);
  wrapped->item.element = b.Int(5);
  EXPECT_EQ(Integer(wrapped), 5);
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(EvalArithmeticTest, ScalarAndDoubleArithmeticAndConversions) {
  // The scalar operands and results here are exact in binary, so EXPECT_EQ can be used without a
  // tolerance.
  EXPECT_EQ(Scalar(b.Binary(scalar_add, b.Scalar(1.5f), b.Scalar(2.25f))), 3.75f);
  EXPECT_EQ(Scalar(b.Binary(scalar_subtract, b.Scalar(1.5f), b.Scalar(2.25f))), -0.75f);
  EXPECT_EQ(Scalar(b.Binary(scalar_multiply, b.Scalar(1.5f), b.Scalar(-4))), -6.0f);
  EXPECT_EQ(Scalar(b.Binary(scalar_divide, b.Scalar(1), b.Scalar(8))), 0.125f);
  EXPECT_EQ(Scalar(b.Unary(scalar_negate, b.Scalar(2))), -2.0f);
  EXPECT_EQ(Scalar(b.Unary(integer_to_scalar, b.Int(7))), 7.0f);
  EXPECT_EQ(Scalar(b.Unary(long_to_scalar, b.Long(-3))), -3.0f);
  EXPECT_EQ(Double(b.Binary(double_add, b.Double(0.5), b.Double(0.25))), 0.75);
  EXPECT_EQ(Double(b.Binary(double_subtract, b.Double(0.5), b.Double(0.25))), 0.25);
  EXPECT_EQ(Double(b.Binary(double_multiply, b.Double(3), b.Double(-0.5))), -1.5);
  EXPECT_EQ(Double(b.Binary(double_divide, b.Double(1), b.Double(3))), 1.0 / 3.0);
  EXPECT_EQ(Double(b.Unary(double_negate, b.Double(2))), -2.0);
  EXPECT_EQ(Double(b.Unary(long_to_double, b.Long(INT_MIN))), -2147483648.0);
  // Widening keeps the float's rounding error, so the expected value is double(0.1f) and not 0.1.
  EXPECT_EQ(Double(b.Unary(scalar_to_double, b.Scalar(0.1f))), double(0.1f));
}

// One exponent and its expected power.
struct Power_case {
  float base;
  float exponent;
  float expected;
};

TEST_F(EvalArithmeticTest, ScalarExponentOfANegativeBaseTakesWholeExponentsOnly) {
  // For a negative base, an odd or even exponent decides the sign: (-2)^3 = -8, (-2)^2 = 4. An
  // exponent of 0 gives 1 even for base 0. Fractions are accepted while the base is not negative,
  // as in 9^-0.5 = 1/3.
  const Power_case cases[] = {
      {2, 10, 1024}, {4, 0.5f, 2}, {-2, 0, 1}, {-2, -1, -0.5f}, {-2, 2, 4}, {-2, 3, -8}, {0, 0, 1}, {9, -0.5f, 1 / 3.0f},
  };
  for (const Power_case& c : cases) {
    EXPECT_FLOAT_EQ(Scalar(b.Binary(scalar_exponent, b.Scalar(c.base), b.Scalar(c.exponent))), c.expected)
        << c.base << " ^ " << c.exponent;
  }
  // -8 has the real cube root -2, yet 1/3 is refused like the other fractions. NaN is not a whole
  // number, so it stops the run too.
  for (float exponent : {1 / 3.0f, 1.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()}) {
    Expect_applet_error([&] { Scalar(b.Binary(scalar_exponent, b.Scalar(-8), b.Scalar(exponent))); },
                        "Cannot take roots of negative numbers.");
  }
}

TEST_F(EvalArithmeticTest, DoubleExponentTestsNothing) {
  EXPECT_DOUBLE_EQ(Double(b.Binary(double_exponent, b.Double(2), b.Double(0.5))), std::sqrt(2.0));
  EXPECT_EQ(Double(b.Binary(double_exponent, b.Double(-2), b.Double(3))), -8.0);
  // The scalar form stops the run on such operands; here the NaN simply becomes the result.
  EXPECT_TRUE(std::isnan(Double(b.Binary(double_exponent, b.Double(-8), b.Double(1.0 / 3.0)))));
}

TEST_F(EvalArithmeticTest, ComplexArithmetic) {
  using C = std::complex<float>;
  EXPECT_EQ(Complex(b.Binary(complex_add, b.Complex(1, 2), b.Complex(3, 4))), C(4, 6));
  EXPECT_EQ(Complex(b.Binary(complex_subtract, b.Complex(1, 2), b.Complex(3, 5))), C(-2, -3));
  // (1 + 2i)(3 + 4i) = (3 - 8) + (4 + 6)i = -5 + 10i, which the division below undoes.
  EXPECT_EQ(Complex(b.Binary(complex_multiply, b.Complex(1, 2), b.Complex(3, 4))), C(-5, 10));
  EXPECT_EQ(Complex(b.Binary(complex_divide, b.Complex(-5, 10), b.Complex(3, 4))), C(1, 2));
  C by_zero = Complex(b.Binary(complex_divide, b.Complex(1, 1), b.Complex(0, 0)));  // not tested: no stop
  EXPECT_FALSE(std::isfinite(by_zero.real()));
  EXPECT_EQ(Complex(b.Unary(complex_negate, b.Complex(1, -2))), C(-1, 2));
  EXPECT_EQ(Complex(b.Unary(scalar_to_complex, b.Scalar(2.5f))), C(2.5f, 0));
  expr_type* pair = New_expr(complex_pair);
  pair->tuple.first = b.Scalar(3);
  pair->tuple.second = b.Unary(scalar_negate, b.Scalar(4));
  EXPECT_EQ(Complex(pair), C(3, -4));
}

TEST_F(EvalArithmeticTest, VectorArithmeticProductsAndProjections) {
  auto vector = [&](expr_kind_type kind, vector_type l, vector_type r) {
    return Vector(b.Binary(kind, b.Vector(l.x, l.y, l.z), b.Vector(r.x, r.y, r.z)));
  };
  EXPECT_EQ(vector(vector_add, {1, 2, 3}, {4, 5, 6}), (vector_type{5, 7, 9}));
  EXPECT_EQ(vector(vector_subtract, {1, 2, 3}, {4, 5, 6}), (vector_type{-3, -3, -3}));
  EXPECT_EQ(vector(vector_vector_multiply, {1, 2, 3}, {4, 5, 6}), (vector_type{4, 10, 18}));
  EXPECT_EQ(vector(vector_vector_divide, {4, 10, 18}, {4, 5, 6}), (vector_type{1, 2, 3}));
  EXPECT_EQ(vector(cross_product, {1, 0, 0}, {0, 1, 0}), (vector_type{0, 0, 1}));
  // The left operand is split along the right one: the dot product 2 over the squared length 4 is
  // 0.5, and 0.5 * (2, 0, 0) = (1, 0, 0). The perpendicular part is the rest, (0, 1, 0).
  EXPECT_EQ(vector(vector_parallel, {1, 1, 0}, {2, 0, 0}), (vector_type{1, 0, 0}));
  EXPECT_EQ(vector(vector_perpendicular, {1, 1, 0}, {2, 0, 0}), (vector_type{0, 1, 0}));
  EXPECT_EQ(Vector(b.Binary(vector_scalar_multiply, b.Vector(1, 2, 3), b.Scalar(2))), (vector_type{2, 4, 6}));
  EXPECT_EQ(Vector(b.Binary(vector_scalar_divide, b.Vector(2, 4, 6), b.Scalar(2))), (vector_type{1, 2, 3}));
  EXPECT_EQ(Vector(b.Unary(vector_negate, b.Vector(1, -2, 0))), (vector_type{-1, 2, -0.0f}));
  EXPECT_EQ(Scalar(b.Binary(dot_product, b.Vector(1, 2, 3), b.Vector(4, 5, 6))), 32.0f);
  expr_type* triplet = New_expr(vector_triplet);
  triplet->tuple.first = b.Scalar(7);
  triplet->tuple.second = b.Scalar(8);
  triplet->tuple.third = b.Scalar(9);
  EXPECT_EQ(Vector(triplet), (vector_type{7, 8, 9}));
}

TEST_F(EvalArithmeticTest, OrderedComparisonsOfEveryNumericType) {
  // As a signed byte, 200 would be -56 and sort below 100.
  Expect_ordered(byte_equal, [&](int v) { return b.Byte(uint8_t(v)); }, 100, 200);  // unsigned
  Expect_ordered(short_equal, [&](int v) { return b.Short(v); }, -300, 5);
  // Comparing by the sign of a difference would fail here, since INT_MIN - INT_MAX wraps to 1.
  Expect_ordered(integer_equal, [&](int v) { return b.Int(v); }, INT_MIN, INT_MAX);
  Expect_ordered(long_equal, [&](int v) { return b.Long(v); }, -1, 0);
  // These become -0.25 and 0.25, and the doubles below 0.125 and 0.375. Cut to integers, each pair
  // would collapse to 0 and 0.
  Expect_ordered(scalar_equal, [&](int v) { return b.Scalar(float(v) / 4.0f); }, -1, 1);
  Expect_ordered(double_equal, [&](int v) { return b.Double(v / 8.0); }, 1, 3);
}

TEST_F(EvalArithmeticTest, ANaNOperandMakesEveryComparisonButNotEqualFalse) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  for (int c = 0; c < 6; c++) {
    expr_type* scalar = b.Binary(expr_kind_type(scalar_equal + c), b.Scalar(nan), b.Scalar(nan));
    // This rules out computing less-or-equal as the negation of greater: with a NaN, greater is
    // false and its negation would be true.
    EXPECT_EQ(Boolean(scalar), scalar_equal + c == scalar_not_equal) << c;
    expr_type* real = b.Binary(expr_kind_type(double_equal + c), b.Double(1), b.Double(double(nan)));
    EXPECT_EQ(Boolean(real), double_equal + c == double_not_equal) << c;
  }
}

TEST_F(EvalArithmeticTest, EqualityOfBooleansCharsComplexValuesAndVectors) {
  EXPECT_TRUE(Boolean(b.Binary(boolean_equal, b.Bool(false), b.Bool(false))));
  EXPECT_TRUE(Boolean(b.Binary(boolean_not_equal, b.Bool(true), b.Bool(false))));
  // char(-31) has the bits 0xE1, which is 'a' (0x61) with the top bit set, so a comparison of
  // seven bits would take the two for equal.
  EXPECT_FALSE(Boolean(b.Binary(char_equal, b.Char('a'), b.Char(char(-31)))));
  EXPECT_TRUE(Boolean(b.Binary(char_equal, b.Char(char(-31)), b.Char(char(-31)))));
  EXPECT_TRUE(Boolean(b.Binary(char_not_equal, b.Char('a'), b.Char('b'))));
  EXPECT_TRUE(Boolean(b.Binary(complex_equal, b.Complex(1, 2), b.Complex(1, 2))));
  EXPECT_FALSE(Boolean(b.Binary(complex_equal, b.Complex(1, 2), b.Complex(1, 3))));
  EXPECT_TRUE(Boolean(b.Binary(complex_not_equal, b.Complex(1, 2), b.Complex(0, 2))));
  EXPECT_TRUE(Boolean(b.Binary(vector_equal, b.Vector(1, 2, 3), b.Vector(1, 2, 3))));
  EXPECT_FALSE(Boolean(b.Binary(vector_equal, b.Vector(1, 2, 3), b.Vector(1, 2, 4))));
  EXPECT_TRUE(Boolean(b.Binary(vector_not_equal, b.Vector(1, 2, 3), b.Vector(0, 2, 3))));
  EXPECT_TRUE(Boolean(b.Unary(not_op, b.Bool(false))));
}

TEST_F(EvalArithmeticTest, ComplexValuesAndVectorsCompareComponentByComponentAsFloats) {
  float nan = std::numeric_limits<float>::quiet_NaN();
  // -0.0f and 0 differ in their bits but are equal as floats, while a NaN has the bits of its copy
  // and is still unequal. Comparing raw memory would get both wrong.
  EXPECT_TRUE(Boolean(b.Binary(complex_equal, b.Complex(-0.0f, 2), b.Complex(0, 2))));
  EXPECT_TRUE(Boolean(b.Binary(vector_equal, b.Vector(1, -0.0f, 3), b.Vector(1, 0, 3))));
  EXPECT_FALSE(Boolean(b.Binary(complex_equal, b.Complex(1, nan), b.Complex(1, nan))));
  EXPECT_TRUE(Boolean(b.Binary(complex_not_equal, b.Complex(1, nan), b.Complex(1, nan))));
  EXPECT_FALSE(Boolean(b.Binary(vector_equal, b.Vector(1, 2, nan), b.Vector(1, 2, nan))));
  EXPECT_TRUE(Boolean(b.Binary(vector_not_equal, b.Vector(nan, 2, 3), b.Vector(nan, 2, 3))));
}

TEST_F(EvalArithmeticTest, AndAndOrSkipTheirRightOperandWhenTheLeftDecides) {
  // A right operand that stops the run when it is evaluated.
  auto stopping = [&] { return b.Binary(integer_equal, b.Binary(integer_divide, b.Int(1), b.Int(0)), b.Int(0)); };
  // The expected value can come back only if the division by zero on the right is not reached.
  EXPECT_FALSE(Boolean(b.Binary(and_op, b.Bool(false), stopping())));
  EXPECT_TRUE(Boolean(b.Binary(or_op, b.Bool(true), stopping())));
  EXPECT_TRUE(Boolean(b.Binary(and_op, b.Bool(true), b.Bool(true))));
  EXPECT_FALSE(Boolean(b.Binary(or_op, b.Bool(false), b.Bool(false))));
  // and_if_op and or_if_op yield the same truth values but evaluate both operands: the two stops
  // at the end occur although the left operand already decides.
  EXPECT_FALSE(Boolean(b.Binary(and_if_op, b.Bool(true), b.Bool(false))));
  EXPECT_TRUE(Boolean(b.Binary(or_if_op, b.Bool(false), b.Bool(true))));
  Expect_applet_error([&] { Boolean(b.Binary(and_if_op, b.Bool(false), stopping())); }, "Cannot divide by zero.");
  Expect_applet_error([&] { Boolean(b.Binary(or_if_op, b.Bool(true), stopping())); }, "Cannot divide by zero.");
}

TEST_F(EvalArithmeticTest, KindsThatNoEvaluatorTakesAreImpossibleCases) {
  // The array and struct comparisons listed here are separate kinds from the identity comparisons,
  // such as array_ptr_equal, which Eval_boolean does take.
  const expr_kind_type untaken[] = {error_expr,      new_struct_fn,    dim_array_fn,         vector_mod,
                                    array_equal,     array_not_equal,  array_expr_equal,     array_expr_not_equal,
                                    struct_equal,    struct_not_equal, struct_expr_equal,    struct_expr_not_equal,
                                    struct_expr,     implicit_expr};
  void (*const evaluators[])(expr_type*) = {Eval_addr,   Eval_boolean, Eval_char,    Eval_byte,      Eval_short,
                                            Eval_integer, Eval_long,   Eval_scalar,  Eval_double,    Eval_complex,
                                            Eval_vector,  Eval_reference, Eval_proto};
  for (expr_kind_type kind : untaken) {
    expr_type* e = Keep(New_expr(kind));
    for (auto eval : evaluators) Expect_bad_case([&] { eval(e); });
  }
  // Kinds of another type are impossible too.
  Expect_bad_case([&] { Integer(b.Long(1)); });
  // integer_negate can be evaluated, but only as an integer: no conversion to long is made on the
  // way.
  Expect_bad_case([&] { Long(b.Unary(integer_negate, b.Int(1))); });
  Expect_bad_case([&] { Boolean(b.Int(1)); });
}

}  // namespace
