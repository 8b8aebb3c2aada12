// The tree reader's token rules: blanks, line starts, words, numbers, names, booleans and the end of the text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "asm_test_support.h"

namespace {

using asmtest::Invalid;

class AsmTokens : public asmtest::AsmTest {
 protected:
  void Text(const std::string& text) {
    Init_asms();
    Load_asm_text(text);
  }
};

TEST_F(AsmTokens, MnemonicSkipsWhiteSpaceAndCountsLineBreaks) {
  Text(" \t\r\n\n abc\r\ndef");
  std::string mnemonic;
  Assemble_mnemonic(&mnemonic);
  EXPECT_EQ(mnemonic, "abc");
  EXPECT_EQ(Get_asm_line_number(), 3);  // CR LF counts twice
  Assemble_mnemonic(&mnemonic);
  EXPECT_EQ(mnemonic, "def");
  EXPECT_EQ(Get_asm_line_number(), 5);
}

TEST_F(AsmTokens, RunsOfBlanksOfAnyLengthAreSkippedToTheirEnd) {
  for (size_t blanks : {2, 8, 9, 16, 17, 23}) {
    SCOPED_TRACE(blanks);
    std::string run(blanks, ' ');
    Text("abc\n" + run + "def" + run + "\tghi" + run);
    std::string mnemonic;
    for (const char* expected : {"abc", "def", "ghi"}) {
      Assemble_mnemonic(&mnemonic);
      EXPECT_EQ(mnemonic, expected);
    }
    EXPECT_EQ(Get_asm_line_number(), 1);
    Match_whitespace();  // a run that ends the text stops at its end
    EXPECT_EQ(Asm_remaining(), 0);
  }
}

TEST_F(AsmTokens, WordNeedsExactlyOneBlankUnlessItStartsALine) {
  Text("abc 12 ");
  std::string word;
  Match_mnemonic("abc");
  Assemble_string(&word);
  EXPECT_EQ(word, "12");

  Text("abc  12 ");
  Match_mnemonic("abc");
  EXPECT_TRUE(Invalid([] { Assemble_number(); }));

  Text("abc12 ");
  Match_mnemonic("abc");
  EXPECT_TRUE(Invalid([] { Assemble_number(); }));

  Text("abc\n7 ");
  Match_mnemonic("abc");
  Match_whitespace();
  EXPECT_EQ(Assemble_number(), 7);  // at a line start no blank comes first

  Text("abc\n 7 ");
  Match_mnemonic("abc");
  Match_whitespace();
  EXPECT_TRUE(Invalid([] { Assemble_number(); }));  // the blank was white space ending the skip
}

TEST_F(AsmTokens, WhiteSpaceStartsALineWhenItEndsWithALineBreak) {
  struct white_case {
    const char* white;  // between "abc" and the number 7
    long lines;         // line breaks counted
    bool line_start;    // the number starts a line, so no blank may come first
  };
  const white_case cases[] = {
      {"\n", 1, true},         {"\n  ", 1, false},        {"   \n", 1, true},     {"\r\n\t", 2, false},
      {"  \n    \n", 2, true}, {" \t \v\f ", 0, false}, {"\n\t\r", 2, true},   {"\t", 0, false},
  };
  for (const white_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.white)));
    Text(std::string("abc") + c.white + "7 ");
    Match_mnemonic("abc");
    Match_whitespace();
    EXPECT_EQ(Get_asm_line_number(), c.lines);
    if (c.line_start) {
      EXPECT_EQ(Assemble_number(), 7);
    } else {
      EXPECT_TRUE(Invalid([] { Assemble_number(); }));  // the white space ended with no line break
    }
    // A mnemonic after the same white space is read either way, with the same count.
    Text(std::string("abc") + c.white + "def");
    Match_mnemonic("abc");
    EXPECT_EQ(Assemble_mnemonic_key(), Asm_key("def"));
    EXPECT_EQ(Get_asm_line_number(), c.lines);
  }
}

TEST_F(AsmTokens, WordCutByTheEndIsInvalid) {
  // Numbers cut anywhere (after the sign, in the digits, before a blank), also by an end character inside.
  for (const char* text : {"12", "", "-", "+", "-12", "7x", "12\x04 "}) {
    SCOPED_TRACE(text);
    Text(text);
    EXPECT_TRUE(Invalid([] { Assemble_number(); }));
  }
  // Mnemonics with fewer than three characters before the end.
  for (const char* text : {"ab", "", "a", " ab", "a\x04" "bc", "ab\x04" "c"}) {
    SCOPED_TRACE(text);
    Text(text);
    std::string mnemonic;
    EXPECT_TRUE(Invalid([&] { Assemble_mnemonic(&mnemonic); }));
    Text(text);
    EXPECT_TRUE(Invalid([] { Assemble_mnemonic_key(); }));
  }
}

