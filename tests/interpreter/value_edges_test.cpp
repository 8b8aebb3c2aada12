// Operators at the edges of their types, computed here from the language's rules and run on every path that
// evaluates them: the plain tree walk, the direct evaluators, loop kernels (operands as variables, literals
// and inner nodes) and function kernels. Integer results wrap to the type's width, division truncates toward
// zero, remainders take the left operand's sign, zero divisors stop the run; floating-point results are the
// IEEE ones, NaN compares unequal to everything; numbers print in the console's fixed formats.
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "exec_test_support.h"
#include "interpret_support.h"
#include "loaded_program_support.h"
#include "interpreter/direct_values.h"

namespace {

using runtimetest::Ending;
using runtimetest::InterpretTest;

// An integer type of the language: its declarations, kinds and the width its results wrap to.
struct integer_family_type {
  // Goes into failure texts and, for the zero-divisor cases, into generated test names, so it must
  // be letters and digits only and differ between families.
  const char* name;
  decl_kind_type decl;
  // Op reaches the other four kinds by adding 0 to 4 to this one, so the enumeration has to keep
  // the five kinds adjacent and in this order.
  expr_kind_type add;        // the first of add, subtract, multiply, divide, modulo
  expr_kind_type negate;
  instruct_kind_type write;
  stmt_kind_type answer;
  // Wrap shifts a 64-bit one by this amount, so it has to stay well below 63; the families here
  // use 8, 16 and 32.
  int bits;                  // the width results wrap to
  bool is_unsigned;
  // Null for the byte family, whose literals go through Byte_literal instead; Lit tests
  // is_unsigned before it would call through this pointer.
  expr_type* (TreeBuilder::*literal)(int32_t);
  // Each ordered pair is tried with each operator, so the program grows with the square of this
  // list. The 13 integer values give 13 negation lines and 13 * (12 * 5 + 3) = 819 operator lines,
  // the 3 being the operators that accept a zero right operand. Values must fit in int32_t,
  // because Lit narrows them to it.
  std::vector<int64_t> values;  // operands at and near the type's limits
};

// Narrows the int32_t that the family tables and Lit work with to the unsigned byte handed to the
// builder.
expr_type* Byte_literal(TreeBuilder& b, int32_t v) { return b.Byte(uint8_t(v)); }

// A value wrapped to a width, signed or unsigned, by modular arithmetic on 64 bits.
int64_t Wrap(int64_t v, int bits, bool is_unsigned) {
  const int64_t modulus = int64_t(1) << bits;
  // The C++ remainder takes the sign of v, so the modulus is added and a second remainder taken to
  // land in 0 to modulus - 1. For 8 bits, -1 gives -1, then 255, and stays 255; a non-negative v
  // passes through the second remainder unchanged.
  int64_t r = ((v % modulus) + modulus) % modulus;
  // The upper half of the range stands for negative numbers: at 16 bits 32768 becomes -32768,
  // while 32767 stays as it is.
  if (!is_unsigned && r >= modulus / 2) r -= modulus;
  return r;
}

// The result of one operator of the language on two values of a type; divisors are not zero.
int64_t Expected(int op, int64_t l, int64_t r, const integer_family_type& f) {
  int64_t v = 0;
  switch (op) {
    case 0: v = l + r; break;
    case 1: v = l - r; break;
    case 2: v = l * r; break;  // at most 2^62 for 32-bit operands
    case 3: {                  // toward zero
      // Dividing magnitudes in 64 bits keeps the most negative value in range: INT_MIN / -1 is
      // 2^31 / 1 = 2^31 here, which Wrap then turns back into INT_MIN.
      int64_t q = (l < 0 ? -l : l) / (r < 0 ? -r : r);
      // The quotient is negative just when the signs differ, so -7 / 2 takes 3 from the magnitudes
      // and gives -3, not the -4 that rounding down would give.
      v = (l < 0) != (r < 0) ? -q : q;
      break;
    }
    default: {  // the sign of the left operand
      // The divisor's sign plays no part: -7 mod 2 is -1 and 7 mod -2 is 1. INT_MIN mod -1 is 0.
      int64_t m = (l < 0 ? -l : l) % (r < 0 ? -r : r);
      v = l < 0 ? -m : m;
      break;
    }
  }
  // Only the final result is wrapped, since the 64-bit intermediate is exact. For bytes 200 + 128
  // is 328, which becomes 72.
  return Wrap(v, f.bits, f.is_unsigned);
}

// Indexed by the same operator number that Expected and Op take.
const char* const kOpNames[] = {"+", "-", "*", "/", "mod"};

// Shared by the integer tests: Build makes one large program and its expected text, and
// Expect_program runs it in both evaluation modes. The two walk the values in the same nested
// order, and a change to one loop has to be made in the other, or failures get the wrong label.
class IntegerEdges : public InterpretTest {
 protected:
  expr_type* Lit(const integer_family_type& f, int64_t v) {
    if (f.is_unsigned) return Byte_literal(b, int32_t(v));
    return (b.*f.literal)(int32_t(v));
  }
  // The operator number is an offset from the family's add kind; 0 is therefore addition, which
  // Build also uses to wrap a value in an inner node.
  expr_type* Op(const integer_family_type& f, int op, expr_type* l, expr_type* r) {
    return b.Binary(expr_kind_type(f.add + op), l, r);
  }

