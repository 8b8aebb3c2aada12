// The stereo settings of a run, which the interpreter entry reads and the picture driver's eye setup uses.
#pragma once

// Whether pictures are drawn in stereo: the setting "Stereo/Enable".
extern bool g_bUseStereo;

// The distance between the two eyes: the setting "Stereo/EyeSeparation".
extern float g_StereoEyeSeparation;

// Clears both, as at the start of a process.
void Init_stereo_settings();
