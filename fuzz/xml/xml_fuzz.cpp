// Fuzzes the XML wrapper: the input is parsed as two strings of one document and, with a fresh parser, as a
// file, with attribute and text handlers registered for a few element names. The handlers check what they
// are given; parse errors are printed to standard output, which is discarded.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "natives/xml_expat.h"

namespace {

std::string& Scratch_path() {
  static std::string path;
  return path;
}

void Check_attributes(const char* name, const char** attributes, void*) {
  size_t count = 0;
  while (attributes[count]) count++;
  if (count % 2 != 0 || !*name) __builtin_trap();
}

// Entities may make a text longer than the input, but it never holds a terminator.
void Check_text(const char* name, const std::string& text, void*) {
  if (!*name || text.find('\0') != std::string::npos) __builtin_trap();
}

void Register() {
  XML_Expat& xml = XML_Expat::Instance();
  for (const char* name : {"a", "b", "item", "r"}) {
    xml.addElementAttributeCallback(name, {Check_attributes, nullptr});
    xml.addElementCharCallback(name, {Check_text, nullptr});
  }
}

void Remove_scratch() { std::remove(Scratch_path().c_str()); }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  const char* folder = std::getenv("TMPDIR");
  std::string pattern = std::string(folder ? folder : "/tmp") + "/xml-fuzz-XXXXXX";
  int fd = mkstemp(pattern.data());
  if (fd < 0) std::abort();
  close(fd);
  Scratch_path() = pattern;
  std::atexit(Remove_scratch);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  XML_Expat& xml = XML_Expat::Instance();
  xml.Reset();
  Register();
  xml.parseString(text.substr(0, size / 2));
  xml.parseString(text.substr(size / 2));
  xml.Reset();
  Register();
  FILE* file = std::fopen(Scratch_path().c_str(), "wb");
  if (!file) std::abort();
  std::fwrite(data, 1, size, file);
  std::fclose(file);
  xml.parseFile(Scratch_path().c_str());
  xml.parseString(text);
  return 0;
}
