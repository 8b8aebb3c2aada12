// The font services of text overlays, on fontconfig and FreeType: font numbers for family names, a font's
// metrics at a pixel size, text widths and 1-bit glyph bitmaps. A font number stands for an installed
// family; the face bits (1 bold, 2 italic, 4 underline) choose the weight and slant of its file, and a size
// is a FreeType pixel size. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct FT_FaceRec_;

// A font's metrics at a size, in pixels (rounded up).
struct font_info_type {
  int16_t ascent;     // above the baseline
  int16_t descent;    // below the baseline
  int16_t max_width;  // widest advance
  int16_t leading;    // between lines
};

// One glyph as a 1-bit bitmap: rows bottom to top, most significant bit first, each row whole bytes.
struct glyph_bitmap_type {
  int32_t width = 0, rows = 0;  // pixels
  int32_t left = 0, top = 0;    // the bitmap's left edge right of the pen and top row above the baseline
  int32_t advance = 0;          // pen move in pixels
  std::vector<uint8_t> bits;    // rows * ((width + 7) / 8) bytes
};

// The font services text overlays use (abstract, so that size fitting can be tested against a table).
class OVFontServices {
 public:
  virtual ~OVFontServices() = default;
  // The number of the installed family named so (without case); 0 when there is none.
  virtual int16_t GetFNum(std::string_view family) = 0;
  // The application font and the system font; 0 when not installed.
  virtual int16_t GetAppFont() = 0;
  virtual int16_t GetSysFont() = 0;
  // Whether the font exists at the size.
  virtual bool RealFont(int16_t font, int32_t size) = 0;
  // The font's metrics with the face at the size; false when unavailable.
  virtual bool GetFontInfo(int16_t font, uint8_t face, int32_t size, font_info_type* info) = 0;
  // The sum of the advances of the text's bytes from 32 to 126 (the glyphs that are drawn), at most
  // INT32_MAX.
  virtual int32_t TextWidth(int16_t font, uint8_t face, int32_t size, std::string_view text) = 0;
  // The glyph of a character code (control characters below 32: empty, no advance); false when the font
  // cannot render it.
  virtual bool Glyph(int16_t font, uint8_t face, int32_t size, unsigned char code, glyph_bitmap_type* glyph) = 0;
};

// The installed fonts: the application font is "DejaVu Sans", the system font "DejaVu Sans Mono"; a name
// counts at most 255 bytes, and a family is found only when fontconfig's match is that family.
class OVFontManager : public OVFontServices {
 public:
  OVFontManager();
  ~OVFontManager() override;
  OVFontManager(const OVFontManager&) = delete;
  OVFontManager& operator=(const OVFontManager&) = delete;

  int16_t GetFNum(std::string_view family) override;
  int16_t GetAppFont() override;
  int16_t GetSysFont() override;
  bool RealFont(int16_t font, int32_t size) override;
  bool GetFontInfo(int16_t font, uint8_t face, int32_t size, font_info_type* info) override;
  int32_t TextWidth(int16_t font, uint8_t face, int32_t size, std::string_view text) override;
  bool Glyph(int16_t font, uint8_t face, int32_t size, unsigned char code, glyph_bitmap_type* glyph) override;

 private:
  struct library;
  // The FreeType face of a font and style set to the size, or null.
  FT_FaceRec_* Face(int16_t font, uint8_t face, int32_t size);

  std::unique_ptr<library> library_;   // FreeType's library and the faces opened, by font and style
  std::vector<std::string> families_;  // font number n is families_[n - 1]
};

// The largest pixel size a font is made at.
constexpr int32_t kMaxFontSize = 512;
