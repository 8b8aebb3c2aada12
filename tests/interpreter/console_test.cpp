// Console instructions: every write format, the bytes of chars and strings as they are (a 0 among them), the
// reads of this player's empty console input, and the empty string (the nil array) on both sides.
#include <string>

#include "interpret_support.h"
#include "loaded_program_support.h"
#include "interpreter/handles.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"

namespace {

using runtimetest::Handles_in_use;
using runtimetest::InterpretTest;

using Console = InterpretTest;

// One write and the text it prints.
struct WriteCase {
  instruct_kind_type kind;  // the instruction
  expr_type* (*value)(TreeBuilder& b);  // the value written
  const char* text;  // what it prints
};

TEST_F(Console, EveryWriteHasItsFormat) {
  // The lambdas capture nothing, so they convert to plain function pointers, and each value is
  // built only when the loop calls them. Scalars print four decimals and doubles eight. A tiny
  // negative scalar keeps its sign after rounding, and a complex number has a fixed plus before
  // its imaginary part, so -2 gives "+-2.0000i".
  const WriteCase cases[] = {
      {boolean_write, [](TreeBuilder& b) { return b.Bool(true); }, "TRUE"},
      {boolean_write, [](TreeBuilder& b) { return b.Bool(false); }, "FALSE"},
      {char_write, [](TreeBuilder& b) { return b.Char('A'); }, "A"},
      {byte_write, [](TreeBuilder& b) { return b.Byte(200); }, "200"},
      {integer_write, [](TreeBuilder& b) { return b.Int(-42); }, "-42"},
      {short_write, [](TreeBuilder& b) { return b.Short(-5); }, "-5"},
      {long_write, [](TreeBuilder& b) { return b.Long(2147483647); }, "2147483647"},
      {scalar_write, [](TreeBuilder& b) { return b.Scalar(1.5f); }, "1.5000"},
      {scalar_write, [](TreeBuilder& b) { return b.Scalar(-0.00004f); }, "-0.0000"},
      {double_write, [](TreeBuilder& b) { return b.Double(1.5); }, "1.50000000"},
      {complex_write, [](TreeBuilder& b) { return b.Complex(1, -2); }, "1.0000+-2.0000i"},
      {vector_write, [](TreeBuilder& b) { return b.Vector(1, 2, 3); }, "1.0000 2.0000 3.0000"},
      {string_write_inst, [](TreeBuilder& b) { return b.String("hi there"); }, "hi there"},
      {string_write_inst, [](TreeBuilder& b) { return b.String(""); }, ""},
  };
  std::string expected;
  for (const WriteCase& c : cases) {
    // Calls to Main add to the same program, so all cases run in one go. The bar after each value
    // shows where its text ends and makes the empty string visible as two bars in a row.
    b.Main({b.Write(c.kind, c.value(b)), b.Write_string("|")});
    expected += std::string(c.text) + "|";
  }
  b.Main({b.Write_line()});
  EXPECT_EQ(Output(), expected + "\n");
  EXPECT_EQ(Handles_in_use(), 0) << "written strings are released";
  // A write that left its operand behind would show here, though the printed text would be right.
  EXPECT_EQ(Operand_stack_height(), 0);
}

// The variable is never assigned, so it still holds the nil array. The closing bracket proves that
// the program runs on after writing it.
TEST_F(Console, WritingTheEmptyStringGoesOn) {
  decl_type* empty = b.Var(array_decl, "empty");
  b.Main({b.Write_string("["), b.Write(string_write_inst, b.Id(empty)), b.Write_string("]"), b.Write_line()});
  EXPECT_EQ(Output(), "[]\n");
}

TEST_F(Console, ReadsStoreWhatTheEmptyInputGives) {
  decl_type* flag = b.Var(boolean_decl, "flag");
  decl_type* letter = b.Var(char_decl, "letter");
  decl_type* small = b.Var(byte_decl, "small");
  decl_type* whole = b.Var(integer_decl, "whole");
  decl_type* half = b.Var(short_decl, "half");
  decl_type* wide = b.Var(long_decl, "wide");
  decl_type* real = b.Var(scalar_decl, "real");
  decl_type* precise = b.Var(double_decl, "precise");
  decl_type* pair = b.Var(complex_decl, "pair");
  decl_type* point = b.Var(vector_decl, "point");
  auto read = [this](instruct_kind_type kind, decl_type* target) {
    // A read takes the address of its target, not its value, and stores through it.
    return b.Read(kind, b.Unary(address_op, b.Id(target)));
  };
  // Skipping a line has no target, so the statement is built by hand instead of through the read
  // helper.
  stmt_type* skip_line = New_stmt(built_in_stmt);
  skip_line->built_in.instruct = New_instruct(read_newline);
  // The flag starts as true so that the false found later must come from the read.
  b.Main({b.Assign(flag, b.Bool(true)), read(boolean_read, flag), read(char_read, letter), read(byte_read, small),
          read(integer_read, whole), read(short_read, half), read(long_read, wide), read(scalar_read, real),
          read(double_read, precise), read(complex_read, pair), read(vector_read, point), skip_line});
  // Only the run matters here; the results are read from the globals it leaves behind.
  Output();
  // Globals are numbered by slot in the order of declaration. The complex number takes slots 9 and
  // 10, so the vector after it starts at 11; a new variable in between would shift the later
  // numbers.
  EXPECT_FALSE(Get_global_boolean(1));
  // With no input a char read gives a period, not a zero char.
  EXPECT_EQ(Get_global_char(2), '.');
  EXPECT_EQ(Get_global_byte(3), 0);
  EXPECT_EQ(Get_global_integer(4), 0);
  EXPECT_EQ(Get_global_short(5), 0);
  EXPECT_EQ(Get_global_long(6), 0);
  EXPECT_EQ(Get_global_scalar(7), 0.0f);
  EXPECT_EQ(Get_global_double(8), 0.0);
  EXPECT_EQ(Get_global_complex(9), std::complex<float>(0, 0));
  vector_type read_point = Get_global_vector(11);
  EXPECT_EQ(read_point.x, 0.0f);
  EXPECT_EQ(read_point.y, 0.0f);
  EXPECT_EQ(read_point.z, 0.0f);
}

TEST_F(Console, AStringReadStoresTheEmptyStringAndReleasesTheOldArray) {
  decl_type* name = b.Var(array_decl, "name");
  b.Main({b.Assign(name, b.String("old")), b.Read(string_read_inst, b.Unary(address_op, b.Id(name))),
          b.Write_string("["), b.Write(string_write_inst, b.Id(name)), b.Write_string("]"), b.Write_line()});
  EXPECT_EQ(Output(), "[]\n");
  // The empty string is handle 0, so it takes up no array. A count of 0 below therefore means that
  // the array of "old" was released when the read replaced it.
  EXPECT_EQ(Get_global_handle(1), 0);
  EXPECT_EQ(Handles_in_use(), 0);
}

using ConsoleProgram = runtimetest::LoadedProgramTest;

TEST_F(ConsoleProgram, CharsAndStringsWriteEveryByteAZeroIncluded) {
  // The chars 'A', 0 and 'B', then the string of the same three chars.
  const std::string body =
      "\nnil\nnil"
      "\nbis chw cli 65 bis chw cli 0 bis chw cli 66"
      "\nbis stw cax abl 1 sab 1 3 nil cli 65 cli 0 cli 66 nil"
      "\nnil";
  // The counts must match the body: four statements with an instruction each, and seven
  // expressions, which are three single chars, the array, and its three chars.
  Run_both_ways("0 0 0 4 4 7 1 1 0 0 0 0", body, [](const runtimetest::Outcome& outcome) {
    EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.message;
    // The length of 6 is needed because a string made from the bare literal would stop at the
    // first zero and hold only "A".
    EXPECT_EQ(outcome.output, std::string("A\0BA\0B", 6));
  });
}

}  // namespace
