// The installed fonts: text widths of long texts.
#include "platform/font_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>

namespace {

// The drawn character (below 127) with the widest advance of the font at the size, and that advance.
std::pair<char, int32_t> Widest_character(OVFontManager& fonts, int16_t font, int32_t size) {
  std::pair<char, int32_t> widest{' ', 0};
  for (char c = ' '; c < 127; c++) {
    int32_t width = fonts.TextWidth(font, 0, size, std::string(1, c));
    if (width > widest.second) widest = {c, width};
  }
  return widest;
}

}  // namespace

TEST(FontManager, TextWidthSumsTheAdvancesOfTheDrawnBytes) {
  OVFontManager fonts;
  int16_t font = fonts.GetAppFont();
  ASSERT_GE(font, 1);
  int32_t a = fonts.TextWidth(font, 0, 20, "a");
  ASSERT_GT(a, 0);
  EXPECT_EQ(fonts.TextWidth(font, 0, 20, "aaa"), 3 * a);
  // Control characters and bytes from 127 up draw nothing and add nothing.
  EXPECT_EQ(fonts.TextWidth(font, 0, 20, "a\x7f\x80\xff" "a"), 2 * a);
  EXPECT_EQ(fonts.TextWidth(font, 0, 20, "a\x01\t\n\r\x1f" "a"), 2 * a);
  EXPECT_EQ(fonts.TextWidth(font, 0, 20, ""), 0);
  EXPECT_EQ(fonts.TextWidth(0, 0, 20, "a"), 0);
  EXPECT_EQ(fonts.TextWidth(font, 0, kMaxFontSize + 1, "a"), 0);
}

// An applet's text may be millions of bytes long: its width at the largest size leaves the 32-bit range,
// and the answer stops at the largest width instead of wrapping to a negative one.
TEST(FontManager, TextWidthOfATextWiderThanTheIntegerRangeIsTheLargestWidth) {
  OVFontManager fonts;
  int16_t font = fonts.GetAppFont();
  ASSERT_GE(font, 1);
  auto [widest, advance] = Widest_character(fonts, font, kMaxFontSize);
  ASSERT_GT(advance, 0);
  const size_t fitting = size_t(std::numeric_limits<int32_t>::max() / advance);
  EXPECT_EQ(fonts.TextWidth(font, 0, kMaxFontSize, std::string(fitting, widest)), int32_t(fitting) * advance);
  EXPECT_EQ(fonts.TextWidth(font, 0, kMaxFontSize, std::string(fitting + 1, widest)),
            std::numeric_limits<int32_t>::max());
}
