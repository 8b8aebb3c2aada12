// Fuzzes the image library's JPEG decoder from memory: open, every frame's load, close. Progressive files of
// many scans meet the scan limit and the processor time on the way (the seeds hold one of repeated scans).
#include <cstddef>
#include <cstdint>

#include "../image_decode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  imagefuzz::Decode_every_frame(data, size);
  return 0;
}
