// Whole-file reads: the files that resources digest, and the rest of an applet file.
#include "program/whole_file.h"

#include "foundation/errors.h"
#include "foundation/file.h"
#include "foundation/memory.h"

namespace {

constexpr size_t kReadPiece = size_t(64) << 10;

// The bytes from the file's position to its end, as far as it can tell; the position is kept.
size_t Bytes_left(FILE* file) {
  long start = std::ftell(file);
  if (start < 0 || std::fseek(file, 0, SEEK_END) != 0) return 0;
  long end = std::ftell(file);
  std::fseek(file, start, SEEK_SET);
  return end > start ? size_t(end - start) : 0;
}

}  // namespace

bool slurp_file(const char* path, std::string& out) {
  FILE* file = OVFile(path).Open("rb");
  if (!file) return false;
  bool read = slurp_rest_of_file(file, out);
  std::fclose(file);
  return read;
}

bool slurp_rest_of_file(FILE* file, std::string& out) {
  long start = std::ftell(file);
  out.reserve(out.size() + Bytes_left(file) + kReadPiece);
  size_t got;
  do {  // straight into the room reserved
    size_t had = out.size();
    out.resize(had + kReadPiece);
    got = std::fread(out.data() + had, 1, kReadPiece, file);
    out.resize(had + got);
  } while (got == kReadPiece);
  bool failed = std::ferror(file) != 0;
  if (start >= 0) std::fseek(file, start, SEEK_SET);
  return !failed;
}

unsigned char* slurp_rest_of_file_block(FILE* file, size_t* size) {
  long start = std::ftell(file);
  size_t capacity = Bytes_left(file) + kReadPiece;
  auto* block = static_cast<unsigned char*>(OVMalloc_huge(capacity));
  Check_allocation(block, __FILE__, __LINE__);
  size_t count = 0;
  size_t got;
  do {  // straight into the room made
    if (capacity - count < kReadPiece) {
      block = static_cast<unsigned char*>(OVGrow_huge(block, count, capacity *= 2));
      Check_allocation(block, __FILE__, __LINE__);
    }
    got = std::fread(block + count, 1, kReadPiece, file);
    count += got;
  } while (got == kReadPiece);
  bool failed = std::ferror(file) != 0;
  if (start >= 0) std::fseek(file, start, SEEK_SET);
  if (failed) {
    OVFree_huge(block);
    return nullptr;
  }
  *size = count;
  return block;
}
