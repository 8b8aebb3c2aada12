// The benchmark's inputs, encoded in memory with the plain libraries: 2048 x 2048 PNG (RGB and RGBA) and
// JPEG (4:2:0 baseline and progressive), and a 60-frame 512 x 512 GIF.
#pragma once

#include <string>

constexpr int kStillSide = 2048;
constexpr int kGifSide = 512;
constexpr int kGifFrames = 60;

std::string Make_png(bool alpha);
std::string Make_jpeg(bool progressive);
std::string Make_gif();
