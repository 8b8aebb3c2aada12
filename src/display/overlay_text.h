// Text overlays: texts queued on the current window by slot 34 and drawn over the picture when the window
// is shown, with fonts resolved through the platform's font manager, fitted to a pixel height and turned
// into bitmap display lists, and kept in a font cache so that a text drawn every frame keeps its font.
// Display-list numbers are never reused within the process. Engine thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/backend.h"
#include "platform/font_manager.h"

// Horizontal alignment: the left edge, the centre or the right edge at x.
enum OVHTextAlign : int32_t { h_align_left = 1, h_align_center = 2, h_align_right = 3 };
// Vertical alignment: the top, the centre or the bottom at y; any other value leaves the baseline at y.
enum OVVTextAlign : int32_t { v_align_top = 1, v_align_center = 2, v_align_bottom = 3 };

// The kinds of queued overlay drawing.
enum OverlayInstType : int32_t {
  overlay_text_type = 0,  // OVOverlayTextInstruction
};

// The families every request ends with.
inline constexpr const char* OVFONT_DEFAULT_FAMILY =
    "arial,verdana,helvetica,times,times new roman,palatino,geneva,clean,ms sans serif";

// A font request and what the backend made of it.
class OVFontType {
 public:
  virtual ~OVFontType() = default;
  // Resolves the request; nothing in the base.
  virtual void BackendInit(OVFontServices&) {}
  // Fills the family list from the requested families: split at "," and trimmed.
  void TokenizeNames();
  // Same families text, flags and size.
  bool operator==(const OVFontType& other) const;

  std::string requested_families;        // comma-separated family names
  std::string chosen_family;             // the family that matched, "app", "sys" or empty
  std::vector<std::string> family_list;  // the requested families, in order
  bool bold = false, italic = false, underline = false;
  uint32_t size = 0;                     // requested pixel height
};

// A request resolved to a font number, fitted size, metrics and face.
class OVQDFontType : public OVFontType {
 public:
  explicit OVQDFontType(const OVFontType& request) : OVFontType(request) {}
  // Chooses the first family that exists and fits, else the application font, else the system font. A
  // height that no font reaches is drawn at the largest size fonts are made at (kMaxFontSize).
  void BackendInit(OVFontServices& fonts) override;

  int16_t font_number = -1;   // -1 until resolved
  int32_t fitted_size = 0;    // the pixel size drawn
  font_info_type info{};      // ascent, descent, maximum width and leading at that size
  uint8_t face = 0;           // 1 bold, 2 italic, 4 underline
};

// A resolved font with bitmap display lists for the glyphs 0 to 126.
class OVAGLFontType : public OVQDFontType {
 public:
  explicit OVAGLFontType(const OVFontType& request) : OVQDFontType(request) {}
  // Deletes the display lists while the context lives.
  ~OVAGLFontType() override;
  // Resolves the font and, the first time, builds its lists at the next free base.
  void BackendInit(OVFontServices& fonts) override;

  int32_t list_base = -1;            // -1 until built
  static uint32_t GLlistbase;        // the next base: from 1024, 256 more for every font built
};

// Fits the font's size to a pixel height: the size whose ascent + descent comes nearest to it (taller
// counting three times), searched by halving steps. False, the height unchanged, when no size fits.
bool CheckFont(OVFontServices& fonts, int16_t font, uint32_t& pixel_height, uint8_t face);

// Queued overlay drawing.
class OVOverlayInstruction {
 public:
  explicit OVOverlayInstruction(OverlayInstType type) : type(type) {}
  virtual ~OVOverlayInstruction() = default;
  OverlayInstType type;
};

// A queued text.
class OVOverlayTextInstruction : public OVOverlayInstruction {
 public:
  OVOverlayTextInstruction() : OVOverlayInstruction(overlay_text_type) {}
  // The font request of the instruction.
  OVFontType GetFontType() const;

  int32_t x = 0, y = 0;                  // pixels from the top left
  std::string text;                      // owned copy
  OVHTextAlign h_align = h_align_left;
  OVVTextAlign v_align = v_align_top;
  std::string families;                  // comma-separated, ending with the default families
  bool bold = false, italic = false, underline = false;
  int32_t size = 0;                      // requested pixel height
  bool transparent = false;              // no background box
  color_type color{1, 1, 1};             // text colour
  color_type background{0, 0, 0};        // box colour
  OVFontType* font = nullptr;            // the cached font used; null until drawn
};

// Slot 34: queues a text on the current window (nothing without one, or at a position that is not a number);
// its font is the first of the families given (the first 16 of them) or of the default families that exists.
void Draw_text(const char* text, const vector_type* position, const char* families, bool bold, bool underline,
               bool italic, int size, OVHTextAlign h_align, OVVTextAlign v_align, const color_type* color,
               bool transparent, const color_type* background);

// Draws and frees the current window's queued overlays, in queueing order (called when it is shown).
void Draw_ogl_overlays();
// Draws one text in the window's pixel projection.
void Draw_ogl_text_overlay(OVOverlayTextInstruction* instruction);
// Frees the current window's queued overlays without drawing them.
void FlushOverlays();
// Frees a window's queued overlays and their list (the window closes).
void Free_window_overlays(backend_window* window);

// The fonts of text overlays: slots reused least recently added first, aged by a use counter.
class OVOverlayTextCache {
 public:
  explicit OVOverlayTextCache(size_t slots = 128);
  ~OVOverlayTextCache();
  OVOverlayTextCache(const OVOverlayTextCache&) = delete;
  OVOverlayTextCache& operator=(const OVOverlayTextCache&) = delete;

  // The cache, made on first use.
  static OVOverlayTextCache* GetCache();
  // Forgets the cache and its fonts; the next GetCache makes a new one.
  static void ResetFontCache();

  // The first cached font equal to the request, or null.
  OVFontType* Find(const OVFontType* request) const;
  // Stores the font (the cache holds it) in the slot with the oldest stamp, 64 slots more when that stamp
  // is within 8 of the counter; returns the slot.
  size_t Add(OVFontType* font);
  // The font services: the installed fonts, opened on first use, unless a test gave others.
  OVFontServices& Fonts();
  void SetFonts(std::unique_ptr<OVFontServices> fonts);

  std::vector<OVFontType*> m_fonts;   // the slots; null when empty
  std::vector<uint64_t> m_stamps;     // the counter when each slot was filled; 0 when empty
  uint64_t m_useCounter = 0;          // advanced by every addition and every frame

 private:
  static std::unique_ptr<OVOverlayTextCache> m_cache;
  std::unique_ptr<OVFontServices> fonts_;
};
