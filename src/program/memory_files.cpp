// Memory files. A memory file, once made, lives in the name map for the rest of the process.
#include "program/memory_files.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "foundation/file.h"

namespace {

// Every memory file made with "wbToMem", by name; they live until the process ends.
std::map<std::string, std::unique_ptr<MultiFile>> s_mapFiles;

// A handle is simply the address of a MultiFile, so only pointers obtained from Mem_open may be
// passed to the functions below.
MultiFile* As_multi(OVVMFILE* handle) { return reinterpret_cast<MultiFile*>(handle); }

OVVMFILE* As_handle(MultiFile* file) { return reinterpret_cast<OVVMFILE*>(file); }

}  // namespace

OVVMFILE* Mem_open(const char* name, const char* mode) {
  // The name is looked up before the mode, so reopening with "wbToMem" keeps the old bytes, and
  // all openers of one name share a single position.
  auto found = s_mapFiles.find(name);
  if (found != s_mapFiles.end()) {
    found->second->memory.position = 0;
    return As_handle(found->second.get());
  }
  if (std::strcmp(mode, "wbToMem") == 0) {
    auto& file = s_mapFiles[name];
    file = std::make_unique<MultiFile>();
    return As_handle(file.get());
  }
  FILE* opened = OVFile::Unswizzle(name).Open(mode);
  if (!opened) return nullptr;
  // A disk handle belongs to the caller until Mem_close deletes it; memory files belong to the
  // map.
  auto* file = new MultiFile;
  file->is_file = true;
  file->file = opened;
  return As_handle(file);
}

int Mem_read(OVVMFILE* handle, void* buffer, int count) {
  MultiFile* file = As_multi(handle);
  if (count <= 0) return 0;
  if (file->is_file) return int(std::fread(buffer, 1, size_t(count), file->file));
  MemFile& memory = file->memory;
  // Clamping keeps the unsigned subtraction from wrapping: size 10 and position 12 give 0
  // available, while position 8 with count 5 reads 2.
  size_t available = memory.bytes.size() - std::min(memory.bytes.size(), size_t(memory.position));
  size_t taken = std::min(available, size_t(count));
  if (taken > 0) std::memcpy(buffer, memory.bytes.data() + memory.position, taken);
  memory.position += int32_t(taken);
  return int(taken);
}

int Mem_write(OVVMFILE* handle, const void* data, int count) {
  MultiFile* file = As_multi(handle);
  if (count <= 0) return 0;
  if (file->is_file) return int(std::fwrite(data, 1, size_t(count), file->file));
  MemFile& memory = file->memory;
  // Checked before inserting, so a write that would pass the limit changes nothing and returns 0.
  if (memory.bytes.size() + size_t(count) > size_t(INT32_MAX)) return 0;  // positions are 32-bit
  size_t at = std::min(memory.bytes.size(), size_t(memory.position));
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Existing bytes are kept: with size 3 and position 1, writing 2 bytes gives size 5 and position
  // 3.
  memory.bytes.insert(memory.bytes.begin() + long(at), bytes, bytes + count);
  memory.position = int32_t(at) + count;
  return count;
}

bool Mem_eof(OVVMFILE* handle) {
  MultiFile* file = As_multi(handle);
  if (file->is_file) return std::feof(file->file) != 0;
  return size_t(file->memory.position) >= file->memory.bytes.size();
}

int Mem_close(OVVMFILE* handle) {
  MultiFile* file = As_multi(handle);
  // The map still owns this object, so it must not be deleted here.
  if (!file->is_file) {
    file->memory.position = 0;
    return 0;
  }
  std::fclose(file->file);
  delete file;
  return 0;
}

int Mem_flush(OVVMFILE* handle) {
  MultiFile* file = As_multi(handle);
  return file->is_file ? std::fflush(file->file) : 0;
}

const char* Mem_error(OVVMFILE* /*handle*/, int* code) {
  *code = 0;
  return "";
}

// Destroys the memory files, leaving their earlier handles dangling; disk handles are not in the
// map and stay open.
void Init_memory_files() { s_mapFiles.clear(); }
