// Memory files: named in-memory files for a host that compiles into memory, or plain files on disk,
// behind the same handle type as the compressed streams.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

struct OVVMFILE;

// A growable byte vector with a read and write position.
class MemFile {
 public:
  std::vector<unsigned char> bytes;  // the file's contents
  int32_t position = 0;              // the next byte read or the place of the next insertion
};

// One open memory-layer handle: a file on disk or a memory file.
struct MultiFile {
  bool is_file = false;  // a file on disk rather than a memory file
  FILE* file = nullptr;  // the open file (is_file)
  MemFile memory;        // the memory file (not is_file)
};

// The named memory file (its position reset to 0, whatever the mode); a new empty one for the mode
// "wbToMem"; for any other mode the file on disk, opened with that mode. Null when it cannot be opened.
OVVMFILE* Mem_open(const char* name, const char* mode);

// Bytes read into buffer.
int Mem_read(OVVMFILE* handle, void* buffer, int count);

// Bytes written; a memory file inserts them at its position, moving later bytes back.
int Mem_write(OVVMFILE* handle, const void* data, int count);

// Whether a file is at its end, or a memory file's position at or past its size.
bool Mem_eof(OVVMFILE* handle);

// Closes and frees a file handle; a memory file only goes back to its start and keeps its bytes. Returns 0.
int Mem_close(OVVMFILE* handle);

// Flushes a file; 0 for a memory file.
int Mem_flush(OVVMFILE* handle);

// Sets *code to 0 and returns the empty text.
const char* Mem_error(OVVMFILE* handle, int* code);

// Forgets every memory file, as at the start of a process.
void Init_memory_files();
