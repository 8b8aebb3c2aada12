// The font services of text overlays on fontconfig and FreeType.
#include "platform/font_manager.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <map>
#include <strings.h>

namespace {

// Resolves family names to font numbers through fontconfig, then opens the matching files with
// FreeType to answer metric, width and glyph queries. GetFNum appends each new name to families_,
// and its position plus one is the font number, so entries must keep their places. Metrics, widths
// and glyphs all go through Face, which caches one FT_Face per font and style and sets the pixel
// size at every call. All sizes of a style share that face, so a returned face holds its size only
// until the next Face call for the same font and style.
constexpr size_t kMaxFamilyBytes = 255;
constexpr int16_t kMaxFonts = 32767;
// Bytes below the blank and from 127 up are not drawn: no mark, no advance.
constexpr unsigned char kFirstDrawn = 32, kPastDrawn = 127;

// A pattern for the family (added as a plain string, never parsed) with the style, configured for matching.
FcPattern* Family_pattern(const std::string& family, uint8_t face) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // The two bits are tested separately: 3 asks for bold italic, while 4 (underline) changes
  // neither weight nor slant.
  FcPatternAddInteger(pattern, FC_WEIGHT, face & 1 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, face & 2 ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Both substitutions must run before FcFontMatch, which expects a pattern already completed by
  // the configuration and the defaults.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  return pattern;
}

// The best installed match for the pattern (owned by the caller), or null.
FcPattern* Best_match(FcPattern* pattern) {
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  // The pattern is consumed on every path, so a caller must not use or destroy it after this call.
  FcPatternDestroy(pattern);
  if (match && result != FcResultMatch) {
    FcPatternDestroy(match);
    return nullptr;
  }
  return match;
}

// Whether one of the match's family names equals the request, without case.
bool Has_family(FcPattern* match, const std::string& family) {
  // Fontconfig answers with the nearest font even when the family is not installed, so only this
  // comparison tells a real hit from a substitute. A font can carry several family names; the loop
  // ends at the first index without one. The strings belong to the match and are not freed here.
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; i++)
    if (strcasecmp(reinterpret_cast<const char*>(name), family.c_str()) == 0) return true;
  return false;
}

// FreeType gives 26.6 fixed point, 64 units to the pixel, rounded up here: 65 becomes 2, and -65
// becomes -1.
int16_t Pixels(FT_Pos value) { return int16_t(std::ceil(double(value) / 64.0)); }

// The rendered glyph's rows, bottom to top, each (width + 7) / 8 bytes.
std::vector<uint8_t> Rows_bottom_up(const FT_Bitmap& bitmap) {
  size_t row_bytes = (bitmap.width + 7) / 8;
  std::vector<uint8_t> bits(row_bytes * bitmap.rows);
  for (unsigned r = 0; r < bitmap.rows; r++) {
    const uint8_t* row = bitmap.buffer + ptrdiff_t(r) * bitmap.pitch;
    // Source rows are pitch bytes apart, which may include padding, but only row_bytes are copied.
    // A 10 pixel wide glyph of 3 rows has 2 bytes a row, and its top row lands at offset 4.
    std::copy_n(row, row_bytes, bits.begin() + ptrdiff_t((bitmap.rows - 1 - r) * row_bytes));
  }
  return bits;
}

}  // namespace

struct OVFontManager::library {
  FT_Library freetype = nullptr;
  // A null face records a file that could not be opened, so it is not tried again.
  std::map<std::pair<int16_t, int>, FT_Face> faces;  // by font number and bold/italic bits
};

OVFontManager::OVFontManager() : library_(std::make_unique<library>()) {
  FcInit();
  // With a null library Face refuses every request, though GetFNum can still hand out numbers.
  if (FT_Init_FreeType(&library_->freetype) != 0) library_->freetype = nullptr;
}

OVFontManager::~OVFontManager() {
  // Faces go before the library, because FT_Done_FreeType would free them itself and leave these
  // pointers dangling.
  for (auto& [key, face] : library_->faces)
    if (face) FT_Done_Face(face);
  if (library_->freetype) FT_Done_FreeType(library_->freetype);
}

int16_t OVFontManager::GetFNum(std::string_view family) {
  std::string name(family.substr(0, kMaxFamilyBytes));
  if (name.empty()) return 0;
  // A known name is answered without asking fontconfig, and differences of case give the same
  // number.
  for (size_t i = 0; i < families_.size(); i++)
    if (strcasecmp(families_[i].c_str(), name.c_str()) == 0) return int16_t(i + 1);
  FcPattern* match = Best_match(Family_pattern(name, 0));
  if (!match) return 0;
  bool found = Has_family(match, name);
  FcPatternDestroy(match);
  // The cap keeps every number within int16_t: with 32767 families held, the next would be 32768.
  if (!found || families_.size() >= size_t(kMaxFonts)) return 0;
  families_.push_back(name);
  return int16_t(families_.size());
}

