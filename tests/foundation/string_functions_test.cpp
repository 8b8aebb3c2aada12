// Text helpers: trimming, upper case, lines, tokens, hexadecimal, URL escapes and printf into strings.
#include "foundation/string_functions.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Two expected texts are kept because the forms disagree in one case: an all-blank text trimmed at
// its end alone stays whole as a std::string but becomes empty as a zero-terminated buffer.
struct TrimCase {
  std::string in;
  bool leading;
  bool trailing;
  std::string out;         // the std::string versions
  std::string buffer_out;  // the zero-terminated version
};

TEST(TrimWhitespace, AllThreeFormsTrimTheChosenEnds) {
  const TrimCase cases[] = {
      {"  a b \t", true, true, "a b", "a b"},
      {"  a b \t", true, false, "a b \t", "a b \t"},
      {"  a b \t", false, true, "  a b", "  a b"},
      {"\v\f\r\n x", true, true, "x", "x"},
      {"   ", true, true, "", ""},
      {"   ", true, false, "", ""},
      {"   ", false, true, "   ", ""},  // the string forms keep an all-blank text when trimming the end alone
      {"", true, true, "", ""},
      {"a", false, false, "a", "a"},
  };
  for (const TrimCase& c : cases) {
    std::string in_place = c.in;
    TrimWhitespace(&in_place, c.leading, c.trailing);
    EXPECT_EQ(in_place, c.out) << "[" << c.in << "] " << c.leading << c.trailing;
    EXPECT_EQ(TrimWhitespace(c.in, c.leading, c.trailing), c.out);
    // The char form edits its argument in place, so it gets a writable copy, with the terminator
    // that the vector does not add by itself.
    std::vector<char> buffer(c.in.begin(), c.in.end());
    buffer.push_back('\0');
    TrimWhitespace(buffer.data(), c.leading, c.trailing);
    EXPECT_EQ(std::string(buffer.data()), c.buffer_out) << "[" << c.in << "] " << c.leading << c.trailing;
  }
}

TEST(ToUpper, UpperCasesAsciiLettersOnly) {
  // The byte 0xE9 lies outside ASCII and must come through unchanged, whatever the locale might
  // call it.
  std::string s = "a/b-z 1\xe9";
  ToUpper(&s);
  EXPECT_EQ(s, "A/B-Z 1\xe9");
  EXPECT_EQ(ToUpper(std::string("Backend/UseOpenGL")), "BACKEND/USEOPENGL");
}

// Reads all lines of bytes with FReadLine, recording each result.
std::vector<std::pair<bool, std::string>> Read_lines(const std::string& bytes) {
  // fmemopen wants a writable pointer, which the const parameter cannot give. The copy must
  // outlive the stream, which reads from it directly.
  std::string copy = bytes;
  FILE* f = fmemopen(copy.data(), copy.size(), "rb");
  std::vector<std::pair<bool, std::string>> lines;
  // The stale text shows that FReadLine resets the line even when there is nothing to read: empty
  // input must give an empty line, not this one.
  std::string line = "stale";
  bool more = true;
  // The result is recorded before the loop ends, because a false result can still carry text: the
  // last line without a break arrives that way, like the "d" below.
  while (more) {
    more = FReadLine(line, f);
    lines.emplace_back(more, line);
  }
  std::fclose(f);
  return lines;
}

using Lines = std::vector<std::pair<bool, std::string>>;

// A carriage return and a line feed in either order make one break, while two equal characters
// make two. So "a\n\rb" gives a and b with nothing between, but "c\r\rd" gives c, an empty line
// and then d. A break at the very end is followed by one more result, false and empty.
TEST(FReadLine, EachKindOfLineBreakCountsOnce) {
  EXPECT_EQ(Read_lines("ab\r\ncd\n\n"), (Lines{{true, "ab"}, {true, "cd"}, {true, ""}, {false, ""}}));
  EXPECT_EQ(Read_lines("a\n\rb\rc\r\rd"), (Lines{{true, "a"}, {true, "b"}, {true, "c"}, {true, ""}, {false, "d"}}));
  EXPECT_EQ(Read_lines(""), (Lines{{false, ""}}));
  EXPECT_EQ(Read_lines("last\r"), (Lines{{true, "last"}, {false, ""}}));
}

