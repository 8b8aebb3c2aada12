// FileMapper: mappings from "-rm" pairs and mapping files; the first mapping of a name wins.
#include "foundation/file_mapper.h"

#include <cctype>
#include <cstring>
#include <cstdio>

// Keeps a lookup table from lower-cased names to local paths, filled by AddMapping and ParseFile
// and read by MapFile. Names are lowered on both storing and lookup, so lookups ignore case. Text
// from inline names goes to a separate map that MapFile does not search. Both maps are filled with
// emplace, which leaves an existing entry alone, so the order of the calls decides which mapping
// holds.
FileMapper* FileMapper::g_pFileMapperInstance = nullptr;

namespace {

std::string Lower(const char* name) {
  std::string lower = name ? name : "";
  FileMapper::MakeLower(lower);
  return lower;
}

// The whole file, or false when it cannot be opened or a read fails.
bool Read_all(const char* path, std::string* bytes) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char chunk[16384];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes->append(chunk, got);
  // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
  // before fclose.
  bool read = !std::ferror(f);
  std::fclose(f);
  return read;
}

// The position after the line break at at (CR LF as one break).
size_t After_break(const std::string& text, size_t at) {
  return text.compare(at, 2, "\r\n") == 0 ? at + 2 : at + 1;
}

}  // namespace

FileMapper* FileMapper::Instance() {
  if (!g_pFileMapperInstance) g_pFileMapperInstance = new FileMapper();
  return g_pFileMapperInstance;
}

void FileMapper::Destroy() {
  // Pointers obtained earlier from Instance() dangle after this.
  delete g_pFileMapperInstance;
  g_pFileMapperInstance = nullptr;
}

void FileMapper::AddMapping(const char* name, const char* path) {
  if (!name || !path) return;
  mappings_.emplace(Lower(name), path);
  mapped_ = true;
}

bool FileMapper::MapFile(const char* name, std::string* path) const {
  auto found = mappings_.find(Lower(name));
  if (found == mappings_.end()) return false;
  *path = found->second;
  return true;
}

bool FileMapper::MapFile(const char* name, char*, unsigned long* length) const {
  auto found = mappings_.find(Lower(name));
  *length = found == mappings_.end() ? 0 : found->second.size();
  return false;
}

bool FileMapper::AddResourcePaths(const char* paths) {
  AddMapping(kSearchPathsName, paths);
  return true;
}

bool FileMapper::ParseFile(const char* file) {
  std::string text;
  if (!file || !Read_all(file, &text)) return false;
  const size_t prefix = std::strlen(INLINE_RESOURCE_PREFIX);
  size_t at = 0;
  while (at < text.size()) {
    size_t equals = text.find('=', at);
    if (equals == std::string::npos) break;
    size_t line_break = text.find_first_of("\r\n", at);
    if (line_break < equals) {  // a line without '=' holds no mapping
      at = After_break(text, line_break);
      continue;
    }
    if (equals + 1 == text.size()) return false;
    // For "Inline:Foo=bar" followed by CR LF at the start of the file, the name becomes
    // "inline:foo", "bar" is stored under "foo", and the next line starts at 16.
    std::string name = text.substr(at, equals - at);
    MakeLower(name);
    size_t end = text.find_first_of("\r\n", equals + 1);
    // Only the first '=' splits the line, so the value may hold more of them.
    std::string value = text.substr(equals + 1, end == std::string::npos ? std::string::npos : end - equals - 1);
    if (name.compare(0, prefix, INLINE_RESOURCE_PREFIX) == 0)
      inlineFiles_.emplace(name.substr(prefix), value);
    else
      mappings_.emplace(name, value);
    if (end == std::string::npos) break;
    at = After_break(text, end);
  }
  mapped_ = true;
  return true;
}

void FileMapper::MakeLower(std::string& text) {
  // tolower is undefined for negative values other than EOF, so bytes above 127 must pass through
  // unsigned char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}
