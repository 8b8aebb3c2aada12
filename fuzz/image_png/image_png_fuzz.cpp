// Fuzzes the image library's PNG decoder from memory: open, every frame's load, close.
#include <cstddef>
#include <cstdint>

#include "../image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  imagefuzz::Decode_every_frame(data, size);
  return 0;
}
