// Fuzzes the gzip members of data resources: the header check must give an offset inside the input or -1,
// and the inflate of what follows must keep to its output limit. An inflate that succeeds must succeed
// again, with the same bytes, under a limit of exactly its output size and fail under one byte less.
#include <cstddef>
#include <cstdint>
#include <string>

#include "natives/gzip_member.h"

namespace {

// The output limit of the fuzzed inflates: low, so that small inputs reach it.
constexpr uint64_t kFuzzLimit = 1 << 20;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

void Check_inflate(const uint8_t* data, size_t size) {
  std::string out;
  bool ok = Inflate_raw(data, size, kFuzzLimit, &out);
  Check(out.size() <= kFuzzLimit && (ok || out.empty()));
  if (!ok) return;
  std::string again;
  Check(Inflate_raw(data, size, out.size(), &again) && again == out);
  if (!out.empty()) Check(!Inflate_raw(data, size, out.size() - 1, &again) && again.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  int64_t offset = Check_GZ_Header(bytes);
  Check(offset >= -1 && offset <= int64_t(size));
  if (offset >= 0) Check_inflate(data + offset, size - size_t(offset));
  return 0;
}