TEST_F(AsmTokens, MnemonicIsAnyThreeCharactersAfterTheWhiteSpace) {
  struct mnemonic_case {
    const char* text;      // "abc", the white space, the mnemonic and a number
    const char* mnemonic;  // the three characters taken
    long lines;            // line breaks counted
  };
  const mnemonic_case cases[] = {
      {"abc def 5 ", "def", 0},        {"abcdef 5 ", "def", 0},         {"abc a\tb 5 ", "a\tb", 0},
      {"abc ab  5 ", "ab ", 0},         {"abc \x80yz 5 ", "\x80yz", 0}, {"abc xy\xff 5 ", "xy\xff", 0},
      {"abc  def 5 ", "def", 0},       {"abc \tdef 5 ", "def", 0},      {"abc !~\x7f 5 ", "!~\x7f", 0},
      {"abc\ndef 5 ", "def", 1},       {"abc\n      def 5 ", "def", 1}, {"abc\n  a\nb 5 ", "a\nb", 1},
      {"abc\n\ndef 5 ", "def", 2},     {"abc\n \tdef 5 ", "def", 1},   {"abc\n\r\n def 5 ", "def", 3},
      {"abc\r\ndef 5 ", "def", 2},     {"abc\n" "                  def 5 ", "def", 1},
  };
  for (const mnemonic_case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    Text(c.text);
    Match_mnemonic("abc");
    std::string mnemonic;
    Assemble_mnemonic(&mnemonic);
    EXPECT_EQ(mnemonic, c.mnemonic);
    EXPECT_EQ(Get_asm_line_number(), c.lines);
    EXPECT_EQ(Assemble_number(), 5);  // the mnemonic took its three characters and no more
    Text(c.text);
    Match_mnemonic("abc");
    EXPECT_EQ(Assemble_mnemonic_key(), Asm_key(c.mnemonic));
    EXPECT_EQ(Get_asm_line_number(), c.lines);
    EXPECT_EQ(Assemble_number(), 5);
  }
}

TEST_F(AsmTokens, NumbersEndAtAnyWhiteSpaceAndLeaveIt) {
  for (const char* number : {"7", "42", "1234567", "12345678", "-3"}) {
    for (const char* white : {" ", "\t", "\n", "\r", "\v", "\f", "\n  "}) {
      SCOPED_TRACE(testing::PrintToString(std::string(number) + white));
      Text(std::string("\n") + number + white + "abc");
      Match_whitespace();
      EXPECT_EQ(Assemble_number(), std::atol(number));
      EXPECT_EQ(Get_asm_line_number(), 1);  // the white space after the digits is not skipped by the number
      EXPECT_EQ(Assemble_mnemonic_key(), Asm_key("abc"));
      EXPECT_EQ(Get_asm_line_number(), white[0] == '\n' || white[0] == '\r' ? 2 : 1);
    }
  }
  // Digits that other characters follow are read with them as one word.
  for (const char* text : {"abc 7x def", "abc 7- def", "abc 7\x80 def", "abc 78 def", "abc 1234567x def",
                           "abc 12\x80 def", "abc 123:4 def"}) {
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    Text(text);
    Match_mnemonic("abc");
    EXPECT_EQ(Assemble_number(), std::atol(text + 4));
    EXPECT_EQ(Assemble_mnemonic_key(), Asm_key("def"));
  }
}

TEST_F(AsmTokens, TheEndCharacterEndsTheText) {
  Text(std::string("nil\x04 12 "));
  Match_mnemonic("nil");
  EXPECT_EQ(Asm_remaining(), 0);
  EXPECT_TRUE(Invalid([] { Assemble_number(); }));
}

TEST_F(AsmTokens, TheInputIsTakenWholeUpToItsEndCharacter) {
  // Over a megabyte, so that it is read in several pieces and many refills of the stream.
  std::string body;
  while (body.size() < (size_t(3) << 19)) body += "nop ili 12345\n";
  for (const std::string& tail : {std::string(), std::string("\x04srf 1")}) {
    asmtest::Set_input(body + "end" + tail);
    Init_asms();
    Load_asm_input();
    EXPECT_EQ(Asm_remaining(), int64_t(body.size() + 3));
    Match_mnemonic("nop");
  }
}

