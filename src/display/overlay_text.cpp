// Text overlays and their fonts.
#include "display/overlay_text.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <strings.h>

#include "render/backend_window.h"
#include "display/ogl_state.h"
#include "display/ogl_transport.h"
#include "render/video_settings.h"

uint32_t OVAGLFontType::GLlistbase = 1024;
std::unique_ptr<OVOverlayTextCache> OVOverlayTextCache::m_cache;

namespace {

constexpr int kGlyphs = 127;        // glyphs 0 to 126 get display lists
constexpr uint32_t kListStride = 256;
constexpr size_t kSlotsAdded = 64;
constexpr uint64_t kRecentStamps = 8;
// The applet's own families tried before the default ones: each unknown family costs a font search.
constexpr int kMaxRequestedFamilies = 16;

std::string Trimmed(const std::string& s) {
  size_t first = s.find_first_not_of(" \t\r\n\f\v");
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(" \t\r\n\f\v") - first + 1);
}

// CheckFont; when it fails and beyond_reach is set, the largest size fonts are made at for a height the font
// does not reach even at that size.
bool Fit_height(OVFontServices& fonts, int16_t font, uint8_t face, uint32_t& height, bool beyond_reach) {
  if (CheckFont(fonts, font, height, face)) return true;
  font_info_type info{};
  if (!beyond_reach || height <= uint32_t(kMaxFontSize) || !fonts.RealFont(font, kMaxFontSize) ||
      !fonts.GetFontInfo(font, face, kMaxFontSize, &info) || info.ascent <= 0 || info.descent <= 0 ||
      uint32_t(info.ascent + info.descent) >= height)
    return false;
  height = uint32_t(kMaxFontSize);
  return true;
}

// The first requested family that fits, else the application font, else the system font; false when none.
bool Resolve(OVQDFontType* font, OVFontServices& fonts, bool beyond_reach) {
  for (const std::string& family : font->family_list) {
    int16_t number = fonts.GetFNum(family);
    uint32_t height = font->size;
    if (number == 0 || !Fit_height(fonts, number, font->face, height, beyond_reach)) continue;
    font->font_number = number;
    font->chosen_family = family;
    const double asked = double(font->size) * (strcasecmp(family.c_str(), "arial") == 0 ? 0.85 : 1.0);
    font->fitted_size = int32_t(std::min(asked, double(kMaxFontSize)));  // drawn at most at the largest size
    return true;
  }
  const std::pair<int16_t, const char*> fallbacks[] = {{fonts.GetAppFont(), "app"}, {fonts.GetSysFont(), "sys"}};
  for (const auto& [number, name] : fallbacks) {
    uint32_t height = font->size;
    if (number == 0 || !Fit_height(fonts, number, font->face, height, beyond_reach)) continue;
    font->font_number = number;
    font->fitted_size = int32_t(height);
    font->chosen_family = name;
    return true;
  }
  return false;
}

// One glyph's display list: its bitmap, and for an underlined font a row under the baseline as wide as
// the advance.
void Compile_glyph(const glyph_bitmap_type& glyph, bool underline) {
  glBitmap(glyph.width, glyph.rows, float(-glyph.left), float(glyph.rows - glyph.top),
           underline ? 0.0f : float(glyph.advance), 0, glyph.bits.empty() ? nullptr : glyph.bits.data());
  if (!underline || glyph.advance <= 0) return;
  std::vector<uint8_t> row(size_t(glyph.advance + 7) / 8, 0xff);
  glBitmap(glyph.advance, 1, 0, 1, float(glyph.advance), 0, row.data());
}

void Build_lists(OVAGLFontType* font, OVFontServices& fonts) {
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  for (int c = 0; c < kGlyphs; c++) {
    glyph_bitmap_type glyph;
    fonts.Glyph(font->font_number, font->face, font->fitted_size, static_cast<unsigned char>(c), &glyph);
    glNewList(GLuint(font->list_base + c), GL_COMPILE);
    Compile_glyph(glyph, font->underline);
    glEndList();
  }
}

// The cached font for the instruction's request, added when missing.
OVAGLFontType* Cached_font(const OVOverlayTextInstruction& instruction, OVOverlayTextCache* cache) {
  OVFontType request = instruction.GetFontType();
  if (auto* found = dynamic_cast<OVAGLFontType*>(cache->Find(&request))) return found;
  auto* font = new OVAGLFontType(request);
  cache->Add(font);
  return font;
}

// A position in pixels, truncated, held in the integer range.
int32_t Pixel_coordinate(float f) {
  constexpr float kLowest = -2147483648.0f, kHighest = 2147483520.0f;  // the floats nearest the limits
  return int32_t(std::clamp(f, kLowest, kHighest));
}

// Box corners are held where every window lies far inside them.
GLint Box_coordinate(int64_t c) { return GLint(std::clamp<int64_t>(c, -(1 << 30), 1 << 30)); }

