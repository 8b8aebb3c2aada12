// Whole-file reads, used to digest resource files.
#include "program/whole_file.h"

#include "foundation/file.h"

namespace {

constexpr size_t kReadPiece = size_t(64) << 10;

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
  if (start >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
    long end = std::ftell(file);
    if (end > start) out.reserve(out.size() + size_t(end - start) + kReadPiece);
  }
  if (start >= 0) std::fseek(file, start, SEEK_SET);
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