TEST_F(AsmTokens, NumbersReadAsAtolDoes) {
  struct Case {
    const char* word;
    int64_t value;
  };
  const Case cases[] = {
      {"0", 0},   {"-17", -17}, {"+5", 5},     {"12abc", 12}, {"abc", 0},
      {"-", 0},   {"007", 7},   {"2147483648", 2147483648LL}, {"99999999999999999999999", INT64_MAX},
      {"9223372036854775807", INT64_MAX}, {"9223372036854775808", INT64_MAX}, {"-9223372036854775808", -INT64_MAX},
      {"12\xb0", 12},          {"999999999999999999", 999999999999999999LL},
      {"0000000000000000000000012", 12}, {"1000000000000000000", 1000000000000000000LL},
      // Digits beside the characters just outside '0' to '9', and at every length around eight.
      {"45:6", 45}, {"3/4", 3},  {"7\xff" "1", 7}, {"9\xfa" "5", 9}, {"-0", 0},
      {"1234567", 1234567},     {"12345678", 12345678}, {"87654321x", 87654321}, {"123456789", 123456789},
  };
  for (const Case& c : cases) {
    Text(std::string("\n") + c.word + " ");
    Match_whitespace();
    EXPECT_EQ(Assemble_number(), c.value) << c.word;
  }
}

TEST_F(AsmTokens, TypedNumbersKeepTheirLowBits) {
  Text("\n300 -1 4294967297 200 ");
  Match_whitespace();
  EXPECT_EQ(Assemble_byte(), 44);           // 300 mod 256
  EXPECT_EQ(Assemble_char(), char(-1));     // low 8 bits as a signed character
  EXPECT_EQ(Assemble_integer(), 1);         // 2^32 + 1 keeps its low 32 bits
  EXPECT_EQ(Assemble_char(), char(-56));    // 200 as a signed character
}

TEST_F(AsmTokens, ScalarsAndDoublesReadAsAtofDoes) {
  Text("\n0.1 0.1 1e-3x -inf nan junk ");
  Match_whitespace();
  EXPECT_EQ(Assemble_scalar(), 0.1f);
  EXPECT_EQ(Assemble_double(), 0.1);
  EXPECT_EQ(Assemble_double(), 1e-3);
  EXPECT_EQ(Assemble_scalar(), -std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isnan(Assemble_double()));
  EXPECT_EQ(Assemble_double(), 0.0);
}

TEST_F(AsmTokens, BooleanIsOneBlankAndOneCharacter) {
  Text(" 1 0 x 11");
  EXPECT_TRUE(Assemble_boolean());   // always one blank, even at the start of the text
  EXPECT_FALSE(Assemble_boolean());
  EXPECT_FALSE(Assemble_boolean());  // any character other than 1 is false
  EXPECT_TRUE(Assemble_boolean());
  EXPECT_TRUE(Invalid([] { Assemble_boolean(); }));  // "1" is no blank
}

TEST_F(AsmTokens, BooleanAtTheEndIsInvalid) {
  Text(" ");
  EXPECT_TRUE(Invalid([] { Assemble_boolean(); }));
}

TEST_F(AsmTokens, NamesAreQuotedOrEmpty) {
  Text("\n\"a b\x01\" \"\" x");
  Match_whitespace();
  std::string name;
  EXPECT_TRUE(Assemble_name(&name));
  EXPECT_EQ(name, "a b\x01");
  EXPECT_TRUE(Assemble_name(&name));
  EXPECT_EQ(name, "");
  EXPECT_FALSE(Assemble_name(&name));  // no quote: the empty name, nothing more consumed
  EXPECT_EQ(name, "");
  EXPECT_EQ(Asm_remaining(), 1);
}

TEST_F(AsmTokens, NameCutByTheEndIsInvalid) {
  Text("\n\"unfinished");
  Match_whitespace();
  std::string name;
  EXPECT_TRUE(Invalid([&] { Assemble_name(&name); }));
}

TEST_F(AsmTokens, IndexZeroIsInvalid) {
  Text("\n0 ");
  Match_whitespace();
  EXPECT_TRUE(Invalid([] { Assemble_index(); }));
}

TEST_F(AsmTokens, MatchersRefuseOtherTokens) {
  Text("Orvantium bgx");
  Match_string("Orvantium");
  Match_space();
  EXPECT_TRUE(Invalid([] { Match_pseudo_mnemonic("bgn"); }));
  Text(" bgn");
  EXPECT_TRUE(Invalid([] { Match_pseudo_mnemonic("bgn"); }));  // no white space is skipped before it
}

TEST_F(AsmTokens, NestingDeeperThanTheLimitIsInvalid) {
  Init_asms();
  EXPECT_TRUE(Invalid([] {
    Asm_nesting outer(1);
    Asm_nesting inner(1);
  }));
}

}  // namespace