  // Builds one program over all pairs of the family's values: each line prints one operation as the walk or
  // direct evaluator takes it over variables and over literals, as a loop kernel takes it over each shape of
  // operands, and (integers) as a function kernel takes it; and the expected lines.
  std::string Build(const integer_family_type& f, bool with_functions) {
    // Stays null without with_functions, and is then never read.
    decl_type* fns[5] = {};
    if (with_functions) {
      for (int op = 0; op < 5; op++) {
        fns[op] = b.Begin_code(question);
        decl_type* x = b.Param(f.decl);
        decl_type* y = b.Param(f.decl);
        // The function's whole body is one answer of x op y on its parameters.
        b.Body({b.Answer(f.answer, Op(f, op, b.Id(x), b.Id(y)))});
        b.End_code();
      }
    }
    decl_type* a = b.Var(f.decl, "a");
    decl_type* c = b.Var(f.decl, "c");
    decl_type* k = b.Var(integer_decl, "k");
    // One result per operand shape in the loop below, kept apart so that a wrong field in the
    // output line points to the shape that failed.
    decl_type* r[4];
    for (decl_type*& v : r) v = b.Var(f.decl);
    std::ostringstream expected;
    // Writes a trailing space after each field, which the expected line repeats.
    auto field = [&](expr_type* value) {
      b.Main({b.Write(f.write, value), b.Write_string(" ")});
    };
    for (int64_t l : f.values) {
      // The negation line: once evaluated directly in a write, once assigned inside a loop that
      // runs a single time and then written.
      b.Main({b.Assign(a, Lit(f, l)),
              b.Write(f.write, b.Unary(f.negate, b.Id(a))), b.Write_string(" "),
              b.For(k, b.Int(1), b.Int(1), {b.Assign(r[0], b.Unary(f.negate, b.Id(a)))}),
              b.Write(f.write, b.Id(r[0])), b.Write_line()});
      // The operand is negated in 64 bits, where -INT_MIN exists, and wrapped afterwards: INT_MIN
      // gives INT_MIN again, and byte 1 gives 255.
      std::string v = std::to_string(Wrap(-l, f.bits, f.is_unsigned));
      expected << v << " " << v << "\n";
      for (int64_t rv : f.values) {
        for (int op = 0; op < 5; op++) {
          // A zero divisor would stop the run and lose all later lines, so those pairs are left to
          // the ZeroDivisors tests. Expect_program skips the same pairs when it makes its labels.
          if (op >= 3 && rv == 0) continue;
          b.Main({b.Assign(a, Lit(f, l)), b.Assign(c, Lit(f, rv))});
          field(Op(f, op, b.Id(a), b.Id(c)));
          field(Op(f, op, Lit(f, l), Lit(f, rv)));
          // One pass of the loop computes the four operand shapes: variable with variable,
          // variable with literal, literal with variable, and an inner node with a variable.
          // Adding literal 0 makes the left operand an inner node without changing its value.
          b.Main({b.For(k, b.Int(1), b.Int(1),
                        {b.Assign(r[0], Op(f, op, b.Id(a), b.Id(c))), b.Assign(r[1], Op(f, op, b.Id(a), Lit(f, rv))),
                         b.Assign(r[2], Op(f, op, Lit(f, l), b.Id(c))),
                         b.Assign(r[3], Op(f, op, Op(f, 0, b.Id(a), Lit(f, 0)), b.Id(c)))})});
          for (decl_type* v : r) field(b.Id(v));
          if (with_functions) field(Op(f, 0, b.Fn(fns[op], {b.Id(a), b.Id(c)}), Lit(f, 0)));  // a call as an operand
          b.Main({b.Write_line()});
          std::string e = std::to_string(Expected(op, l, rv, f));
          // Two fields come from the plain writes and four from the loop results; the function
          // call adds a seventh.
          for (int n = 0; n < (with_functions ? 7 : 6); n++) expected << e << " ";
          expected << "\n";
        }
      }
    }
    return expected.str();
  }

