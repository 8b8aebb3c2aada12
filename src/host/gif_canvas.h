// The GIF decoder's canvas: the logical screen on which frames are composed with their disposal methods,
// with or without an alpha plane. Rows are stored bottom-up, as the image library's buffers are; a frame's
// top offset counts from the picture's top, and what lies outside the canvas is clipped.
#pragma once

#include <cstdint>
#include <vector>

class GIFDrawSurface {
 public:
  // A canvas of zero RGB bytes, then the background (white when colour is null) and disposal 2.
  GIFDrawSurface(int width, int height, const unsigned char* colour, unsigned char alphaBackground);

  // Stores the background; the canvas keeps an alpha plane, filled with the value, unless it is 255.
  void SetBackground(const unsigned char* colour, unsigned char alphaBackground);

  // Applies the disposal method of the frame drawn last: 2 clears to the background, 3 restores the
  // saved copy (or clears without one), any other value saves the canvas.
  void NewFrame(int disposal);

  // Draws a frame's bottom-up RGB rows (w x h) at left, top; with alpha, only pixels whose alpha byte has
  // its high bit set.
  void DrawImage(int left, int top, int w, int h, const std::vector<uint8_t>& rgb);
  void DrawImage(int left, int top, int w, int h, const std::vector<uint8_t>& rgb, const std::vector<uint8_t>& alpha);

  // Copies width x height x 3 RGB bytes, or width x height alpha bytes (255 when no plane is kept).
  void GetData(unsigned char* out) const;
  void GetAlpha(unsigned char* out) const;

  bool KeepsAlpha() const { return keeps_alpha_; }

 private:
  void Clear_to_background();
  void Draw(int left, int top, int w, int h, const std::vector<uint8_t>& rgb, const uint8_t* alpha);

  std::vector<uint8_t> rgb_;          // width x height x 3, bottom row first
  std::vector<uint8_t> saved_rgb_;    // the saved copy, empty when none
  std::vector<uint8_t> alpha_;        // width x height, only while keeping alpha
  std::vector<uint8_t> saved_alpha_;  // the saved alpha copy
  int width_;                         // columns
  int height_;                        // rows
  uint8_t background_[3];             // red, green, blue
  bool keeps_alpha_ = false;          // the alpha background is not 255
  uint8_t alpha_background_ = 255;    // alpha of cleared pixels
};