// Filled and never culled, whatever culling, front face and polygon mode the picture's last surface left.
void Fill_box(const color_type& c, int64_t left, int64_t top, int64_t right, int64_t bottom) {
  glPushAttrib(GL_POLYGON_BIT);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glColor3f(c.red, c.green, c.blue);
  glBegin(GL_QUADS);
  glVertex2i(Box_coordinate(left), Box_coordinate(top));
  glVertex2i(Box_coordinate(right), Box_coordinate(top));
  glVertex2i(Box_coordinate(right), Box_coordinate(bottom));
  glVertex2i(Box_coordinate(left), Box_coordinate(bottom));
  glEnd();
  glPopAttrib();
}

// The applet's families, the first kMaxRequestedFamilies of them, followed by the default families.
std::string Requested_families(const char* families) {
  if (!families || !*families) return OVFONT_DEFAULT_FAMILY;
  std::string given(families);
  size_t cut = 0;
  for (int n = 0; n < kMaxRequestedFamilies && cut != std::string::npos; n++) cut = given.find(',', n ? cut + 1 : 0);
  if (cut != std::string::npos) given.resize(cut);
  return given + "," + OVFONT_DEFAULT_FAMILY;
}

std::vector<OVOverlayInstruction*> Take_overlays(backend_window* window) {
  std::vector<OVOverlayInstruction*> taken;
  if (window && window->overlays) taken.swap(*window->overlays);
  return taken;
}

}  // namespace

void OVFontType::TokenizeNames() {
  family_list.clear();
  size_t start = 0;
  while (start <= requested_families.size()) {
    size_t comma = std::min(requested_families.find(',', start), requested_families.size());
    family_list.push_back(Trimmed(requested_families.substr(start, comma - start)));
    start = comma + 1;
  }
}

bool OVFontType::operator==(const OVFontType& other) const {
  return requested_families == other.requested_families && bold == other.bold && italic == other.italic &&
         underline == other.underline && size == other.size;
}

void OVQDFontType::BackendInit(OVFontServices& fonts) {
  face = uint8_t((bold ? 1 : 0) | (italic ? 2 : 0) | (underline ? 4 : 0));
  TokenizeNames();
  fitted_size = int32_t(size);
  info = {};
  chosen_family.clear();
  // Only a text taller than every font reaches is drawn at the largest size.
  if (!Resolve(this, fonts, false) && !Resolve(this, fonts, true)) return;
  fonts.GetFontInfo(font_number, face, fitted_size, &info);
}

OVAGLFontType::~OVAGLFontType() {
  if (list_base >= 0 && Is_context_valid()) glDeleteLists(GLuint(list_base), kGlyphs);
}

void OVAGLFontType::BackendInit(OVFontServices& fonts) {
  OVQDFontType::BackendInit(fonts);
  if (chosen_family.empty() || list_base != -1) return;
  list_base = int32_t(GLlistbase);
  GLlistbase += kListStride;
  Build_lists(this, fonts);
}

bool CheckFont(OVFontServices& fonts, int16_t font, uint32_t& pixel_height, uint8_t face) {
  const int32_t target = int32_t(pixel_height);
  int32_t s = int32_t(int64_t(4) * target / 5), step = 4, best_error = 12, best = -1, previous = s, r = 0;
  do {
    font_info_type info{};
    if (!fonts.RealFont(font, s) || !fonts.GetFontInfo(font, face, s, &info)) break;
    if (info.ascent == 0 || info.descent == 0) break;
    r = target - (info.ascent + info.descent);
    if (r >= 0 && r < best_error) {
      best_error = r;
      best = s;
    } else if (r < 0 && -3 * r < best_error) {
      best_error = -3 * r;  // taller than asked counts three times
      best = s;
    }
    if (r > 0) {
      if (previous > s) step /= 2;
      previous = s;
      s += step;
    } else if (r < 0) {
      if (previous < s) step /= 2;
      previous = s;
      s -= step;
    }
  } while (s != previous && s > 0 && r != 0 && best_error != 0);
  if (best <= 0) return false;
  pixel_height = uint32_t(best);
  return true;
}

OVFontType OVOverlayTextInstruction::GetFontType() const {
  OVFontType request;
  request.requested_families = families;
  request.bold = bold;
  request.italic = italic;
  request.underline = underline;
  request.size = uint32_t(std::max(size, 0));
  return request;
}

void Draw_text(const char* text, const vector_type* position, const char* families, bool bold, bool underline,
               bool italic, int size, OVHTextAlign h_align, OVVTextAlign v_align, const color_type* color,
               bool transparent, const color_type* background) {
  backend_window* window = current_window_ptr;
  if (!window || std::isnan(position->x) || std::isnan(position->y)) return;
  auto* instruction = new OVOverlayTextInstruction;
  instruction->x = Pixel_coordinate(position->x);
  instruction->y = Pixel_coordinate(position->y);
  instruction->text = text ? text : "";
  instruction->h_align = h_align;
  instruction->v_align = v_align;
  instruction->families = Requested_families(families);
  instruction->bold = bold;
  instruction->italic = italic;
  instruction->underline = underline;
  instruction->size = size;
  instruction->transparent = transparent;
  if (color) instruction->color = *color;
  if (background) instruction->background = *background;
  if (!window->overlays) window->overlays = new std::vector<OVOverlayInstruction*>;
  window->overlays->push_back(instruction);
}

