// Fuzzes the component index reader: the input becomes one index file, read record by record.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "host/component_index.h"

namespace {

// The process's scratch index file, made once under $TMPDIR.
const std::string& Scratch_path() {
  static const std::string path = [] {
    const char* folder = std::getenv("TMPDIR");
    std::string name = std::string(folder && *folder ? folder : "/tmp") + "/component_index_XXXXXX";
    int descriptor = mkstemp(name.data());
    if (descriptor >= 0) close(descriptor);
    return name;
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FILE* file = std::fopen(Scratch_path().c_str(), "wb");
  if (!file) return 0;
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  ComponentFileReader reader;
  if (!reader.Open(OVFile(Scratch_path()))) return 0;
  std::string name;
  int version = 0;
  std::map<std::string, std::string> files;
  while (reader.ReadComponent(name, version, files)) {
  }
  return 0;
}
