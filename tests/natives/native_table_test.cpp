// The native function table and its dispatch: the rows as the applet format fixes them, the handlers, the
// refusals, the empty device rows and the applet-version gates.
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/native_methods.h"
#include "native_test_support.h"

namespace {

using runtimetest::Ending;
using runtimetest::Outcome_of;

// One row of the hand-written table: its number, name, component and version.
struct expected_row_type {
  int32_t row;
  std::string name;
  std::string component;
  uint32_t version;
};

// A missing file gives no rows, which the caller's size check turns into a failure. A blank or
// non-numeric line makes std::stoi throw, so the file can hold neither a header nor an empty last
// line.
std::vector<expected_row_type> Read_expected_rows() {
  std::ifstream file(OV_SOURCE_DIR "/tests/data/native_rows.tsv");
  std::vector<expected_row_type> rows;
  std::string line;
  while (std::getline(file, line)) {
    std::istringstream fields(line);
    expected_row_type row;
    std::string number, version;
    // The tab is the only separator, so a name may contain spaces. The four reads must keep the
    // column order, and the last one takes the rest of the line.
    std::getline(fields, number, '\t');
    std::getline(fields, row.name, '\t');
    std::getline(fields, row.component, '\t');
    std::getline(fields, version, '\t');
    row.row = std::stoi(number);
    row.version = static_cast<uint32_t>(std::stoul(version));
    rows.push_back(row);
  }
  return rows;
}

TEST(NativeTable, EveryRowMatchesTheWrittenTableAndTheEndRowFollows) {
  std::vector<expected_row_type> rows = Read_expected_rows();
  // A wrong count stops the test here, before the row numbers read from the file are used as
  // indices into the table.
  ASSERT_EQ(rows.size(), 306u);
  for (const expected_row_type& expected : rows) {
    const NativeMethod& row = g_NativeMethods[expected.row];
    EXPECT_EQ(expected.row, &row - g_NativeMethods);
    // Fatal, because comparing a null name with a std::string on the next line would be undefined.
    ASSERT_NE(row.name, nullptr) << expected.row;
    EXPECT_EQ(row.name, expected.name) << expected.row;
    EXPECT_EQ(row.required_component, expected.component) << expected.row;
    EXPECT_EQ(row.required_version, expected.version) << expected.row;
  }
  // Index 306 is one past the last native: an entry with every field null or zero that closes the
  // table.
  const NativeMethod& end = g_NativeMethods[306];
  EXPECT_EQ(end.name, nullptr);
  EXPECT_EQ(end.handler, nullptr);
  EXPECT_EQ(end.required_component, nullptr);
  EXPECT_EQ(end.required_version, 0u);
  // This test has no fixture to call Init_exec_native for it, so it does so itself before reading
  // the count.
  Init_exec_native();
  EXPECT_EQ(s_cNumNativeMethods, 306);
}

TEST(NativeTable, TheWithdrawnRowsShareOneHandlerAndEveryOtherHandlerIsItsOwn) {
  const std::set<int32_t> withdrawn = {33, 34, 42, 43, 45};
  std::set<NativeHandler> seen;
  for (int32_t row = 0; row < kNativeMethodRows; row++) {
    NativeHandler handler = g_NativeMethods[row].handler;
    if (withdrawn.count(row)) {
      // A withdrawn row's handler stays out of the set, which the last check of this test relies
      // on.
      EXPECT_EQ(handler, &Obsolete_invalid_native_func) << row;
    } else if (handler) {
      // The insert reports false when an earlier row already had this handler. Null handlers never
      // get here; EveryRowHasItsHandler looks for those.
      EXPECT_TRUE(seen.insert(handler).second) << "row " << row << " shares its handler";
    }
  }
  // A single live row using the withdrawn handler would pass the duplicate check above, since its
  // insert would be the first. This catches it.
  EXPECT_EQ(seen.count(&Obsolete_invalid_native_func), 0u);
}

class NativeDispatch : public nativetest::NativeTest {};

TEST_F(NativeDispatch, RowsOutsideTheTableNeedANewerPlayer) {
  // The numbers just below the first row, just past the last and far beyond. 306 does exist in the
  // array as the closing entry, and must still be refused.
  for (int32_t row : {-1, 306, 100000}) {
    // Cleared on each pass, so that the last alert read below belongs to this row.
    ovtest::Clear_alerts();
    runtimetest::Outcome outcome = Outcome_of([row] { Exec_native_method(row); });
    EXPECT_EQ(outcome.ending, Ending::other_error) << row;
    ASSERT_FALSE(ovtest::Alerts().empty());
    EXPECT_NE(ovtest::Alerts().back().text.find("Please visit http://www.orvantium.example/player/download"),
              std::string::npos);
  }
}

TEST_F(NativeDispatch, AWithdrawnRowRefusesWhateverWasPassed) {
  for (long locals : {0L, 1L, 5L}) {
    // The refusal must not depend on the parameters: none, one or five. Local 1 is written only
    // when the frame has it.
    Open_native_frame(locals);
    if (locals > 0) Set_local_integer(1, 65);
    runtimetest::Expect_internal_error([] { Exec_native_method(33); },
                                       "Obsolete and invalid native function called!  This is an invalid OVVM file.");
    Pop_stack_frame();
  }
}

TEST_F(NativeDispatch, EveryRowHasItsHandler) {
  // The bound is the count left by Init_exec_native, which the fixture's SetUp has run.
  for (int32_t row = 0; row < s_cNumNativeMethods; row++)
    EXPECT_NE(g_NativeMethods[row].handler, nullptr) << g_NativeMethods[row].name;
}

TEST_F(NativeDispatch, EmptyDeviceVerbsDoNothing) {
  code_type verb_code{};
  // Call_row makes this code the current one, which is how a row learns whether it was called as a
  // verb or as a question. Rows 218 and 231 are called both ways: nothing is pushed here, one
  // answer in the next test.
  verb_code.kind = verb;
  for (int32_t row : {218, 219, 226, 231, 234, 237, 243}) {
    Open_native_frame(3);
    Call_row(row, &verb_code);
    EXPECT_EQ(Operand_stack_height(), 0) << row;
    data_type local;
    // Local 1 was never written, so finding it still error_kind shows that the row left its
    // parameter alone.
    Get_local_stack(&local, 1);
    EXPECT_EQ(local.kind, error_kind) << row;
    Pop_stack_frame();
  }
}

// An empty device row called as a question leaves one zero of its answer type.
struct empty_question_case_type {
  int32_t row;
  data_kind_type kind;  // the kind of the top operand
  long height;          // the operands pushed
};

TEST_F(NativeDispatch, EmptyDeviceQuestionsAnswerNoDevice) {
  const empty_question_case_type cases[] = {
      {218, boolean_kind, 1},  // "is_force_feedback_available"
      {231, boolean_kind, 1},  // "fob enabled"
      {220, integer_kind, 1},  // "create_force_feedback_effect"
      {232, scalar_kind, 3},   // "fob get_position": a vector
      {236, handle_kind, 1},   // "bendsensors get_sensor_readings": an array
  };
  code_type question_code{};
  question_code.kind = question;
  for (const empty_question_case_type& c : cases) {
    Open_native_frame(0);
    Call_row(c.row, &question_code);
    // Fatal, because the lines below dereference the top operand and then step down by this
    // height.
    ASSERT_EQ(Operand_stack_height(), c.height) << c.row;
    EXPECT_EQ(operand_stack_top_ptr->kind, c.kind) << c.row;
    // Comparing the raw bits covers each kind at once: false, 0, 0.0 and the nil handle are all
    // zero bits.
    EXPECT_EQ(operand_stack_top_ptr->value.bits, 0u) << c.row;
    // Drops the operands whatever their kind, three for the vector of row 232, so the next case
    // starts from an empty stack.
    for (long i = 0; i < c.height; i++) operand_stack_top_ptr--;
    Pop_stack_frame();
  }
}

// The natives gated by the applet's minimum version, and the version each needs.
struct gate_case_type {
  int32_t row;
  unsigned needed;
};

TEST_F(NativeDispatch, VersionGatesStopOlderAppletsWithErrorFourteen) {
  const gate_case_type gates[] = {{111, 1}, {112, 1}, {113, 1}, {212, 3}};
  const int tags[] = {-1, 0, 1, 2, 3, 11};  // -1: no tag, the default 13
  for (const gate_case_type& gate : gates) {
    for (int tag : tags) {
      g_AppletTagData.Reset();
      if (tag >= 0) g_AppletTagData.SetMinAbsolutePlayerVersion(static_cast<unsigned>(tag));
      // Row 212 needs 3, so tag 2 is refused and tag 3 passes, while rows 111 to 113 already pass
      // at 1. With no tag the default applies and each gate passes.
      bool passes = tag < 0 || static_cast<unsigned>(tag) >= gate.needed;
      ovtest::Clear_alerts();
      runtimetest::Outcome outcome = Outcome_of([&gate] {
        Open_native_frame(0);
        Exec_native_method(gate.row);
      });
      EXPECT_EQ(outcome.ending, passes ? Ending::returned : Ending::other_error) << gate.row << " at " << tag;
      if (!passes) {
        ASSERT_FALSE(ovtest::Alerts().empty());
        EXPECT_NE(ovtest::Alerts().back().text.find("This applet was produced by an old copy of Orvantium Studio."),
                  std::string::npos);
      }
      // The frame opened in the lambda is never popped, and a row that passes may leave an
      // operand. Both stacks are therefore emptied, and the globals pushed again as SetUp does,
      // before the next pass.
      Init_operand_stacks();
      Reset_stacks();
      Push_stack(kGlobals);
    }
  }
}

}  // namespace