void Draw_ogl_overlays() {
  std::vector<OVOverlayInstruction*> overlays = Take_overlays(current_window_ptr);
  if (!overlays.empty()) OGL2D(true);
  for (OVOverlayInstruction* overlay : overlays) {
    if (overlay->type == overlay_text_type) Draw_ogl_text_overlay(static_cast<OVOverlayTextInstruction*>(overlay));
    delete overlay;
  }
  const backend_window* window = current_window_ptr;
  if (!overlays.empty()) glColor3f(window->red, window->green, window->blue);
}

void Draw_ogl_text_overlay(OVOverlayTextInstruction* instruction) {
  OVOverlayTextCache* cache = OVOverlayTextCache::GetCache();
  OVAGLFontType* font = Cached_font(*instruction, cache);
  OVFontServices& fonts = cache->Fonts();
  if (font->font_number == -1) font->BackendInit(fonts);
  instruction->font = font;
  if (font->font_number == -1 || font->list_base == -1) return;
  // Wide texts far from the window leave the integer range: the placement is worked out in 64 bits.
  int64_t width = fonts.TextWidth(font->font_number, font->face, font->fitted_size, instruction->text);
  int64_t ascent = font->info.ascent, descent = font->info.descent;
  int64_t x = instruction->x, y = instruction->y;
  if (instruction->h_align == h_align_center) x -= width / 2;
  if (instruction->h_align == h_align_right) x -= width;
  if (instruction->v_align == v_align_top) y += ascent;
  if (instruction->v_align == v_align_center) y += ascent / 2 - descent / 2;
  if (instruction->v_align == v_align_bottom) y -= descent;
  if (!instruction->transparent) Fill_box(instruction->background, x, y + descent, x + width, y - ascent);
  const color_type& c = instruction->color;
  glColor3f(c.red, c.green, c.blue);
  // From the window's centre, which is always a valid raster position, so that text beginning left of or
  // above the window still draws. The baseline lies on the box's edge at y: glyphs stand in the row above it.
  const backend_window* window = current_window_ptr;
  glRasterPos2i(window->width / 2, window->height / 2);
  glBitmap(0, 0, 0, 0, float(x - window->width / 2), float(window->height / 2 - y), nullptr);
  glPushAttrib(GL_LIST_BIT);
  glListBase(GLuint(font->list_base));
  glCallLists(GLsizei(instruction->text.size()), GL_UNSIGNED_BYTE, instruction->text.data());
  glPopAttrib();
}

void FlushOverlays() {
  for (OVOverlayInstruction* overlay : Take_overlays(current_window_ptr)) delete overlay;
}

void Free_window_overlays(backend_window* window) {
  for (OVOverlayInstruction* overlay : Take_overlays(window)) delete overlay;
  delete window->overlays;
  window->overlays = nullptr;
}

OVOverlayTextCache::OVOverlayTextCache(size_t slots) : m_fonts(slots, nullptr), m_stamps(slots, 0) {}

OVOverlayTextCache::~OVOverlayTextCache() {
  for (OVFontType* font : m_fonts) delete font;
}

OVOverlayTextCache* OVOverlayTextCache::GetCache() {
  if (!m_cache) m_cache = std::make_unique<OVOverlayTextCache>();
  return m_cache.get();
}

void OVOverlayTextCache::ResetFontCache() { m_cache.reset(); }

OVFontType* OVOverlayTextCache::Find(const OVFontType* request) const {
  for (OVFontType* font : m_fonts)
    if (font && *font == *request) return font;
  return nullptr;
}

size_t OVOverlayTextCache::Add(OVFontType* font) {
  size_t slot = size_t(std::min_element(m_stamps.begin(), m_stamps.end()) - m_stamps.begin());
  if (slot == m_stamps.size() || (m_stamps[slot] != 0 && m_useCounter - m_stamps[slot] <= kRecentStamps)) {
    slot = m_fonts.size();
    m_fonts.resize(slot + kSlotsAdded, nullptr);
    m_stamps.resize(slot + kSlotsAdded, 0);
  }
  m_useCounter++;
  delete m_fonts[slot];
  m_fonts[slot] = font;
  m_stamps[slot] = m_useCounter;
  return slot;
}

OVFontServices& OVOverlayTextCache::Fonts() {
  if (!fonts_) fonts_ = std::make_unique<OVFontManager>();
  return *fonts_;
}

void OVOverlayTextCache::SetFonts(std::unique_ptr<OVFontServices> fonts) { fonts_ = std::move(fonts); }
