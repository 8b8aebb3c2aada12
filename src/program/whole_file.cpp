// Whole-file reads, used to digest resource files.
#include "program/whole_file.h"

#include "foundation/file.h"

namespace {

constexpr size_t kReadPiece = 1024;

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
    if (end > start) out.reserve(out.size() + size_t(end - start) + 1);
  }
  if (start >= 0) std::fseek(file, start, SEEK_SET);
  char piece[kReadPiece];
  size_t got;
  do {
    got = std::fread(piece, 1, sizeof piece, file);
    out.append(piece, got);
  } while (got == sizeof piece);
  bool failed = std::ferror(file) != 0;
  if (start >= 0) std::fseek(file, start, SEEK_SET);
  return !failed;
}
