// The tree reader's character stream over the current input, refilled 2048 decompressed bytes at a time.
#include "program/bytecode_files.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/console.h"
#include "foundation/exit.h"
#include "foundation/memory.h"
#include "foundation/string_functions.h"
#include "program/applet_file.h"
#include "program/compressed_stream.h"
#include "program/memory_files.h"

// Keeps one current input and a single character of lookahead, which the open functions fill and
// the get functions replace. A character request takes the next buffered byte, and an empty buffer
// is refilled through the stream operations at the bottom, which pick the container or memory-file
// functions by the type set here. Bulk moves copy out of the same buffer and then bypass it. The
// type has to be chosen before an input is opened and kept until it is closed, because each stream
// operation tests it again.
int g_Bytecode_filestack_type = 0;
bytecode_file_type* Bytecode_current_file = nullptr;
signed char Bytecode_next_char = kBytecodeEndChar;

namespace {

constexpr int kAllocationFailureStatus = 11;
constexpr int kErrorTextSize = 80;

// Pairs OVMalloc with OVFree, so an open that returns early releases its record without an
// explicit call.
struct RecordFree {
  void operator()(bytecode_file_type* record) const { OVFree(record); }
};
using RecordHolder = std::unique_ptr<bytecode_file_type, RecordFree>;

// A zero-filled input record; ends the process when there is no memory.
RecordHolder New_record() {
  auto* record = static_cast<bytecode_file_type*>(OVMalloc(sizeof(bytecode_file_type)));
  if (!record) {
    OVPrintf("Failed malloc in Bytecode_Open_file\n");
    OVExit(kAllocationFailureStatus);
  }
  return RecordHolder(record);
}

bool Container_files() { return g_Bytecode_filestack_type == kBytecodeContainerFiles; }

// Makes record the current input and reads its first character.
void Start_input(bytecode_file_type* record) {
  Bytecode_current_file = record;
  // Position equal to count marks the buffer as empty, which makes the call below refill it
  // instead of handing out an unread byte.
  record->position = 0;
  record->count = 0;
  record->end = 0;
  Bytecode_Get_next_char();
}

// Reads up to size bytes of the file's stream into out; notes the end and reports a failure.
int Read_into(bytecode_file_type* file, unsigned char* out, int size) {
  int count = Bytecode_OVFREAD(file->handle, out, size);
  // The end may be noted together with a last batch of bytes; they are still delivered, since
  // Bytecode_Get_next_char looks at the buffer before it looks at end.
  if (Bytecode_OVFEOF(file->handle)) {
    file->end = 1;
  } else if (Bytecode_OVFERROR(file->handle) != 0) {
    int error = errno;
    OVPrintf("Read failure on file %s: %s(%d)\n", file->name, std::strerror(error), error);
    // A failure that still brought bytes leaves end clear, so these are used and the next refill
    // tries again. One that brought nothing ends the input.
    if (count <= 0) file->end = 1;
  }
  return count;
}

void Refill(bytecode_file_type* file) {
  file->count = Read_into(file, file->buffer, kBytecodeBufferSize);
  file->position = 0;
}

}  // namespace

void Bytecode_Init_files(int type) {
  Bytecode_current_file = nullptr;
  Bytecode_next_char = kBytecodeEndChar;
  g_Bytecode_filestack_type = type;
}

bool Bytecode_Open_file(const char* path) {
  RecordHolder record = New_record();
  record->handle = Bytecode_OVFOPEN(path, "rb");
  std::snprintf(record->name, sizeof record->name, "%s", path);
  // The record becomes current before the handle is tested, so that Bytecode_Close_file can free
  // it. A failed open therefore leaves no current input, unlike Debug_Open_File.
  Bytecode_current_file = record.release();
  if (!Bytecode_current_file->handle) {
    Bytecode_Close_file();
    return false;
  }
  Start_input(Bytecode_current_file);
  return true;
}

// Needs the container file-stack type: the handle comes from Compress_Open, while later reads and
// the close choose their functions by that type.
bool Debug_Open_File(const char* path) {
  RecordHolder record = New_record();
  record->handle = Compress_Open(path, "rb");
  if (!record->handle) return false;
  // The limit has to be set before Start_input, which already reads the first buffer of text.
  Compress_Set_output_limit(record->handle, kMaxProgramText);
  Start_input(record.release());
  return true;
}

void Bytecode_Close_file() {
  bytecode_file_type* file = Bytecode_current_file;
  if (!file) return;
  if (file->handle) Bytecode_OVFCLOSE(file->handle);
  OVFree(file);
  Bytecode_current_file = nullptr;
}

