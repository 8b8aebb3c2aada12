// The mixer at its extremes.
#include <gtest/gtest.h>

#include <vector>

#include "host/sound_sink.h"

namespace {

// The mixer sums in a width that no number of voices at full scale overflows.
TEST(SoundMixer, VoicesAtFullScaleNeverWrapAround) {
  for (int16_t value : {int16_t(32767), int16_t(-32768)}) {
    std::vector<SoundVoice> voices(70000);
    std::vector<SoundVoice*> playing;
    for (SoundVoice& voice : voices) {
      voice.samples.assign(8, value);
      voice.playing = true;
      playing.push_back(&voice);
    }
    int16_t out[8] = {};
    Mix_voices(playing, out, 4);
    for (int16_t sample : out) EXPECT_EQ(sample, value) << value;
  }
}

}  // namespace
