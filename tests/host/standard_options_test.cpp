// The standard options: removal wherever they stand, values, and the preferences file's renderer keys.
#include <cstdint>
#include <string>
#include <vector>

#include "host_fixture.h"

namespace hosttest {
namespace {

using Strings = std::vector<std::string>;

// A test case hands its arguments to Parse, which builds a fresh Arguments and lets
// ParseStandardArguments shrink count_ and the pointer array in place; Left and Terminator then
// read what remains. The settings themselves are globals that outlive a parse, so a test that
// parses more than once calls Reset_startup_state in between.
class StandardOptionsTest : public StartupTest {
 protected:
  // Parses texts; returns what parsing answered and keeps the arguments left.
  bool Parse(const Strings& texts) {
    // Held in a member because Left and Terminator read its array after Parse has returned.
    arguments_ = std::make_unique<Arguments>(texts);
    count_ = arguments_->count();
    return ParseStandardArguments(count_, arguments_->data());
  }
  Strings Left() const { return Texts(count_, arguments_->data()); }
  // The entry one past the last argument left. As in argv it must be null: when six arguments
  // shrink to one, the null has to stand at index 1.
  char* Terminator() const { return arguments_->data()[count_]; }

  std::unique_ptr<Arguments> arguments_;
  int count_ = 0;
};

TEST_F(StandardOptionsTest, RemovesOptionsWithTheirValuesWhereverTheyStand) {
  struct Case {
    Strings arguments;
    Strings left;
  };
  // Names match whole and by case, so "-Width", "--bench" and "-bench2" stay, and so does the "5"
  // after "-Width", which nothing has claimed as a value.
  const Case cases[] = {
      {{"-width", "640", "foo", "-height", "480", "-bench"}, {"foo"}},
      {{"a", "-bench", "b", "-log_sysinfo", "c"}, {"a", "b", "c"}},
      {{"-bench", "-install", "-log_sysinfo"}, {}},
      {{"x", "-frames", "3", "-starting_frame", "2", "-renderer", "t3d"}, {"x"}},
      {{"-Width", "5", "--bench", "-bench2", "bench"}, {"-Width", "5", "--bench", "-bench2", "bench"}},
      {{"-rm", "1", "a,b", "-unknown"}, {"-rm", "1", "a,b", "-unknown"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    Reset_startup_state();
    EXPECT_TRUE(Parse(c.arguments));
    EXPECT_EQ(Left(), c.left);
    EXPECT_EQ(count_, static_cast<int>(c.left.size()));
    EXPECT_EQ(Terminator(), nullptr) << "the terminating entry moves down with the others";
  }
}

TEST_F(StandardOptionsTest, StoresEachOptionInItsSetting) {
  ASSERT_TRUE(Parse({"-width", "640", "foo", "-height", "480", "-bench", "-frames", "12", "-starting_frame",
                     "7", "-log_sysinfo", "-install", "-renderer", "t3d"}));
  // A size is stored twice: in s_StandardArguments, where a flag tells a given size from none, and
  // in g_h_size or g_v_size.
  EXPECT_TRUE(s_StandardArguments.width_set);
  EXPECT_EQ(s_StandardArguments.width, 640);
  EXPECT_EQ(g_h_size, 640);
  EXPECT_TRUE(s_StandardArguments.height_set);
  EXPECT_EQ(s_StandardArguments.height, 480);
  EXPECT_EQ(g_v_size, 480);
  EXPECT_TRUE(g_benchmark);
  EXPECT_EQ(g_num_frames, 12);
  EXPECT_EQ(starting_frame_number, 7);
  EXPECT_TRUE(g_log_sysinfo);
  EXPECT_TRUE(g_bInstall);
  EXPECT_EQ(g_strForcedRenderer, "t3d");
  EXPECT_EQ(Left(), Strings{"foo"});
}

TEST_F(StandardOptionsTest, LeavesSettingsAloneWithoutOptions) {
  ASSERT_TRUE(Parse({"foo"}));
  EXPECT_FALSE(s_StandardArguments.width_set);
  EXPECT_FALSE(s_StandardArguments.height_set);
  EXPECT_FALSE(g_benchmark);
  EXPECT_FALSE(g_log_sysinfo);
  EXPECT_FALSE(g_bInstall);
  EXPECT_EQ(g_num_frames, 0);
  // The first frame starts out as 1, not 0 like the frame count, so a lost reset and a lost
  // default both show here.
  EXPECT_EQ(starting_frame_number, 1);
  EXPECT_EQ(g_strForcedRenderer, "");
}

TEST_F(StandardOptionsTest, ReadsNumbersInBaseZero) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Numbers read as strtol does in base 0: "0x" starts hex, a leading 0 octal ("010" is 8), and
  // reading stops at the first character that doesn't fit, so "09" is 0 and "12abc" is 12.
  // 4294967312 is 2^32 + 16; cutting it to 32 bits would give 16, where INT32_MAX is wanted.
  const Case cases[] = {{"400", 400}, {"0x100", 256}, {"0X1f", 31}, {"010", 8},  {"-5", -5},
                        {"abc", 0},   {"12abc", 12},  {"", 0},      {" 7", 7}, {"09", 0},
                        // out of the 32-bit range: the nearest end of it, never the value modulo 2^32
                        {"4294967312", INT32_MAX}, {"0x100000010", INT32_MAX}, {"-4294967295", INT32_MIN},
                        {"99999999999999999999", INT32_MAX}, {"2147483648", INT32_MAX}, {"-2147483648", INT32_MIN}};
  for (const Case& c : cases) {
    Reset_startup_state();
    ASSERT_TRUE(Parse({"-width", c.text, "-height", c.text, "-frames", c.text, "-starting_frame", c.text}));
    // Set even for "abc" and "": a value without digits counts as a given 0, not as a missing
    // option.
    EXPECT_TRUE(s_StandardArguments.width_set) << c.text;
    EXPECT_EQ(s_StandardArguments.width, c.value) << c.text;
    EXPECT_EQ(s_StandardArguments.height, c.value) << c.text;
    EXPECT_EQ(g_num_frames, c.value) << c.text;
    EXPECT_EQ(starting_frame_number, c.value) << c.text;
  }
}

TEST_F(StandardOptionsTest, TheLaterOfTwoValuesWins) {
  ASSERT_TRUE(Parse({"-width", "1", "-renderer", "a", "x", "-width", "2", "-renderer", "b"}));
  EXPECT_EQ(s_StandardArguments.width, 2);
  EXPECT_EQ(g_h_size, 2);
  EXPECT_EQ(g_strForcedRenderer, "b");
  EXPECT_EQ(Left(), Strings{"x"});
}

TEST_F(StandardOptionsTest, AValueIsTakenEvenWhenItLooksLikeAnOption) {
  // The word after an option that takes a value is consumed unseen, so this "-bench" never gets
  // matched as an option.
  ASSERT_TRUE(Parse({"-renderer", "-bench", "y"}));
  EXPECT_EQ(g_strForcedRenderer, "-bench");
  EXPECT_FALSE(g_benchmark);
  EXPECT_EQ(Left(), Strings{"y"});
}

TEST_F(StandardOptionsTest, AnOptionWithoutItsValueFailsAndSkipsThePreferences) {
  // Were the file read after a failed parse, the renderer would become "soft"; an empty one shows
  // that it was not.
  Write_preferences("FORCE_RENDERER=soft\n");
  for (const char* option : {"-width", "-height", "-frames", "-starting_frame", "-renderer"}) {
    Reset_startup_state();
    EXPECT_FALSE(Parse({"a", "-bench", option})) << option;
    EXPECT_EQ(g_strForcedRenderer, "") << option;
  }
  // The same file with no option left dangling does take effect, which proves that the checks
  // above could have failed.
  Reset_startup_state();
  EXPECT_TRUE(Parse({"a", "-bench"}));
  EXPECT_EQ(g_strForcedRenderer, "soft");
}

TEST_F(StandardOptionsTest, PreferencesForceOrSuggestTheRenderer) {
  struct Case {
    const char* preferences;
    Strings arguments;
    const char* renderer;
  };
  // FORCE_RENDERER replaces whatever is there, so its last line wins, even with an empty value
  // over "ogl". RENDERER counts only while no renderer is chosen, so its first line wins and
  // -renderer beats it. One '=', ':' or blank ends the key, then blanks around the value are
  // dropped: in "FORCE_RENDERER = soft" the space ends the key and "= soft" is the value. A lone
  // carriage return ends a line too.
  const Case cases[] = {
      {"FORCE_RENDERER=soft\n", {"-renderer", "ogl"}, "soft"},
      {"RENDERER=soft\n", {"-renderer", "ogl"}, "ogl"},
      {"RENDERER=soft\n", {}, "soft"},
      {"RENDERER=a\nRENDERER=b\n", {}, "a"},
      {"FORCE_RENDERER=a\nFORCE_RENDERER=b\n", {}, "b"},
      {"FORCE_RENDERER=a\nRENDERER=b\n", {}, "a"},
      {"RENDERER=a\nFORCE_RENDERER=b\n", {}, "b"},
      {"FORCE_RENDERER: soft\n", {}, "soft"},
      {"FORCE_RENDERER soft\n", {}, "soft"},
      {"FORCE_RENDERER\tsoft  \t\n", {}, "soft"},
      {"  \t FORCE_RENDERER=soft", {}, "soft"},
      {"FORCE_RENDERER = soft\n", {}, "= soft"},
      {"FORCE_RENDERER=soft ware\r\n", {}, "soft ware"},
      {"x=1\rFORCE_RENDERER=cr\r", {}, "cr"},
      {"FORCE_RENDERER=\n", {"-renderer", "ogl"}, ""},
      {"#FORCE_RENDERER=soft\n", {}, ""},
      {"\n\n   \n", {}, ""},
      {"FORCE_RENDERER\n", {}, ""},
      {"force_renderer=soft\nRenderer=soft\n", {}, ""},
      {"OTHER=1\n", {"-renderer", "ogl"}, "ogl"},
  };
  for (const Case& c : cases) {
    Reset_startup_state();
    Write_preferences(c.preferences);
    ASSERT_TRUE(Parse(c.arguments)) << c.preferences;
    EXPECT_EQ(g_strForcedRenderer, c.renderer) << c.preferences;
  }
}

// Lines no editor writes: whatever their length or bytes, a line is one key and one value, and the lines
// after it are still read.
TEST_F(StandardOptionsTest, HostilePreferenceLinesAreReadWhole) {
  using namespace std::string_literals;
  // Long enough to overrun a modest line buffer. If a line were read in parts, the
  // "FORCE_RENDERER=tail" at its end could pass for a line of its own.
  const std::string long_text(1 << 16, 'x');
  // Strings rather than char pointers, with the s suffix on the literals that hold a zero byte, as
  // otherwise the text would end at that byte.
  const struct {
    std::string preferences;
    std::string renderer;
  } cases[] = {
      {long_text + "FORCE_RENDERER=tail\n", ""},
      {"OTHER=" + long_text + " FORCE_RENDERER=tail\nRENDERER=next\n", "next"},
      {"FORCE_RENDERER=" + long_text + "\n", long_text},
      {"FORCE_RENDERER=a\0b\nRENDERER=c\n"s, "a\0b"s},
      {"FORCE\0RENDERER=a\nRENDERER=c\n"s, "c"},
      {"\n\rFORCE_RENDERER=lfcr\n\r\n\r", "lfcr"},
      {"FORCE_RENDERER\t=soft\n", "=soft"},
      {"FORCE_RENDERER:\x01\x1b[2J\n", "\x01\x1b[2J"},
  };
  for (const auto& c : cases) {
    Reset_startup_state();
    Write_preferences(c.preferences);
    ASSERT_TRUE(Parse({}));
    // Only the first 40 bytes are shown on failure, since a case can run to 64 KB.
    EXPECT_EQ(g_strForcedRenderer, c.renderer) << c.preferences.substr(0, 40);
  }
}

TEST_F(StandardOptionsTest, AMissingPreferencesFileOrHomeChangesNothing) {
  EXPECT_TRUE(Parse({"-renderer", "ogl"}));
  EXPECT_EQ(g_strForcedRenderer, "ogl");
  Reset_startup_state();
  // Without HOME there is no folder in which to look for the file; parsing must still succeed.
  ovtest::ScopedEnv no_home("HOME", nullptr);
  EXPECT_TRUE(Parse({"x"}));
  EXPECT_EQ(g_strForcedRenderer, "");
}

TEST_F(StandardOptionsTest, PrintsTheUsageTextAsItWas) {
  std::string golden = Usage_golden();
  // If the golden text had no line break, find would give npos, and npos + 1 wraps to 0, so the
  // whole text would be compared.
  std::string text = golden.substr(golden.find('\n') + 1);  // after the line that names the program
  ovtest::ExitReport report = ovtest::Run_to_exit([] {
    StandardArgumentDesc();
    OVExit(0);
  });
  EXPECT_EQ(report.output, text);
}

}  // namespace
}  // namespace hosttest
