// Gzip members: the header check and the capped raw inflate of the deflate data after it.
#include "natives/gzip_member.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace {

// The header flags of a gzip member.
constexpr uint8_t kFlagHeaderCrc = 0x02;
constexpr uint8_t kFlagExtra = 0x04;
constexpr uint8_t kFlagName = 0x08;
constexpr uint8_t kFlagComment = 0x10;
constexpr uint8_t kFlagsReserved = 0xE0;

// Inflated bytes come in chunks of at least this size.
constexpr size_t kInflateChunk = 16384;

// The offset just after the next NUL byte from offset, or -1 when there is none.
int64_t After_nul(const std::string& data, int64_t offset) {
  if (offset < 0 || uint64_t(offset) >= data.size()) return -1;
  size_t nul = data.find('\0', size_t(offset));
  return nul == std::string::npos ? -1 : int64_t(nul) + 1;
}

}  // namespace

int64_t Check_GZ_Header(const std::string& data) {
  const auto byte = [&data](size_t i) { return uint8_t(data[i]); };
  if (data.size() < 2 || byte(0) != 0x1F || byte(1) != 0x8B) return -1;
  if (data.size() <= 3 || byte(2) != 8) return -1;
  uint8_t flags = byte(3);
  if (flags & kFlagsReserved) return -1;
  if (data.size() <= 11) return -1;
  int64_t offset = 10;
  if (flags & kFlagExtra) offset = 12 + (int64_t(byte(10)) | int64_t(byte(11)) << 8);
  if (flags & kFlagName) offset = After_nul(data, offset);
  if (flags & kFlagComment) offset = After_nul(data, offset);
  if (offset < 0) return -1;
  if (flags & kFlagHeaderCrc) offset += 2;
  return offset <= int64_t(data.size()) ? offset : -1;
}

size_t Inflate_raw(const uint8_t* data, size_t length, uint64_t limit, const Inflate_room& room) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return kInflateFailed;
  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = uInt(std::min<size_t>(length, UINT32_MAX));
  int result = Z_OK;
  size_t produced = 0;
  while (result == Z_OK && produced <= limit) {  // one byte past the limit shows that the data is too large
    size_t step = std::max(kInflateChunk, produced);  // fewer, larger steps: zlib copies its window once a step
    size_t chunk = limit - produced < step ? size_t(limit - produced) + 1 : step;
    uint8_t* buffer = room(produced + chunk);
    if (!buffer) break;
    stream.next_out = buffer + produced;
    stream.avail_out = uInt(chunk);
    result = inflate(&stream, Z_NO_FLUSH);
    produced += chunk - stream.avail_out;
  }
  inflateEnd(&stream);
  if (produced > limit) return kInflateTooLarge;
  return result == Z_STREAM_END ? produced : kInflateFailed;
}

bool Inflate_raw(const uint8_t* data, size_t length, uint64_t limit, std::string* out) {
  size_t produced = Inflate_raw(data, length, limit, [out](size_t total) {
    if (out->size() < total) out->resize(total);
    return reinterpret_cast<uint8_t*>(out->data());
  });
  bool inflated = produced != kInflateFailed && produced != kInflateTooLarge;
  out->resize(inflated ? produced : 0);
  return inflated;
}
