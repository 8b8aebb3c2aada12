// The stereo settings of a run.
#include "render/stereo.h"

bool g_bUseStereo = false;
float g_StereoEyeSeparation = 0.0f;

void Init_stereo_settings() {
  g_bUseStereo = false;
  g_StereoEyeSeparation = 0.0f;
}