  // Runs the program with and without the direct evaluators and compares it line by line with the expected
  // text, naming the operation of every line that differs.
  void Expect_program(const integer_family_type& f, bool with_functions) {
    std::string expected = Build(f, with_functions);
    // One label for each expected line, in the order Build writes them: the negation of l first,
    // then its pairs with the five operators.
    std::vector<std::string> labels;
    for (int64_t l : f.values) {
      labels.push_back("-(" + std::to_string(l) + ")");
      for (int64_t rv : f.values) {
        for (int op = 0; op < 5; op++) {
          if (op >= 3 && rv == 0) continue;
          labels.push_back(std::to_string(l) + " " + kOpNames[op] + " " + std::to_string(rv));
        }
      }
    }
    for (bool direct : {false, true}) {
      direct_evaluation = direct;
      runtimetest::Outcome outcome = Run();
      // Set back before the assertion, because a failing ASSERT_EQ returns from this function and
      // would leave the setting off for later tests.
      direct_evaluation = true;
      ASSERT_EQ(outcome.ending, Ending::returned) << f.name << " direct " << direct << ": " << outcome.message;
      std::istringstream got(outcome.output), want(expected);
      std::string g, w;
      int failures = 0;
      for (size_t line = 0; std::getline(want, w); line++) {
        // Output that ends early shows up as missing lines, each counted as a failure, instead of
        // being compared with the previous line's text.
        if (!std::getline(got, g)) g = "<missing>";
        // The count goes up only for lines that differ, and only the first ten are reported one by
        // one; the check after the loop still shows the total.
        if (g != w && failures++ < 10) {
          ADD_FAILURE() << f.name << " " << labels[line] << " direct " << direct << ": got [" << g
                        << "] expected [" << w << "]";
        }
      }
      EXPECT_EQ(failures, 0) << f.name << " direct " << direct;
    }
  }
};

// 46341 is the smallest integer whose square passes INT_MAX: 46341 * 46341 = 2147488281 wraps to
// -2147479015. The square of -65536 is 2^32, which wraps to 0.
const integer_family_type kInteger = {"integer", integer_decl, integer_add, integer_negate, integer_write,
                                      integer_answer, 32, false, &TreeBuilder::Int,
                                      {INT_MIN, INT_MIN + 1, -65536, -7, -2, -1, 0, 1, 2, 7, 46341, INT_MAX - 1,
                                       INT_MAX}};
// Longs wrap at 32 bits like integers, so the limits are the same; 65536 * 65536 is 2^32 and wraps
// to 0.
const integer_family_type kLong = {"long", long_decl, long_add, long_negate, long_write, long_answer, 32, false,
                                   &TreeBuilder::Long,
                                   {INT_MIN, INT_MIN + 1, -7, -2, -1, 0, 1, 2, 7, 65536, INT_MAX}};
// 181 is the largest value whose square, 32761, still fits in 16 signed bits, while 256 * 256 =
// 65536 wraps to 0.
const integer_family_type kShort = {"short", short_decl, short_add, short_negate, short_write, short_answer, 16,
                                    false, &TreeBuilder::Short,
                                    {-32768, -32767, -7, -2, -1, 0, 1, 2, 7, 181, 256, 32767}};
// 16 * 16 and 128 * 2 both reach 256 and wrap to 0, and 0 - 1 gives 255. The values from 128 up
// would turn negative if a path took bytes as signed.
const integer_family_type kByte = {"byte", byte_decl, byte_add, byte_negate, byte_write, byte_answer, 8, true,
                                   nullptr, {0, 1, 2, 3, 7, 16, 128, 200, 255}};

// Only the integer family asks for the function kernels as well; the three others pass false and
// print six fields a line.
TEST_F(IntegerEdges, IntegerOperatorsAgreeWithTheRulesOnEveryPath) { Expect_program(kInteger, true); }
TEST_F(IntegerEdges, LongOperatorsAgreeWithTheRulesOnEveryPath) { Expect_program(kLong, false); }
TEST_F(IntegerEdges, ShortOperatorsWrapAt16Bits) { Expect_program(kShort, false); }
TEST_F(IntegerEdges, ByteOperatorsAreUnsignedAndWrapAt8Bits) { Expect_program(kByte, false); }

// A zero divisor on one path of one family: the run stops with the division message on every path.
struct zero_case_type {
  // Points at one of the namespace-level family constants, and Zero_cases compares these addresses
  // to pick out the integer family.
  const integer_family_type* family;
  int op;     // 3 divide, 4 modulo
  // 0 variables, 1 literals, 2 a loop over variables, 3 a loop with a literal divisor, 4 a function called
  // as an operand
  int shape;
};

class ZeroDivisors : public IntegerEdges, public testing::WithParamInterface<zero_case_type> {};

// Builds one program holding a single division or modulo by zero in the given shape, then runs it
// with the direct evaluators off and on.
TEST_P(ZeroDivisors, StopTheRunWithTheDivisionMessage) {
  const zero_case_type& z = GetParam();
  const integer_family_type& f = *z.family;
  decl_type* fn = nullptr;
  if (z.shape == 4) {
    fn = b.Begin_code(question);
    decl_type* x = b.Param(f.decl);
    decl_type* y = b.Param(f.decl);
    b.Body({b.Answer(f.answer, Op(f, z.op, b.Id(x), b.Id(y)))});
    b.End_code();
  }
  decl_type* a = b.Var(f.decl, "a");
  decl_type* c = b.Var(f.decl, "c");
  decl_type* k = b.Var(integer_decl, "k");
  decl_type* r = b.Var(f.decl, "r");
  // The left operand is not zero and fits the family: 200 is above the signed byte range, and -7
  // suits the signed types.
  b.Main({b.Assign(a, Lit(f, f.is_unsigned ? 200 : -7)), b.Assign(c, Lit(f, 0))});
  switch (z.shape) {
    case 0: b.Main({b.Assign(r, Op(f, z.op, b.Id(a), b.Id(c)))}); break;
    case 1: b.Main({b.Write(f.write, Op(f, z.op, Lit(f, 1), Lit(f, 0)))}); break;
    case 2: b.Main({b.For(k, b.Int(1), b.Int(3), {b.Assign(r, Op(f, z.op, b.Id(a), b.Id(c)))})}); break;
    // Here the divisor is known to be zero before the loop starts, yet the run must end with the
    // same message as for a zero found in a variable.
    case 3: b.Main({b.For(k, b.Int(1), b.Int(3), {b.Assign(r, Op(f, z.op, b.Id(a), Lit(f, 0)))})}); break;
    // Adding 0 puts the call inside an expression, so the stop has to come out of a function
    // evaluated as an operand.
    default: b.Main({b.Assign(r, Op(f, 0, b.Fn(fn, {b.Id(a), b.Id(c)}), Lit(f, 0)))}); break;
  }
  // A run that gets past the division ends normally with this text in its output, which the ending
  // check prints when it fails.
  b.Main({b.Write_string("not reached")});
  for (bool direct : {false, true}) {
    direct_evaluation = direct;
    runtimetest::Outcome outcome = Run();
    direct_evaluation = true;
    EXPECT_EQ(outcome.ending, Ending::applet_error) << outcome.output;
    EXPECT_EQ(outcome.message, "Cannot divide by zero.") << "direct " << direct;
  }
}

std::vector<zero_case_type> Zero_cases() {
  std::vector<zero_case_type> cases;
  for (const integer_family_type* f : {&kInteger, &kLong, &kShort, &kByte}) {
    for (int op : {3, 4}) {
      // Shape 4 needs a function and is run for integers only, as in Build. That makes 10 integer
      // cases and 8 for each other family, 34 in all.
      for (int shape = 0; shape < (f == &kInteger ? 5 : 4); shape++) cases.push_back({f, op, shape});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Families, ZeroDivisors, testing::ValuesIn(Zero_cases()),
                         [](const testing::TestParamInfo<zero_case_type>& info) {
                           // Gives names such as integerDivideShape0; family, operator and shape
                           // together keep them unique, as the test framework demands.
                           return std::string(info.param.family->name) + (info.param.op == 3 ? "Divide" : "Modulo") +
                                  "Shape" + std::to_string(info.param.shape);
                         });

// A variable read before it was written, on one path: the run stops with the reader's message.
struct unset_case_type {
  const char* name;
  decl_kind_type decl;
  // Used by shapes 0 and 1; shape 2 uses integer addition whatever stands here.
  expr_kind_type add;  // the family's add kind
  // Null in the scalar rows, whose literals the test builds with Scalar instead.
  expr_type* (TreeBuilder::*literal)(int32_t);
  const char* message;
  int shape;  // 0 a global in an expression, 1 in a loop, 2 a local of a function read in its answer
};

class UnsetReads : public InterpretTest, public testing::WithParamInterface<unset_case_type> {};

// In each shape one operand has a value and the other is never assigned, so the expected message
// can only come from the read of the unset one.
TEST_P(UnsetReads, StopTheRunWithTheReadersMessageOnEveryPath) {
  const unset_case_type& u = GetParam();
  const bool scalar = u.decl == scalar_decl;
  auto lit = [&](int32_t v) { return scalar ? b.Scalar(float(v)) : (b.*u.literal)(v); };
  // Shape 2 is built from integer kinds throughout, parameter, local and answer alike, so only
  // integer rows may use it.
  decl_type* fn = nullptr;
  if (u.shape == 2) {
    fn = b.Begin_code(question);
    decl_type* x = b.Param(integer_decl);
    // The local is never assigned. The parameter x receives 5 from the caller, so the answer fails
    // on t alone.
    decl_type* t = b.Var(integer_decl);
    b.Body({b.Answer(integer_answer, b.Binary(integer_add, b.Id(x), b.Id(t)))});
    b.End_code();
  }
  decl_type* set = b.Var(u.decl, "set");
  decl_type* unset = b.Var(u.decl, "unset");
  decl_type* k = b.Var(integer_decl, "k");
  decl_type* r = b.Var(u.decl, "r");
  b.Main({b.Assign(set, lit(5))});
  switch (u.shape) {
    case 0: b.Main({b.Assign(r, b.Binary(u.add, b.Id(set), b.Id(unset)))}); break;
    case 1: b.Main({b.For(k, b.Int(1), b.Int(2), {b.Assign(r, b.Binary(u.add, b.Id(set), b.Id(unset)))})}); break;
    default: b.Main({b.Assign(r, b.Binary(integer_add, b.Fn(fn, {b.Id(set)}), b.Int(0)))}); break;
  }
  // The same program can run twice because nothing in it assigns the unset variable, so the second
  // run meets it in the same state.
  for (bool direct : {false, true}) {
    direct_evaluation = direct;
    runtimetest::Outcome outcome = Run();
    direct_evaluation = true;
    EXPECT_EQ(outcome.ending, Ending::applet_error) << outcome.output;
    EXPECT_EQ(outcome.message, u.message) << "direct " << direct;
  }
}

// A name may appear with several shapes, but each pair of name and shape must occur once, because
// the two form the test's name.
std::vector<unset_case_type> Unset_cases() {
  const char* const integer = "Cannot access uninitialized integer.";
  const char* const scalar = "Cannot access uninitialized scalar.";
  return {
      {"integer", integer_decl, integer_add, &TreeBuilder::Int, integer, 0},
      {"integer", integer_decl, integer_add, &TreeBuilder::Int, integer, 1},
      {"integer", integer_decl, integer_add, &TreeBuilder::Int, integer, 2},
      {"long", long_decl, long_add, &TreeBuilder::Long, "Cannot access uninitialized long.", 0},
      {"long", long_decl, long_add, &TreeBuilder::Long, "Cannot access uninitialized long.", 1},
      {"short", short_decl, short_add, &TreeBuilder::Short, "Cannot access uninitialized short.", 0},
      {"scalar", scalar_decl, scalar_add, nullptr, scalar, 0},
      {"scalar", scalar_decl, scalar_add, nullptr, scalar, 1},
  };
}

INSTANTIATE_TEST_SUITE_P(Families, UnsetReads, testing::ValuesIn(Unset_cases()),
                         [](const testing::TestParamInfo<unset_case_type>& info) {
                           return std::string(info.param.name) + "Shape" + std::to_string(info.param.shape);
                         });

// Floating-point operators on the paths that take them.
class RealEdges : public exectest::ExecTest {
 protected:
  // Declares the globals that the tests below share and set or read by their Index; all are
  // declared before Open_globals is called.
  void SetUp() override {
    ExecTest::SetUp();
    x = b.Var(scalar_decl);
    y = b.Var(scalar_decl);
    k = b.Var(integer_decl);
    flag = b.Var(boolean_decl);
    for (decl_type*& v : r) v = b.Var(scalar_decl);
    dx = b.Var(double_decl);
    dy = b.Var(double_decl);
    Open_globals();
  }

  // Whether two floats are the same value: equal bits, or both NaN.
  static bool Same(float got, float want) {
    // NaN has many bit patterns, so a NaN result is accepted whatever its bits are.
    if (std::isnan(want)) return std::isnan(got);
    // Comparing bits tells -0.0 from 0.0, which the == operator would treat as equal.
    return std::memcmp(&got, &want, sizeof got) == 0;
  }
  static bool Same(double got, double want) {
    if (std::isnan(want)) return std::isnan(got);
    return std::memcmp(&got, &want, sizeof got) == 0;
  }

  // x, y, dx and dy hold operands, k counts the loops, and r and flag take what the loops compute.
  decl_type *x, *y, *k, *flag, *r[3], *dx, *dy;
};

// Operands at the edges of single precision.
const float kFloats[] = {std::numeric_limits<float>::quiet_NaN(), -INFINITY, -FLT_MAX, -1.0f, -0.0f, 0.0f,
                         std::numeric_limits<float>::denorm_min(), 1.0f, 3.0f, FLT_MAX, INFINITY};

float Real_expected(int op, float l, float r) {
  // Being volatile, the operands are also read when the test runs, so the compiler cannot work the
  // results out in advance.
  volatile float a = l, b = r;  // single-precision results, as the language computes them
  switch (op) {
    case 0: return a + b;
    case 1: return a - b;
    case 2: return a * b;
    default: return a / b;
  }
}

// The cases follow the order of the comparison kinds counted from the equal kind. Floats widen to
// double exactly, so one function serves both precisions.
bool Compare_expected(int c, double l, double r) {
  switch (c) {
    case 0: return l == r;
    // With a NaN on either side this is true, while the equality and the four orderings are false.
    case 1: return !(l == r);
    case 2: return l < r;
    case 3: return l > r;
    case 4: return l <= r;
    default: return l >= r;
  }
}

TEST_F(RealEdges, ScalarArithmeticAndComparisonsAgreeOnEveryPath) {
  int failures = 0;
  for (float l : kFloats) {
    for (float rv : kFloats) {
      for (int op = 0; op < 4; op++) {
        // -0.0f == 0.0f holds, so this skips zeros of both signs; they stop the run and have a
        // test of their own below.
        if (op == 3 && rv == 0.0f) continue;
        float want = Real_expected(op, l, rv);
        std::ostringstream what;
        what << l << " op" << op << " " << rv;
        for (bool direct : {false, true}) {
          direct_evaluation = direct;
          Set_global_scalar(Index(x), l);
          Set_global_scalar(Index(y), rv);
          float walked = Scalar(b.Binary(expr_kind_type(scalar_add + op), b.Id(x), b.Id(y)));
          float literal = Scalar(b.Binary(expr_kind_type(scalar_add + op), b.Scalar(l), b.Scalar(rv)));
          // A single pass stores three shapes of the operation, variable with variable, variable
          // with literal and literal with variable, which are read back from the globals.
          Run({b.For(k, b.Int(1), b.Int(1),
                     {b.Assign(r[0], b.Binary(expr_kind_type(scalar_add + op), b.Id(x), b.Id(y))),
                      b.Assign(r[1], b.Binary(expr_kind_type(scalar_add + op), b.Id(x), b.Scalar(rv))),
                      b.Assign(r[2], b.Binary(expr_kind_type(scalar_add + op), b.Scalar(l), b.Id(y)))})});
          const float got[] = {walked, literal, Get_global_scalar(Index(r[0])), Get_global_scalar(Index(r[1])),
                               Get_global_scalar(Index(r[2]))};
          for (float g : got) {
            if (!Same(g, want) && failures++ < 10) {
              ADD_FAILURE() << what.str() << " direct " << direct << ": got " << g << " expected " << want;
            }
          }
        }
      }
      for (int c = 0; c < 6; c++) {
        bool want = Compare_expected(c, l, rv);
        for (bool direct : {false, true}) {
          direct_evaluation = direct;
          Set_global_scalar(Index(x), l);
          Set_global_scalar(Index(y), rv);
          bool walked = Boolean(b.Binary(expr_kind_type(scalar_equal + c), b.Id(x), b.Id(y)));
          // The loop compares a variable with a literal, where the walk above compares two
          // variables.
          Run({b.For(k, b.Int(1), b.Int(1),
                     {b.Assign(flag, b.Binary(expr_kind_type(scalar_equal + c), b.Id(x), b.Scalar(rv)))})});
          bool looped = Get_global_boolean(Index(flag));
          if ((walked != want || looped != want) && failures++ < 10) {
            ADD_FAILURE() << l << " cmp" << c << " " << rv << " direct " << direct << ": " << walked << looped;
          }
        }
      }
    }
  }
  direct_evaluation = true;
  EXPECT_EQ(failures, 0);
  // After all these evaluations the operand stack must be empty again, so a path that leaves a
  // value behind fails here even if its results are right.
  EXPECT_EQ(Operand_stack_height(), 0);
}

TEST_F(RealEdges, DoubleArithmeticAndComparisonsFollowIeee) {
  const double values[] = {std::numeric_limits<double>::quiet_NaN(), -INFINITY, -DBL_MAX, -1.0, -0.0, 0.0,
                           std::numeric_limits<double>::denorm_min(), 1.0, 3.0, DBL_MAX, INFINITY};
  int failures = 0;
  for (double l : values) {
    for (double rv : values) {
      // Set once for each pair, since the expressions below read dx and dy but assign neither.
      Set_global_double(Index(dx), l);
      Set_global_double(Index(dy), rv);
      for (int op = 0; op < 4; op++) {
        if (op == 3 && rv == 0.0) continue;
        // Held as volatile doubles so that the reference value is computed at run time in double
        // precision.
        volatile double a = l, c = rv;
        double want = op == 0 ? a + c : op == 1 ? a - c : op == 2 ? a * c : a / c;
        double got = Double(b.Binary(expr_kind_type(double_add + op), b.Id(dx), b.Id(dy)));
        if (!Same(got, want) && failures++ < 10) ADD_FAILURE() << l << " op" << op << " " << rv << ": " << got;
      }
      for (int c = 0; c < 6; c++) {
        bool got = Boolean(b.Binary(expr_kind_type(double_equal + c), b.Id(dx), b.Id(dy)));
        if (got != Compare_expected(c, l, rv) && failures++ < 10) ADD_FAILURE() << l << " cmp" << c << " " << rv;
      }
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST_F(RealEdges, ZeroDivisorsOfEitherSignStopTheRunOnEveryPath) {
  // IEEE division would give infinities of opposite sign for the two zeros; the language stops for
  // both.
  for (float zero : {0.0f, -0.0f}) {
    for (bool direct : {false, true}) {
      direct_evaluation = direct;
      Set_global_scalar(Index(x), 1.0f);
      Set_global_scalar(Index(y), zero);
      // Each division is wrapped in a function because each one ends in an error of its own, which
      // is checked before the next is tried. They capture by reference and are called within the
      // same pass, while zero and the globals still hold their values.
      const std::function<void()> divisions[] = {
          [&] { Scalar(b.Binary(scalar_divide, b.Id(x), b.Id(y))); },
          [&] { Scalar(b.Binary(scalar_divide, b.Scalar(1), b.Scalar(zero))); },
          [&] { Run({b.For(k, b.Int(1), b.Int(2), {b.Assign(r[0], b.Binary(scalar_divide, b.Id(x), b.Id(y)))})}); },
          [&] {
            Run({b.For(k, b.Int(1), b.Int(2), {b.Assign(r[0], b.Binary(scalar_divide, b.Id(x), b.Scalar(zero)))})});
          },
          [&] { Double(b.Binary(double_divide, b.Double(1), b.Double(double(zero)))); },
          [&] { Vector(b.Binary(vector_scalar_divide, b.Vector(1, 2, 3), b.Id(y))); },
      };
      for (const auto& division : divisions) runtimetest::Expect_applet_error(division, "Cannot divide by zero.");
    }
  }
  direct_evaluation = true;
}

// One exponent with no stop, and the power it gives.
struct power_case_type {
  float base, exponent, expected;
};

TEST_F(RealEdges, ScalarExponentAtTheEdgesOfItsDomain) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // These results match the C pow function. 2^128 is just above the largest float and becomes
  // infinity; 2^-150 is half the smallest one and rounds to 0. A NaN base to the power 0, and 1 to
  // a NaN power, both give 1.
  const power_case_type powers[] = {
      {0.0f, -1.0f, INFINITY}, {-0.0f, 0.5f, 0.0f}, {nan, 0.0f, 1.0f},      {1.0f, nan, 1.0f},
      {-1.0f, INFINITY, 1.0f}, {2.0f, 128.0f, INFINITY}, {2.0f, -150.0f, 0.0f}, {INFINITY, -1.0f, 0.0f},
      {-2.0f, 3.0f, -8.0f},    {nan, 2.0f, nan},
  };
  for (const power_case_type& p : powers) {
    for (bool direct : {false, true}) {
      direct_evaluation = direct;
      Set_global_scalar(Index(x), p.base);
      Set_global_scalar(Index(y), p.exponent);
      float got = Scalar(b.Binary(scalar_exponent, b.Id(x), b.Id(y)));
      EXPECT_TRUE(Same(got, p.expected)) << p.base << " ^ " << p.exponent << " gave " << got;
    }
  }
  direct_evaluation = true;
  // A negative base with a fractional exponent stops the run, even for -INFINITY, where C's pow
  // would return INFINITY.
  for (float base : {-INFINITY, -8.0f, -0.5f}) {
    runtimetest::Expect_applet_error([&] { Scalar(b.Binary(scalar_exponent, b.Scalar(base), b.Scalar(0.5f))); },
                                     "Cannot take roots of negative numbers.");
  }
}

TEST_F(RealEdges, ConversionsWidenExactlyOrToTheNearestFloat) {
  // A float holds 24 significant bits, so 2147483647 rounds up to 2^31.
  EXPECT_EQ(Scalar(b.Unary(integer_to_scalar, b.Int(INT_MAX))), 2147483648.0f);
  // 2^24 + 1 lies halfway between the floats 16777216 and 16777218, and the tie goes to the one
  // with the even significand.
  EXPECT_EQ(Scalar(b.Unary(integer_to_scalar, b.Int(16777217))), 16777216.0f);
  EXPECT_EQ(Scalar(b.Unary(long_to_scalar, b.Long(INT_MIN))), -2147483648.0f);
  // A double has 53 significant bits, so each 32-bit value converts without rounding.
  EXPECT_EQ(Double(b.Unary(long_to_double, b.Long(INT_MAX))), 2147483647.0);
  EXPECT_TRUE(std::isnan(Double(b.Unary(scalar_to_double, b.Scalar(std::numeric_limits<float>::quiet_NaN())))));
  EXPECT_EQ(Double(b.Unary(scalar_to_double, b.Scalar(-INFINITY))), -INFINITY);
  // The byte is unsigned, so 255 must not turn into -1 on the way to a signed short.
  EXPECT_EQ(Short(b.Unary(byte_to_short, b.Byte(255))), 255);
  EXPECT_EQ(Integer(b.Unary(short_to_integer, b.Short(-32768))), -32768);
  EXPECT_EQ(Long(b.Unary(integer_to_long, b.Int(INT_MAX))), INT_MAX);
  std::complex<float> c = Complex(b.Unary(scalar_to_complex, b.Scalar(-0.0f)));
  // The sign is tested by itself because -0.0f compares equal to 0.0f.
  EXPECT_TRUE(std::signbit(c.real()));
  EXPECT_EQ(c.imag(), 0.0f);
}

TEST_F(RealEdges, ComplexAndVectorOperatorsPassInfinitiesAndNaNThrough) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::complex<float> q = Complex(b.Binary(complex_divide, b.Complex(0, 0), b.Complex(0, 0)));
  EXPECT_TRUE(std::isnan(q.real()) && std::isnan(q.imag())) << "an untested zero divisor";
  std::complex<float> m = Complex(b.Binary(complex_multiply, b.Complex(FLT_MAX, 0), b.Complex(2, 0)));
  EXPECT_EQ(m.real(), INFINITY);
  // Dividing by a vector has no zero check, unlike dividing by a scalar: 1/0, -1/0 and 0/0 give
  // infinity, negative infinity and NaN.
  vector_type v = Vector(b.Binary(vector_vector_divide, b.Vector(1, -1, 0), b.Vector(0, 0, 0)));
  EXPECT_EQ(v.x, INFINITY);
  EXPECT_EQ(v.y, -INFINITY);
  EXPECT_TRUE(std::isnan(v.z));
  vector_type tiny = Vector(b.Binary(vector_scalar_divide, b.Vector(1, 0, -1),
                                     b.Scalar(std::numeric_limits<float>::denorm_min())));
  EXPECT_EQ(tiny.x, INFINITY) << "the reciprocal of the smallest float overflows";
  // Multiplying by the overflowed reciprocal gives 0 * infinity, which is NaN, where a direct 0 /
  // denorm_min would be 0. The check holds the division to the reciprocal form.
  EXPECT_TRUE(std::isnan(tiny.y));
  EXPECT_EQ(tiny.z, -INFINITY);
  // Comparisons with NaN are false, so the direction counts as too short and the first vector
  // comes back unchanged.
  vector_type along = Vector(b.Binary(vector_parallel, b.Vector(1, 2, 3), b.Vector(nan, 0, 0)));
  EXPECT_EQ(along, (vector_type{1, 2, 3})) << "a NaN direction is not above the length limit";
  // The z part is INFINITY * 1 - 0 * 0, which stays infinite.
  vector_type across = Vector(b.Binary(cross_product, b.Vector(INFINITY, 0, 0), b.Vector(0, 1, 0)));
  EXPECT_EQ(across.z, INFINITY);
  EXPECT_FALSE(Boolean(b.Binary(vector_equal, b.Vector(nan, 0, 0), b.Vector(nan, 0, 0))));
  // The parts are compared by value, so zeros of opposite sign are equal.
  EXPECT_TRUE(Boolean(b.Binary(complex_equal, b.Complex(0, -0.0f), b.Complex(-0.0f, 0))));
}

using ConsoleNumbers = InterpretTest;

// One write and the text its fixed format gives.
struct number_text_type {
  instruct_kind_type kind;
  // A function instead of a ready node, because the builder belongs to the test fixture and the
  // table is filled before any node is made.
  expr_type* (*value)(TreeBuilder& b);
  const char* text;
};

TEST_F(ConsoleNumbers, EdgeValuesPrintInTheFixedFormats) {
  // Scalars print four decimals and doubles eight, and short texts such as nan and inf are padded
  // on the left to four characters. 12345.678f is stored as 12345.677734375, hence 12345.6777. The
  // byte, short and long rows wrap before they are written.
  const number_text_type cases[] = {
      {integer_write, [](TreeBuilder& b) { return b.Int(INT_MIN); }, "-2147483648"},
      {long_write, [](TreeBuilder& b) { return b.Binary(long_add, b.Long(INT_MAX), b.Long(1)); }, "-2147483648"},
      {short_write, [](TreeBuilder& b) { return b.Binary(short_subtract, b.Short(-32768), b.Short(1)); }, "32767"},
      {byte_write, [](TreeBuilder& b) { return b.Binary(byte_subtract, b.Byte(0), b.Byte(1)); }, "255"},
      {char_write, [](TreeBuilder& b) { return b.Char('~'); }, "~"},
      {scalar_write, [](TreeBuilder& b) { return b.Scalar(std::numeric_limits<float>::quiet_NaN()); }, " nan"},
      {scalar_write, [](TreeBuilder& b) { return b.Scalar(-INFINITY); }, "-inf"},
      {scalar_write, [](TreeBuilder& b) { return b.Scalar(FLT_MAX); }, "340282346638528859811704183484516925440.0000"},
      {scalar_write, [](TreeBuilder& b) { return b.Scalar(-std::numeric_limits<float>::denorm_min()); }, "-0.0000"},
      {scalar_write, [](TreeBuilder& b) { return b.Scalar(0.00014f); }, "0.0001"},
      {scalar_write, [](TreeBuilder& b) { return b.Unary(integer_to_scalar, b.Int(INT_MAX)); }, "2147483648.0000"},
      {double_write, [](TreeBuilder& b) { return b.Double(1e20); }, "100000000000000000000.00000000"},
      {double_write, [](TreeBuilder& b) { return b.Binary(double_divide, b.Double(1), b.Double(3)); }, "0.33333333"},
      {double_write, [](TreeBuilder& b) { return b.Double(-0.0); }, "-0.00000000"},
      {double_write, [](TreeBuilder& b) { return b.Unary(scalar_to_double, b.Scalar(0.1f)); }, "0.10000000"},
      {complex_write, [](TreeBuilder& b) { return b.Complex(std::numeric_limits<float>::quiet_NaN(), -INFINITY); },
       " nan+-infi"},
      {complex_write, [](TreeBuilder& b) { return b.Complex(-0.0f, 12345.678f); }, "-0.0000+12345.6777i"},
      {vector_write, [](TreeBuilder& b) { return b.Vector(-0.0f, INFINITY, 1e-4f); }, "-0.0000  inf 0.0001"},
  };
  std::string expected;
  for (const number_text_type& c : cases) {
    // All the values are written by one program; the bar after each keeps padding visible and
    // shows where one value ends.
    b.Main({b.Write(c.kind, c.value(b)), b.Write_string("|")});
    expected += std::string(c.text) + "|";
  }
  EXPECT_EQ(Output(), expected);
}

// An applet over globals a, c and k: the most negative integer divided by and taken modulo -1, times -1 and
// negated, divided again in a loop, the signs of quotients and remainders, the same for longs, a scalar third,
// and last a division by zero. The counts line gives the exact numbers of statements, instructions and
// expressions.
const char kLimitsApplet[] = R"(nil
ind 0 0 gid 1 nil
ind 0 0 gid 2 nil
ind 0 0 gid 3 nil
nil
ina gid 1 ili -2147483648
ina gid 2 ing ili 1
bis inw idv gid 1 gid 2
bis nlw nil
bis inw imd gid 1 gid 2
bis nlw nil
bis inw iml gid 1 gid 2
bis nlw nil
bis inw ing gid 1
bis nlw nil
for drf 3 ili 1 ili 2 nil
  ina gid 1 idv gid 1 gid 2
  nil
bis inw gid 1
bis nlw nil
bis inw imd ing ili 7 ili 2
bis nlw nil
bis inw idv ili 7 ing ili 2
bis nlw nil
bis lnw ldv lli -2147483648 lng lli 1
bis nlw nil
bis lnw lmd lli 7 lng lli 2
bis nlw nil
bis scw fdv fli 1 fli 3
bis nlw nil
bis inw idv gid 1 isb gid 2 ing ili 1
bis nlw nil
nil)";

using LoadedLimits = runtimetest::LoadedProgramTest;

TEST_F(LoadedLimits, TheMostNegativeIntegerAndAZeroDivisorInAnAppletText) {
  for (bool direct : {false, true}) {
    direct_evaluation = direct;
    // The counts belong to the applet text above, so an edit to its statements or expressions
    // needs new numbers here.
    runtimetest::Outcome outcome = Run("3 0 0 26 22 51 0 0 0 0 0 3\n", kLimitsApplet);
    direct_evaluation = true;
    EXPECT_EQ(outcome.ending, Ending::applet_error) << "direct " << direct;
    // The first five lines are INT_MIN / -1, INT_MIN mod -1, INT_MIN * -1, -INT_MIN and the value
    // after two divisions in the loop. Then come -7 mod 2 = -1, 7 / -2 = -3, the long quotient, 7
    // mod -2 = 1 and a third. The last divisor is -1 - (-1) = 0, so the stop message follows.
    EXPECT_EQ(outcome.output,
              "-2147483648\n0\n-2147483648\n-2147483648\n-2147483648\n-1\n-3\n-2147483648\n1\n0.3333\n"
              "Stopped!\nCannot divide by zero.\n")
        << "direct " << direct;
    // The tree assembled in this pass is released before the next pass runs the text again.
    Release_assembled_tree();
  }
}

// A power and what its program prints: x ^ y written, then x ^ y computed in a for loop (a loop kernel) and
// written; or, for a power that stops the run, the empty text.
struct power_program_case {
  // Base and exponent are kept as text because they are pasted into the applet as literals.
  const char* base;
  const char* exponent;
  const char* output;
};

// -8 to the power 0.333333343 stops although -8 has a real cube root: the exponent is not a whole
// number, and that alone decides. The base 4 shows that fractional exponents still work for
// positive bases.
TEST_F(LoadedLimits, PowersOfANegativeBaseTakeWholeExponentsOfEitherSignOnly) {
  const power_program_case cases[] = {
      {"-2", "0", "1.0000 1.0000"},     {"-2", "-1", "-0.5000 -0.5000"}, {"-2", "2", "4.0000 4.0000"},
      {"-2", "3", "-8.0000 -8.0000"},   {"-2", "-2", "0.2500 0.2500"},   {"4", "0.5", "2.0000 2.0000"},
      {"-8", "0.333333343", ""},        {"-2", "0.5", ""},              {"-2", "-1.5", ""},
  };
  for (const power_program_case& c : cases) {
    SCOPED_TRACE(std::string(c.base) + " ^ " + c.exponent);
    // The loop runs once because it overwrites x with the power; a second pass would raise the
    // result again. For -2 and -1 the first write gives -0.5000, character 32 adds the space, and
    // the loop leaves -0.5 in x for the last write.
    const std::string body = std::string("\nnil\nscd 0 0 gid 1 nil scd 0 0 gid 2 nil ind 0 0 gid 3 nil\nnil") +
                             "\nsca gid 1 fli " + c.base + " sca gid 2 fli " + c.exponent +
                             "\nbis scw fex gid 1 gid 2 bis chw cli 32"
                             "\nfor drf 3 ili 1 ili 1 nil sca gid 1 fex gid 1 gid 2 nil"
                             "\nbis scw gid 1"
                             "\nnil";
    // One counts line serves all the cases, since they differ only in the text of two literals.
    Run_both_ways("3 0 0 7 3 18 0 0 0 0 0 3", body, [&c](const runtimetest::Outcome& outcome) {
      // An empty output text marks a power that must stop the run.
      if (*c.output) {
        EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output;
        EXPECT_EQ(outcome.output, c.output);
      } else {
        EXPECT_EQ(outcome.ending, Ending::applet_error) << outcome.output;
        EXPECT_EQ(outcome.message, "Cannot take roots of negative numbers.");
        // The first write already needs the power, so nothing is printed ahead of the stop notice.
        EXPECT_TRUE(outcome.output.starts_with("Stopped!")) << outcome.output;
      }
    });
  }
}

// A field offset from a damaged applet at the bottom of the 32-bit range: the field's entry, n - 1 entries
// after the variable, wraps round as every address offset does, and the read lands outside the stack.
TEST_F(LoadedLimits, AFieldNumberAtTheBottomOfTheRangeWrapsToAnEntryOutsideTheStack) {
  // The field number less one is -2147483649, which wraps to 2147483647; one entry further on it
  // wraps again to the -2147483648 named in the message.
  const char* const applet = "nil\nind 0 0 gid 1 nil\nnil\nbis inw sos gid 1 fid -2147483648\nbis nlw nil\nnil";
  runtimetest::Outcome outcome = Run("1 0 0 2 2 4 0 0 0 0 0 1\n", applet);
  // An address outside the stack is reported as an internal error, not as the applet error that a
  // zero divisor or an unset variable gives.
  EXPECT_EQ(outcome.ending, Ending::internal_error) << outcome.output;
  EXPECT_EQ(outcome.message, "Tried to use stack index -2147483648 outside of the stack.");
}

}  // namespace