int16_t OVFontManager::GetAppFont() { return GetFNum("DejaVu Sans"); }

int16_t OVFontManager::GetSysFont() { return GetFNum("DejaVu Sans Mono"); }

FT_Face OVFontManager::Face(int16_t font, uint8_t face, int32_t size) {
  if (font < 1 || size_t(font) > families_.size() || size < 1 || size > kMaxFontSize || !library_->freetype)
    return nullptr;
  // Dropping the underline bit lets underlined text share a face: 6 (italic, underline) and 2 both
  // give key 2.
  auto key = std::make_pair(font, face & 3);
  auto found = library_->faces.find(key);
  if (found == library_->faces.end()) {
    FT_Face opened = nullptr;
    if (FcPattern* match = Best_match(Family_pattern(families_[size_t(font - 1)], face))) {
      FcChar8* file = nullptr;
      int index = 0;
      // The index picks a face inside a collection file; it stays 0 when the pattern has none.
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      if (FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch ||
          FT_New_Face(library_->freetype, reinterpret_cast<const char*>(file), index, &opened) != 0)
        opened = nullptr;
      // The file string lives inside the match, so the match is destroyed only after FT_New_Face
      // has read it.
      FcPatternDestroy(match);
    }
    found = library_->faces.emplace(key, opened).first;
  }
  FT_Face ft = found->second;
  // A cached face keeps the size of its last use, so the size is set on each call, not just on
  // opening.
  if (!ft || FT_Set_Pixel_Sizes(ft, 0, FT_UInt(size)) != 0) return nullptr;
  return ft;
}

bool OVFontManager::RealFont(int16_t font, int32_t size) { return Face(font, 0, size) != nullptr; }

bool OVFontManager::GetFontInfo(int16_t font, uint8_t face, int32_t size, font_info_type* info) {
  FT_Face ft = Face(font, face, size);
  if (!ft) return false;
  const FT_Size_Metrics& m = ft->size->metrics;
  info->ascent = Pixels(m.ascender);
  // FreeType's descender is negative below the baseline; negated, -300 gives 300 / 64, rounded up
  // to 5.
  info->descent = Pixels(-m.descender);
  info->max_width = Pixels(m.max_advance);
  // Each part is rounded up on its own, so the difference can fall below zero: a height of 19 with
  // ascent 15 and descent 5 gives 0, not -1.
  info->leading = int16_t(std::max(0, Pixels(m.height) - info->ascent - info->descent));
  return true;
}

int32_t OVFontManager::TextWidth(int16_t font, uint8_t face, int32_t size, std::string_view text) {
  FT_Face ft = Face(font, face, size);
  if (!ft) return 0;
  // Each glyph is loaded once; a text too wide for the result gives the widest width there is.
  using Limits = std::numeric_limits<int32_t>;
  // Pixels returns an int16_t, so no real advance can equal this marker.
  constexpr int32_t kNotLoaded = Limits::min();
  int32_t advances[kPastDrawn];
  std::fill(std::begin(advances), std::end(advances), kNotLoaded);
  int64_t width = 0;
  for (unsigned char c : text) {
    if (c < kFirstDrawn || c >= kPastDrawn) continue;
    // A character that fails to load is stored as 0, so it adds no width and is not loaded again.
    if (advances[c] == kNotLoaded)
      advances[c] = FT_Load_Char(ft, c, FT_LOAD_TARGET_MONO) == 0 ? Pixels(ft->glyph->advance.x) : 0;
    width += advances[c];
  }
  return int32_t(std::clamp<int64_t>(width, Limits::min(), Limits::max()));
}

bool OVFontManager::Glyph(int16_t font, uint8_t face, int32_t size, unsigned char code, glyph_bitmap_type* glyph) {
  FT_Face ft = Face(font, face, size);
  if (!ft) return false;
  if (code < kFirstDrawn) {  // control characters: the font's missing-glyph box otherwise
    *glyph = glyph_bitmap_type{};
    return true;
  }
  if (FT_Load_Char(ft, code, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) return false;
  const FT_GlyphSlot slot = ft->glyph;
  // Rows_bottom_up assumes 8 pixels to a byte, so any other pixel format is refused. A glyph
  // without rows, such as a blank, passes whatever its mode, since nothing is copied.
  if (slot->bitmap.pixel_mode != FT_PIXEL_MODE_MONO && slot->bitmap.rows != 0) return false;
  glyph->width = int32_t(slot->bitmap.width);
  glyph->rows = int32_t(slot->bitmap.rows);
  glyph->left = slot->bitmap_left;
  glyph->top = slot->bitmap_top;
  glyph->advance = Pixels(slot->advance.x);
  // The slot is overwritten by the next load on this face, so the bits are copied out.
  glyph->bits = Rows_bottom_up(slot->bitmap);
  return true;
}
