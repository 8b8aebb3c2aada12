// The sounds' per-frame update: no sounds are played yet.
#include "host/sound_update.h"

void SoundUpdate() {}
