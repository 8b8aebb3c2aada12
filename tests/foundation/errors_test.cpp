// OVError: the 21 rows, the text assembly per detail mode, the alert and the end of the run.
#include "foundation/errors.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "foundation/console.h"
#include "ov_test.h"

namespace {

using ovtest::Alerts;
using ovtest::Run_to_exit;

// Checks the error reporter from its table of rows up to the finished text. The row tests read the
// table straight through Error_row. The OVErrorTest cases call OVError and compare the printed
// text with the alert recorded for it. Calls that end the run go through Run_to_exit, which hands
// back the status and output, while rows of severity 0 return and are called directly under a
// stdout capture. The alert list is shared between tests, so the fixture empties it before each
// one. A last test covers the console print functions.
struct RowCase {
  int type;
  int severity;
  int detail;
  const char* title;
  const char* message;
};

// Expected table in type order: the case at index i holds type i + 1, so a new type goes at the
// end. Severity 0 rows let OVError return, as the notice and about tests show, and severity 1 rows
// end the run with -1. The detail column picks how much is added to the message: 0 adds nothing, 1
// adds the formatted detail and a non-zero code, and 2 can also add the source position. The
// spelling of the texts is part of what is compared, so a correction must be made here and in the
// table together.
const RowCase kRows[] = {
    {1, 0, 0, "Orvantium 3D Player  Copyright (c) the Orvantium developers. All rights reserved.",
     "Orvantium 3D Player for Linux x86_64, version 1.0"},
    {2, 2, 2, "Orvantium 3D Player: A System Error has occured",
     "Orvantium 3D Player must exit, because a system error has occured"},
    {3, 0, 1, "Orvantium 3D Player: An Exception has occured",
     "Orvantium 3D Player must exit, because a machine exception has occured"},
    {4, 2, 2, "Orvantium 3D Player: Out of Memory",
     "Orvantium 3D Player must exit.  Try increasing the application's memory size"},
    {5, 2, 2, "Orvantium 3D Player: An Application Error has occured",
     "Orvantium 3D Player must exit, because an application error has occured"},
    {6, 2, 2, "Orvantium 3D Player: An Internal Error has occured",
     "Orvantium 3D Player must exit, because an application internal error has occured"},
    {7, 1, 2, "Orvantium 3D Player: A System Error has occured",
     "Orvantium 3D Player must close, because a system error has occured"},
    {8, 1, 2, "Orvantium 3D Player: Out of Memory",
     "Orvantium 3D Player must close.  Try closing other open applets, or increasing the application's memory "
     "size"},
    {9, 1, 2, "Orvantium 3D Player: An Application Error has occured",
     "Orvantium 3D Player must close, because an application error has occured"},
    {10, 1, 2, "Orvantium 3D Player: An Internal Error has occured",
     "Orvantium 3D Player must close, because an application internal error has occured"},
    {11, 1, 1, "Orvantium 3D Player: A window is missing from the EMBED tag",
     "This applet contains pictures that do not have corresponding EMBED tags in the web page's HTML.  Please "
     "contact the author of this web page"},
    {12, 1, 1, "Orvantium 3D Player: Not an applet file",
     "The selected file is not recognized as an applet file.  The file's contents may be damaged"},
    {13, 1, 1, "Orvantium 3D Player: Incomplete applet file",
     "The applet file appears to be incomplete.  Try reloading the applet or the web page.  If you continue to "
     "see this error, try emptying your web browser's cache"},
    {14, 1, 1, "Orvantium 3D Player: Unsupported file version number",
     "Please install the latest version of this player from http://www.orvantium.example/player/download .  The "
     "applet has a version number that this player does not support"},
    {15, 1, 1, "Orvantium 3D Player: Obsolete version",
     "Please install the latest version of this player from http://www.orvantium.example/player/download .  The "
     "applet cannot be opened"},
    {16, 0, 1, "Orvantium 3D Player: Obsolescent version",
     "The applet can be opened, but a newer version of this player is available from "
     "http://www.orvantium.example/player/download and is recommended to view the file"},
    {17, 1, 2, "Orvantium 3D Player: An Internal Error has occured",
     "Orvantium 3D Player must close, because an internal bad case error has occured"},
    {18, 0, 2, "Orvantium 3D Player: Program Statistics", "Available benchmarking information"},
    {19, 1, 1, "Orvantium 3D Player: Expired applet file",
     "The applet file is in an old format and has expired.  If you are the author of the applet, visit "
     "Orvantium's web site at http://www.orvantium.example to download a newer version of Orvantium Studio"},
    {20, 0, 2, "Orvantium 3D Player", ""},
    {21, 1, 1, "Orvantium 3D Player: Information", "This applet requires a newer version of the Orvantium Player"},
};

// A type added to the enumeration without a case here stops the build, so the loop below can't
// silently skip it.
static_assert(std::size(kRows) == kErrTypeCount, "one case per error type");

TEST(ErrorRows, EveryRowIsExact) {
  for (size_t i = 0; i < std::size(kRows); ++i) {
    const RowCase& c = kRows[i];
    SCOPED_TRACE(c.type);
    // Catches a case put in the wrong place: index 0 must hold type 1 and index 20 must hold type
    // 21.
    EXPECT_EQ(c.type, int(i) + 1) << "the cases run through the types in order";
    const ErrorRow* row = Error_row(ErrType(c.type));
    // An ASSERT, because the lines after it read through the pointer.
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->severity, c.severity);
    EXPECT_EQ(row->detail, c.detail);
    EXPECT_STREQ(row->title, c.title);
    EXPECT_STREQ(row->message, c.message);
  }
}

