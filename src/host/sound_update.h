// The sounds' per-frame update.
#pragma once

// Runs once per frame end; nothing plays yet, so it does nothing.
void SoundUpdate();
