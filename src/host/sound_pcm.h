// Sample conversion: a decoder's PCM to the output's signed 16-bit stereo frames at the output's rate.
#pragma once

#include <cstdint>
#include <vector>

#include "host/audio_decoder.h"

// Decodes the whole remaining sound and converts it; empty when nothing decodes or the conversion fails.
std::vector<int16_t> Output_samples(AudioDecoder& decoder, int rate);
