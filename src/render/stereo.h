// The stereo settings of a run, which the interpreter entry reads from the settings and Set_eye uses.
#pragma once

// Whether pictures are drawn in stereo: the setting "Stereo/Enable".
extern bool g_bUseStereo;

// The angle in degrees between the two eyes' views of the look-at point: the setting "Stereo/EyeSeparation".
extern float g_StereoEyeSeparation;

// Clears both, as at the start of a process.
void Init_stereo_settings();
