// Fuzzes the sound decoders from memory: the WAV reader's header, then seeks and decodes at times taken from
// the input's last bytes, then the whole remaining sound; then whatever decoder the player would use (the WAV
// reader or libsndfile), converted to the output's rate as it plays, for at most a few seconds of output.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio_decoder.h"
#include "host/sound_pcm.h"

namespace {

constexpr size_t kOutputFrames = 4 * 44100;

void Seek_and_decode(AudioDecoder& decoder, const uint8_t* data, size_t size) {
  std::string out;
  for (size_t i = 0; i < 4 && i < size; i++) {
    float at = float(data[size - 1 - i]) / 64.0f - 0.5f;  // -0.5 .. 3.5 seconds
    decoder.SetPosition(at);
    float seconds = at * 0.25f;
    decoder.Decode(seconds, out);
  }
}

// Plays the sound from its start and from a time taken from the input's first byte.
void Convert(AudioDecoder& decoder, const uint8_t* data, size_t size) {
  SoundStream stream(decoder, 44100);
  std::vector<int16_t> out(2 * 4096);
  for (size_t given = 0; given < kOutputFrames / 2;) {
    size_t n = stream.Read(out.data(), 4096);
    if (n == 0) break;
    given += n;
  }
  stream.Seek(size > 0 ? size_t(data[0]) * 4410 : 0);
  for (size_t given = 0; given < kOutputFrames / 2;) {
    size_t n = stream.Read(out.data(), 4096);
    if (n == 0) break;
    given += n;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  if (std::unique_ptr<AudioDecoder> wav{AudioDecoder::NewDecoder(bytes)}) {
    Seek_and_decode(*wav, data, size);
    std::string all;
    wav->SetPosition(0);
    wav->Decode(all);
  }
  if (std::unique_ptr<AudioDecoder> any{AudioDecoder::NewAnyDecoder(bytes)}) {
    Seek_and_decode(*any, data, size);
    any->SetPosition(0);
    Convert(*any, data, size);
  }
  return 0;
}