// Rows whose texts hold an address of our own choosing: the fixed text around it is exact.
TEST(ErrorRows, TextsAroundTheWebAddressesAreExact) {
  // The message is split into a fixed head and a fixed tail, and what lies between them is checked
  // only for its form.
  struct Case {
    int type, severity, detail;
    const char* title;
    const char* head;
    const char* tail;
  } cases[] = {
      {14, 1, 1, "Orvantium 3D Player: Unsupported file version number",
       "Please install the latest version of this player from ",
       " .  The applet has a version number that this player does not support"},
      {15, 1, 1, "Orvantium 3D Player: Obsolete version", "Please install the latest version of this player from ",
       " .  The applet cannot be opened"},
      {16, 0, 1, "Orvantium 3D Player: Obsolescent version",
       "The applet can be opened, but a newer version of this player is available from ",
       " and is recommended to view the file"},
      {19, 1, 1, "Orvantium 3D Player: Expired applet file",
       "The applet file is in an old format and has expired.  If you are the author of the applet, visit "
       "Orvantium's web site at ",
       " to download a newer version of Orvantium Studio"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const ErrorRow* row = Error_row(ErrType(c.type));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->severity, c.severity);
    EXPECT_EQ(row->detail, c.detail);
    EXPECT_STREQ(row->title, c.title);
    std::string message = row->message;
    std::string head = c.head, tail = c.tail;
    // The strict comparison does two jobs: it proves that the address isn't empty, and it keeps
    // the unsigned subtractions below from wrapping round.
    ASSERT_GT(message.size(), head.size() + tail.size());
    EXPECT_EQ(message.substr(0, head.size()), head);
    EXPECT_EQ(message.substr(message.size() - tail.size()), tail);
    // Cuts out the middle: it starts where the head ends, and its length is the whole size less
    // both fixed parts.
    std::string address = message.substr(head.size(), message.size() - head.size() - tail.size());
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
    EXPECT_EQ(address.find(' '), std::string::npos) << address;
  }
}