void Bytecode_Get_next_char() {
  bytecode_file_type* file = Bytecode_current_file;
  if (!file) {
    Bytecode_next_char = kBytecodeEndChar;
    return;
  }
  // Buffered bytes come first, then the end flag, then a refill. If a 3000-byte input arrives as
  // 2048 and 952 bytes and the second read also sets end, the 952 bytes are handed out before the
  // end character.
  if (file->position >= file->count) {
    if (file->end) {
      Bytecode_next_char = kBytecodeEndChar;
      return;
    }
    Refill(file);
    if (file->count <= 0) {
      Bytecode_next_char = kBytecodeEndChar;
      return;
    }
  }
  Bytecode_next_char = static_cast<signed char>(file->buffer[file->position++]);
}

// With 5000 characters wanted and a fresh buffer of 2048 at position 1, the current character and
// 2047 buffered ones make 2048, and the remaining 2952 are read straight into out. With 3000
// wanted, the remaining 952 are too few for that and pass through the buffer in a second round.
size_t Bytecode_Get_chars(char* out, size_t count) {
  size_t taken = 0;
  while (taken < count && Bytecode_next_char != kBytecodeEndChar) {
    // The current character was already taken out of the buffer, so it goes ahead of the buffered
    // run.
    out[taken++] = char(Bytecode_next_char);
    bytecode_file_type* file = Bytecode_current_file;
    size_t run = std::min(count - taken, size_t(std::max(0, file->count - file->position)));
    std::memcpy(out + taken, file->buffer + file->position, run);
    file->position += int32_t(run);
    taken += run;
    // With the buffer drained, a large rest comes straight from the stream.
    size_t rest = std::min<size_t>(count - taken, INT_MAX);
    // A rest above zero means the run emptied the buffer, so a direct read cannot overtake
    // buffered bytes.
    if (rest >= size_t(kBytecodeBufferSize) && !file->end) {
      taken += size_t(std::max(0, Read_into(file, reinterpret_cast<unsigned char*>(out + taken), int(rest))));
    }
    // The bulk copies bypass the lookahead, so it is loaded again from the byte after the last one
    // moved.
    Bytecode_Get_next_char();
  }
  return taken;
}

bool Bytecode_Take_rest(size_t spare, char** block, char** text, size_t* size) {
  bytecode_file_type* file = Bytecode_current_file;
  if (!Container_files() || !file || Bytecode_next_char == kBytecodeEndChar) return false;
  // The buffer holds the last bytes the stream delivered; the current character is the one before position.
  size_t behind = size_t(file->count - file->position) + 1;
  compress_data_type data;
  // Nothing in the record has changed yet, so a refusal here needs no undoing. With count 2048 and
  // position 1, behind is 2048: the current character plus 2047 unread bytes.
  if (!Compress_Take_data(file->handle, behind, spare, &data)) return false;
  *block = reinterpret_cast<char*>(data.block);
  *text = *block + (data.delivered - behind);
  *size = data.size - (data.delivered - behind);
  // An empty buffer with end set makes later requests give the end character without reading the
  // handle. The record and handle still need Bytecode_Close_file.
  file->position = file->count;
  file->end = 1;
  Bytecode_next_char = kBytecodeEndChar;
  return true;
}

signed char Bytecode_Get_char() {
  signed char current = Bytecode_next_char;
  Bytecode_Get_next_char();
  return current;
}

OVVMFILE* Bytecode_OVFOPEN(const char* path, const char* mode) {
  if (Container_files()) return Open_ovvm_for_reading(path, path, mode, false, nullptr);
  return Mem_open(path, mode);
}

int Bytecode_OVFREAD(OVVMFILE* handle, void* buffer, int count) {
  return Container_files() ? Compress_Read(handle, buffer, count) : Mem_read(handle, buffer, count);
}

bool Bytecode_OVFEOF(OVVMFILE* handle) { return Container_files() ? Compress_Eof(handle) : Mem_eof(handle); }

void Bytecode_OVFCLOSE(OVVMFILE* handle) {
  if (Container_files()) {
    Compress_Close(handle);
  } else {
    Mem_close(handle);
  }
}

int Bytecode_OVFERROR(OVVMFILE* handle) {
  if (!Container_files()) {
    int code = 0;
    Mem_error(handle, &code);
    return code;
  }
  COMPRESS_ERROR code = kCompressNoError;
  char text[kErrorTextSize];
  Compress_GetError(handle, &code, text, sizeof text);
  if (code != kCompressNoError) OVPrintf("Compression error: %s\n", text);
  return code;
}

void ovvm_printf(OVVMFILE* handle, const char* format, ...) {
  va_list args;
  va_start(args, format);
  // The whole text is formatted first, so its length is known for the write and no fixed buffer
  // cuts it.
  std::string text = string_vprintf(format, args);
  va_end(args);
  if (Container_files()) {
    Compress_Write(handle, text.data(), unsigned(text.size()));
  } else {
    Mem_write(handle, text.data(), int(text.size()));
  }
}
