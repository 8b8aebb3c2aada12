// Splitting a command line in place, with and without backslash escapes.
#include <string>
#include <vector>

#include "host/command_line.h"
#include "ov_test.h"

namespace {

using Strings = std::vector<std::string>;

// Splits a copy of line; checks the null entry after the arguments and returns them.
Strings Split(const std::string& line, bool escapes) {
  // The parsers write into the text and return pointers into it, so they get a private copy with
  // its own terminator.
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  // Filled with non-null pointers, and argc with -1, so the null entry and the count found
  // afterwards can only come from the parser.
  std::vector<char*> argv(kMaxCommandLineArguments + 1, text.data());
  int argc = -1;
  if (escapes)
    ParseCommandline(text.data(), argc, argv.data());
  else
    ParseWin32Commandline(text.data(), argc, argv.data());
  EXPECT_EQ(argv[argc], nullptr) << line;
  // Copies the arguments out while text is still alive; the pointers would dangle after the
  // return.
  return Strings(argv.begin(), argv.begin() + argc);
}

struct SplitCase {
  const char* line;
  Strings arguments;
};

TEST(CommandLine, SplitsAtWhiteSpaceOutsideQuotes) {
  // Quotes are removed only while an argument has no characters yet. Later ones stay in the text
  // but still protect blanks: a"b c"d is one argument with its quotes kept, while "a b"c loses
  // them and becomes a bc. Inside one kind of quote the other kind is an ordinary character, and
  // an unclosed quote runs to the end.
  const SplitCase cases[] = {
      {"Orvantium3D \"/tmp/my applets/a.ovvm\" -width 400",
       {"Orvantium3D", "/tmp/my applets/a.ovvm", "-width", "400"}},
      {"   two  \t\n words   ", {"two", "words"}},
      {"", {}},
      {" \t ", {}},
      {"a\"b c\"d", {"a\"b c\"d"}},
      {"\"a b\"c", {"a bc"}},
      {"'it\"s'", {"it\"s"}},
      {"\"it's\"", {"it's"}},
      {"\"\" x", {"", "x"}},
      {"\"open to the end", {"open to the end"}},
      {"a \"b\"\"c d\"", {"a", "b\"c d\""}},
      {"back\\ slash", {"back\\", "slash"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(Split(c.line, false), c.arguments) << c.line;
}

TEST(CommandLine, BackslashEscapesOnlyInTheEscapingSplit) {
  // A backslash takes effect only before a blank, a quote or another backslash; before any other
  // character, or at the end of the line, it stays. An escaped quote neither opens nor closes, so
  // \"a b\" splits at its blank.
  const SplitCase cases[] = {
      {"back\\ slash", {"back slash"}},
      {"\\\"a b\\\"", {"\"a", "b\""}},
      {"\"x \\\" y\" z", {"x \" y", "z"}},
      {"two\\\\ words", {"two\\", "words"}},
      {"keep\\n \\", {"keep\\n", "\\"}},
      {"\"a b\"c", {"a bc"}},
  };
  for (const SplitCase& c : cases) EXPECT_EQ(Split(c.line, true), c.arguments) << c.line;
}

// Quotes and escapes that reopen, nest, stand alone or meet other white space.
TEST(CommandLine, QuotesAndEscapesInCombination) {
  // Two empty pairs in a row still form one empty argument, because no character has been added
  // when the second pair opens. After the a of 'a'"b" the second pair is kept. Bytes above 127,
  // such as 0xa0, are text and do not split.
  const struct {
    const char* line;
    bool escapes;
    Strings arguments;
  } cases[] = {
      {"'a'\"b\"", false, {"a\"b\""}},
      {"\"a'b c'd\"", false, {"a'b c'd"}},
      {"x\"\" y", false, {"x\"\"", "y"}},
      {"\"\"\"\" z", false, {"", "z"}},
      {"a\vb\fc\rd", false, {"a", "b", "c", "d"}},
      {"caf\xe9 \xa0x", false, {"caf\xe9", "\xa0x"}},
      {"'a\\'b'", true, {"a'b"}},
      {"\"\\\\\"", true, {"\\"}},
      {"\\\t \\ ", true, {"\t", " "}},
      {"\\\\\\\\ end\\", true, {"\\\\", "end\\"}},
      {"\\\"x\\\"y z\"", true, {"\"x\"y", "z\""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Split(c.line, c.escapes), c.arguments) << c.line;
}

// Runs of quotes or backslashes as long as a page may pass: each character removed must not move the rest.
TEST(CommandLine, LongRunsOfRemovedCharactersSplitQuickly) {
  // About four million characters. Moving the rest of the line for each one removed would take on
  // the order of 10^13 byte moves, so the parser has to compact in one pass. The count is even, so
  // the quotes close again and " tail" becomes a separate argument; paired backslashes leave half
  // their number.
  constexpr size_t kLength = 1 << 22;
  const struct {
    char repeated;
    bool escapes;
    size_t kept;
  } cases[] = {{'"', false, 0}, {'\'', false, 0}, {'\\', true, kLength / 2}};
  for (const auto& c : cases) {
    Strings arguments = Split(std::string(kLength, c.repeated) + " tail", c.escapes);
    ASSERT_EQ(arguments.size(), 2u) << c.repeated;
    EXPECT_EQ(arguments[0], std::string(c.kept, c.repeated));
    EXPECT_EQ(arguments[1], "tail");
  }
}

TEST(CommandLine, StopsAtTheMostArgumentsWithoutANullEntry) {
  std::string line;
  for (int i = 0; i < 300; i++) line += "w" + std::to_string(i) + " ";
  std::vector<char> text(line.begin(), line.end());
  text.push_back('\0');
  char sentinel = 0;
  // One slot more than the limit, all pointing at the sentinel, so a write past the last argument
  // can be seen.
  std::vector<char*> argv(kMaxCommandLineArguments + 1, &sentinel);
  int argc = 0;
  ParseWin32Commandline(text.data(), argc, argv.data());
  ASSERT_EQ(argc, kMaxCommandLineArguments);
  EXPECT_STREQ(argv[0], "w0");
  EXPECT_STREQ(argv[255], "w255");
  // With 300 words the first 256 are kept and the slot after them is untouched. A full list has no
  // null entry, so callers must go by argc.
  EXPECT_EQ(argv[256], &sentinel);
}

TEST(CommandLine, ANullLineGivesNoArgument) {
  char sentinel = 0;
  char* argv[2] = {&sentinel, &sentinel};
  // Starts at a wrong count and a non-null entry, so both must be written even without a line;
  // argv therefore needs room for at least one pointer.
  int argc = 5;
  ParseWin32Commandline(nullptr, argc, argv);
  EXPECT_EQ(argc, 0);
  EXPECT_EQ(argv[0], nullptr);
  argc = 5;
  argv[0] = &sentinel;
  ParseCommandline(nullptr, argc, argv);
  EXPECT_EQ(argc, 0);
  EXPECT_EQ(argv[0], nullptr);
}

}  // namespace