// The about row is the one with detail mode 0, which the DetailModeZero test below relies on. The
// two spaces in the prefix tell its title from the ones that go on with a colon.
TEST(ErrorRows, AboutRowIsANotice) {
  const ErrorRow* row = Error_row(kErrAbout);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->severity, 0);
  EXPECT_EQ(row->detail, 0);
  EXPECT_EQ(std::string(row->title).rfind("Orvantium 3D Player  ", 0), 0u);
}

// Valid types run from 1 to 21, so 0 and 22 are the nearest values outside, and -1 shows that a
// negative type isn't used as an index.
TEST(ErrorRows, OutOfRangeTypesHaveNoRow) {
  EXPECT_EQ(Error_row(ErrType(0)), nullptr);
  EXPECT_EQ(Error_row(ErrType(22)), nullptr);
  EXPECT_EQ(Error_row(ErrType(-1)), nullptr);
}

// Alerts pile up in a list that outlives a single test. Without the clearing, the checks for
// exactly one alert or for none would count those of earlier tests.
class OVErrorTest : public testing::Test {
 protected:
  void SetUp() override { ovtest::Clear_alerts(); }
};

// With a null format the message gets a full stop, then a blank line and the position. Detail mode
// 2 prints the code even when it is 0, as long as a file name is given.
TEST_F(OVErrorTest, OutOfMemoryWithoutFormatEndsWithCodeAndPosition) {
  auto report = Run_to_exit([] { OVError(kErrOutOfMemory, 0, "alloc.cpp", 53, nullptr); });
  EXPECT_EQ(report.status, -1);
  EXPECT_EQ(report.output,
            "Orvantium 3D Player must close.  Try closing other open applets, or increasing the application's "
            "memory size.\n\n[0] alloc.cpp:53");
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].title, "Orvantium 3D Player: Out of Memory");
  // The alert carries the same text as the console, so both come from one assembled string.
  EXPECT_EQ(Alerts()[0].text, report.output);
}

// With a format, a colon and a blank line replace the full stop. The detail's own final newline is
// kept, so three newlines stand before the bracket: one from the format and two from the
// separator.
TEST_F(OVErrorTest, ApplicationErrorWithFormat) {
  auto report = Run_to_exit(
      [] { OVError(kErrApplication, 0, "open.cpp", 7, "error opening file: %s\n", "/tmp/x.ovvm"); });
  EXPECT_EQ(report.status, -1);
  EXPECT_EQ(report.output,
            "Orvantium 3D Player must close, because an application error has occured:\n\n"
            "error opening file: /tmp/x.ovvm\n\n\n[0] open.cpp:7");
}

// The row for this type has detail mode 1, so file.cpp and 9 appear in neither text. Code 0 adds
// nothing at all, while 42 adds a blank line and [42].
TEST_F(OVErrorTest, DetailModeOneShowsCodeOnlyWhenNonZero) {
  auto without = Run_to_exit([] { OVError(kErrNotApplet, 0, "file.cpp", 9, "bad %d", 1); });
  EXPECT_EQ(without.output,
            "The selected file is not recognized as an applet file.  The file's contents may be damaged:\n\nbad 1");
  auto with = Run_to_exit([] { OVError(kErrNotApplet, 42, "file.cpp", 9, "bad %d", 1); });
  EXPECT_EQ(with.output,
            "The selected file is not recognized as an applet file.  The file's contents may be damaged:\n\nbad 1"
            "\n\n[42]");
}

// Without a file name, mode 2 behaves like mode 1: line number 3 is dropped, and code 0, which
// would show beside a position, is left out too.
TEST_F(OVErrorTest, DetailModeTwoWithoutFileShowsOnlyNonZeroCode) {
  auto zero = Run_to_exit([] { OVError(kErrInternal, 0, nullptr, 3, "x"); });
  EXPECT_EQ(zero.output,
            "Orvantium 3D Player must close, because an application internal error has occured:\n\nx");
  auto code = Run_to_exit([] { OVError(kErrInternal, 5, nullptr, 3, "x"); });
  EXPECT_EQ(code.output,
            "Orvantium 3D Player must close, because an application internal error has occured:\n\nx\n\n[5]");
}

