// Fuzzes the WAV reader from memory: the header, then seeks and decodes at times taken from the input's
// last bytes, then the whole remaining sound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "host/audio_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::unique_ptr<AudioDecoder> decoder(AudioDecoder::NewDecoder(bytes));
  if (!decoder) return 0;
  std::string out;
  for (size_t i = 0; i < 4 && i < size; i++) {
    float at = float(data[size - 1 - i]) / 64.0f - 0.5f;  // -0.5 .. 3.5 seconds
    decoder->SetPosition(at);
    float seconds = at * 0.25f;
    decoder->Decode(seconds, out);
  }
  decoder->SetPosition(0);
  decoder->Decode(out);
  return 0;
}
