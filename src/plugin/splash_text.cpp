// Splash text through fontconfig and FreeType: the family name goes into the pattern as a plain string.
#include "plugin/splash_text.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <mutex>

namespace {

// The browser's thread and the download thread both paint the splash: fontconfig, which makes its default
// configuration on first use, is asked by one at a time.
std::mutex s_FontconfigLock;

// The file and face index of the best match for the family; false when none.
bool Find_face(std::string* file, int* index) {
  std::lock_guard<std::mutex> hold(s_FontconfigLock);
  FcPattern* pattern = FcPatternCreate();
  if (pattern == nullptr) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(kSplashFontFamily));
  // Both substitutions have to run before FcFontMatch: they add the configured aliases and fill in
  // defaults that the match relies on.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (match == nullptr) return false;
  FcChar8* path = nullptr;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  // The path points into memory owned by match, so it is copied out before match is destroyed.
  if (found) *file = reinterpret_cast<const char*>(path);
  // A match without a face index means the first face in the file.
  if (FcPatternGetInteger(match, FC_INDEX, 0, index) != FcResultMatch) *index = 0;
  FcPatternDestroy(match);
  return found;
}

struct FaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
struct LibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};

}  // namespace

std::vector<splash_glyph_type> Splash_text_glyphs(const std::string& text) {
  std::vector<splash_glyph_type> glyphs;
  std::string file;
  int index = 0;
  FT_Library raw_library = nullptr;
  // The font is looked up first, so a failed lookup returns before FreeType has been set up and
  // leaves nothing to free.
  if (!Find_face(&file, &index) || FT_Init_FreeType(&raw_library) != 0) return glyphs;
  std::unique_ptr<FT_LibraryRec_, LibraryDeleter> library(raw_library);
  FT_Face raw_face = nullptr;
  if (FT_New_Face(library.get(), file.c_str(), index, &raw_face) != 0) return glyphs;
  // Declared after library so that it is destroyed first: FT_Done_FreeType also frees the faces
  // still open, and a later FT_Done_Face would act on a dead one.
  std::unique_ptr<FT_FaceRec_, FaceDeleter> face(raw_face);
  if (FT_Set_Pixel_Sizes(face.get(), 0, kSplashFontPixels) != 0) return glyphs;
  int32_t pen = 0;
  for (unsigned char c : text) {
    // A character that fails to load is left out and the pen stays put, so the next glyph takes
    // its place.
    if (FT_Load_Char(face.get(), c, FT_LOAD_RENDER) != 0) continue;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    splash_glyph_type glyph;
    glyph.width = bitmap.width;
    glyph.rows = bitmap.rows;
    glyph.left = pen + slot->bitmap_left;
    // FreeType measures bitmap_top upwards from the baseline while port rows grow downwards, hence
    // the sign change: a bitmap_top of 9 gives -9, and with the baseline at row 100 the glyph
    // starts at row 91.
    glyph.top = -slot->bitmap_top;
    // The face has one glyph slot, overwritten by the next load, so the coverage needs its own
    // copy.
    glyph.coverage.resize(size_t(bitmap.width) * bitmap.rows);
    for (uint32_t row = 0; row < bitmap.rows; row++) {
      for (uint32_t column = 0; column < bitmap.width; column++) {
        // Source rows lie pitch bytes apart, which may be more than width; the copy is packed
        // without padding.
        glyph.coverage[size_t(row) * bitmap.width + column] = bitmap.buffer[row * bitmap.pitch + column];
      }
    }
    glyphs.push_back(std::move(glyph));
    // The advance is in 64ths of a pixel: 448 moves the pen 7 pixels, and any fraction is dropped.
    pen += int32_t(slot->advance.x >> 6);
  }
  return glyphs;
}

void Blend_splash_text(const NPPort& port, const OVRect& area, int32_t x, int32_t baseline,
                       const std::vector<splash_glyph_type>& glyphs) {
  for (const splash_glyph_type& glyph : glyphs) {
    for (uint32_t row = 0; row < glyph.rows; row++) {
      int64_t y = int64_t(baseline) + glyph.top + row;
      // This test and the column test below are what keep the write inside the port's pixels, so
      // both come before the pixel is touched.
      if (y < area.top || y >= area.bottom) continue;
      for (uint32_t column = 0; column < glyph.width; column++) {
        int64_t at = int64_t(x) + glyph.left + column;
        if (at < area.left || at >= area.right) continue;
        uint32_t coverage = glyph.coverage[size_t(row) * glyph.width + column];
        uint32_t& pixel = port.pixels[y * port.width + at];
        // Each channel is scaled by the uncovered share. Coverage 128 keeps 127, turning a channel
        // of 200 into 200 * 127 / 255 = 99; coverage 0 leaves the colour as it was.
        uint32_t kept = 255 - coverage;
        uint32_t r = ((pixel >> 16) & 0xff) * kept / 255, g = ((pixel >> 8) & 0xff) * kept / 255;
        uint32_t b = (pixel & 0xff) * kept / 255;
        pixel = (r << 16) | (g << 8) | b;
      }
    }
  }
}