// This row's message is empty, so the colon and blank line are left out and the text starts with
// the detail itself. Severity 0 makes the call return, which is why no Run_to_exit is needed.
TEST_F(OVErrorTest, NoticeWithEmptyMessageReturns) {
  testing::internal::CaptureStdout();
  OVError(kErrNotice, 0, "n.cpp", 1, "frames: %d", 12);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, "frames: 12\n\n[0] n.cpp:1");
  ASSERT_EQ(Alerts().size(), 1u);
  EXPECT_EQ(Alerts()[0].title, "Orvantium 3D Player");
}

// Every extra argument is set to something visible, so a leak of any of them would show. The
// output equals the bare message, without even the full stop that a null format adds in other
// modes.
TEST_F(OVErrorTest, DetailModeZeroIgnoresFormatCodeAndPosition) {
  testing::internal::CaptureStdout();
  OVError(kErrAbout, 99, "a.cpp", 1, "dropped %d", 1);
  std::string output = testing::internal::GetCapturedStdout();
  EXPECT_EQ(output, Error_row(kErrAbout)->message);
}

// A type without a row prints nothing, raises no alert and returns to the caller, even with a
// non-zero code.
TEST_F(OVErrorTest, OutOfRangeTypesDoNothing) {
  for (int type : {0, 22}) {
    testing::internal::CaptureStdout();
    OVError(ErrType(type), 1, "x.cpp", 1, "nothing");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  }
  EXPECT_TRUE(Alerts().empty());
}

// The detail is expanded once. If the result were used as a format again, the %d and %s inside it
// would read arguments that don't exist.
TEST_F(OVErrorTest, PercentInDetailIsPrintedUnchanged) {
  auto report = Run_to_exit([] { OVError(kErrNewerPlayer, 0, nullptr, 0, "%s", "100%d %s"); });
  EXPECT_EQ(report.output, "This applet requires a newer version of the Orvantium Player:\n\n100%d %s");
}

// The text stops at kErrorTextSize - 1 characters, which leaves room for the terminator. The last
// character is still an x, so the cut fell inside the detail and the closing [7] long.cpp:1 was
// lost. The run ends with -1 all the same.
TEST_F(OVErrorTest, LongTextIsCutAtTheBuffer) {
  std::string detail(5000, 'x');
  auto report = Run_to_exit([&] { OVError(kErrApplication, 7, "long.cpp", 1, "%s", detail.c_str()); });
  EXPECT_EQ(report.status, -1);
  EXPECT_EQ(report.output.size(), size_t(kErrorTextSize - 1));
  EXPECT_EQ(report.output.back(), 'x');
}

// A valid pointer returns normally, so that call needs no wrapper. Null takes the out-of-memory
// path and ends the run.
TEST_F(OVErrorTest, CheckAllocationReportsNullOnly) {
  int block = 0;
  Check_allocation(&block, "c.cpp", 1);
  auto report = Run_to_exit([] { Check_allocation(nullptr, "c.cpp", 2); });
  EXPECT_EQ(report.status, -1);
  EXPECT_EQ(Alerts().back().title, "Orvantium 3D Player: Out of Memory");
}

// The functions return the number of characters written: 12-ab gives 5, and the ten characters of
// the text plus two brackets give 12.
TEST(Console, PrintfReturnsCountAndWritesTheStreams) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(OVPrintf("%d-%s", 12, "ab"), 5);
  char text[] = "one string";
  EXPECT_EQ(OVPrintf("[%s]", text), 12);
  std::fflush(stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "12-ab[one string]");
  testing::internal::CaptureStderr();
  EXPECT_EQ(OVErrPrintf("e%c", '!'), 2);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "e!");
}

}  // namespace
