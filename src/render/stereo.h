// The stereo settings of a run, which the interpreter entry reads from the settings and Set_eye uses, and the
// anaglyph that every renderer makes of the two eyes' pictures: left_color times the left eye's picture plus
// right_color times the right eye's, red and cyan when the applet binds neither colour (both black).
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/vector.h"

// Whether pictures are drawn in stereo: the setting "Stereo/Enable".
extern bool g_bUseStereo;

// The angle in degrees between the two eyes' views of the look-at point: the setting "Stereo/EyeSeparation".
extern float g_StereoEyeSeparation;

// Clears both and drops a kept left eye's picture, as at the start of a process.
void Init_stereo_settings();

// The colours that weigh the left and the right eye's pictures.
void Anaglyph_colors(color_type* left, color_type* right);

// The anaglyph's colour where the left eye sees one colour and the right eye another.
color_type Anaglyph_color(color_type left_seen, color_type right_seen);

// Keeps the left eye's picture (0x00RRGGBB pixels, rows of width from the top) while the right eye's is drawn.
void Keep_left_eye_picture(std::vector<uint32_t> pixels, int32_t width, int32_t height);

// Turns the right eye's picture into the anaglyph of the kept left eye's picture and it, and drops the kept
// one; false, leaving the picture alone, when no left eye's picture of that size was kept.
bool Compose_anaglyph(std::vector<uint32_t>* right, int32_t width, int32_t height);