// Next_token takes the token and its delimiter off the front of source, so the loop ends by using
// source up. From "a,,b" it takes "a" and leaves ",b", then takes an empty token and leaves "b",
// then takes "b" and still returns true.
TEST(NextToken, AdjacentDelimitersGiveEmptyTokens) {
  std::string source = "a,,b";
  std::string token;
  std::vector<std::string> tokens;
  while (Next_token(source, token, ",")) tokens.push_back(token);
  EXPECT_EQ(tokens, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(source, "");

  // The delimiter text is a set of characters, not a sequence: the blank alone ends "x", although
  // "; " as a whole does not occur in the source.
  source = "x y;z";
  EXPECT_TRUE(Next_token(source, token, "; "));
  EXPECT_EQ(token, "x");
  EXPECT_EQ(source, "y;z");
  // A lone delimiter gives one empty token and leaves nothing, so the next call returns false. A
  // delimiter at the end therefore adds no extra empty token.
  source = ",";
  EXPECT_TRUE(Next_token(source, token, ","));
  EXPECT_EQ(token, "");
  EXPECT_EQ(source, "");
  EXPECT_FALSE(Next_token(source, token, ","));
}

TEST(Hex, DigitsPairsAndInvalidCharacters) {
  // Where char is signed, '\xff' is negative, so this row also covers a lookup with a value below
  // zero.
  const std::pair<char, int> digits[] = {{'0', 0}, {'9', 9}, {'a', 10}, {'F', 15}, {'g', -1}, {' ', -1}, {'\xff', -1}};
  for (auto [c, value] : digits) EXPECT_EQ(HexCharToBinary(c), value) << c;

  // Results that hold a zero byte need an explicit length, since a plain literal would end at that
  // byte.
  const std::pair<const char*, std::string> cases[] = {
      {"0aFf1", std::string("\x0a\xff", 2)},     // the odd last digit is dropped
      {"", ""},
      {"00", std::string(1, '\0')},
      {"x1", std::string("\xf1", 1)},            // an invalid first digit counts as 255: 0xF0 | 1
      {"1x", std::string("\xff", 1)},            // an invalid second digit gives 0xFF
      {"7F80", std::string("\x7f\x80", 2)},
  };
  for (const auto& [hex, bytes] : cases) EXPECT_EQ(HexToBinary(hex), bytes) << hex;
}

TEST(URLEscape, KeepsTheSafeSetAndEscapesTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {" a\xe9", "+a%E9"},
      {"AZaz09.-_*", "AZaz09.-_*"},
      {"a/b?c=d&e%", "a%2Fb%3Fc%3Dd%26e%25"},
      {std::string("\0\x01\xff", 3), "%00%01%FF"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(URLEscape(in), out);
    std::string in_place = in;
    URLEscape(&in_place);
    EXPECT_EQ(in_place, out);
    // The round trip holds because a blank becomes a plus sign, which decodes to a blank again,
    // and each other escape is complete with two digits.
    EXPECT_EQ(URLUnescape(out), in);
  }
}

// A percent sign with fewer than two characters after it ends the decoding, and the partial escape
// is dropped: "a%2" gives "a". With two characters present, both are consumed even if they are not
// digits, so "%1zq" gives byte 1 and then q.
TEST(URLUnescape, DecodesPlusAndPairsAndStopsAtAShortEscape) {
  const std::pair<std::string, std::string> cases[] = {
      {"a%2", "a"},
      {"a%", "a"},
      {"a+b%41%4a", "a bAJ"},
      {"%zzq", std::string("\0q", 2)},  // strtol reads nothing of "zz"
      {"%1zq", "\x01q"},                // strtol stops at z
      {"100%", "100"},
  };
  for (const auto& [in, out] : cases) {
    EXPECT_EQ(URLUnescape(in), out) << in;
    std::string in_place = in;
    URLUnescape(&in_place);
    EXPECT_EQ(in_place, out);
  }
}

// The flag ties blanks to plus signs in both directions. With false, a blank becomes %20 and a
// plus sign in the text stays a plus sign when decoded; with true, each stands for the other. The
// short "%2" at the end is dropped in this form as well.
TEST(PercentEscape, BlanksAndPlusSignsStayPercentEscapesWhenAsked) {
  EXPECT_EQ(Percent_escape("a b+c/\xe9", false), "a%20b%2Bc%2F%E9");
  EXPECT_EQ(Percent_escape("a b", true), "a+b");
  EXPECT_EQ(Percent_unescape("a+b%20c%2", false), "a+b c");
  EXPECT_EQ(Percent_unescape("a+b", true), "a b");
}

// Calls string_vprintf twice on the same argument list, as a caller that formats once more would.
std::string Format_twice(std::string* first, const char* format, ...) {
  va_list args;
  va_start(args, format);
  *first = string_vprintf(format, args);
  // A va_list that has been read by a printf call may not be used again, so this second call only
  // works if string_vprintf formats from its own va_copy.
  std::string second = string_vprintf(format, args);
  va_end(args);
  return second;
}

TEST(StringPrintf, LongTextsKeepEveryArgument) {
  const std::string long_text(3000, 'x');
  EXPECT_EQ(string_printf("%s", long_text.c_str()), long_text);

  // A text that needs three regrowths, with arguments on both sides of the long one.
  const std::string longer(5000, 'y');
  // The arguments after the long text are the sensitive ones: a retry with an already used
  // argument list would print wrong values for -7 and "end". The full text has 3 + 5000 + 4 + 3 =
  // 5010 characters.
  std::string expected = "12|" + longer + "|-7|end";
  EXPECT_EQ(string_printf("%d|%s|%d|%s", 12, longer.c_str(), -7, "end"), expected);

  std::string first;
  EXPECT_EQ(Format_twice(&first, "%d|%s|%d|%s", 12, longer.c_str(), -7, "end"), expected);
  EXPECT_EQ(first, expected);
}

TEST(StringPrintf, ShortAndEdgeLengths) {
  EXPECT_EQ(string_printf("%s=%d", "a", 5), "a=5");
  EXPECT_EQ(string_printf("%s", ""), "");
  // These lengths surround 1024 bytes once the terminator is counted: 1023 characters need exactly
  // 1024 bytes, and 1024 characters need one more.
  for (size_t n : {1021u, 1022u, 1023u, 1024u}) EXPECT_EQ(string_printf("%s", std::string(n, 'z').c_str()).size(), n);
}

// Output that is too long is cut without an error, so a caller can't tell it from a complete text.
// The limit is inclusive: 65534 characters come back whole, and 100000 come back as their first
// 65534.
TEST(StringPrintf, TextsBeyondTheLargestBufferAreCut) {
  const std::string huge(100000, 'h');
  std::string text = string_printf("%s", huge.c_str());
  EXPECT_EQ(text.size(), 65534u);
  EXPECT_EQ(text, huge.substr(0, 65534));
  EXPECT_EQ(string_printf("%s", std::string(65534, 'k').c_str()).size(), 65534u);
}

}  // namespace
