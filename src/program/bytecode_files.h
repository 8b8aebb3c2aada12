// The tree reader's input: one character at a time from the current input file, and the stream operations
// beneath it, sent to the applet container and its compressed streams or to memory files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct OVVMFILE;

constexpr int kBytecodeNameSize = 1024;    // the name holds up to 1023 characters
constexpr int kBytecodeBufferSize = 2048;  // decompressed input read at a time
constexpr signed char kBytecodeEndChar = 4;  // the character after the end of the input

// g_Bytecode_filestack_type: 1 selects the applet container and compressed streams, anything else the
// memory files.
constexpr int kBytecodeContainerFiles = 1;

// The current input.
struct bytecode_file_type {
  char name[kBytecodeNameSize];               // the opened path, cut to 1023 characters; empty for a debug file
  unsigned char buffer[kBytecodeBufferSize];  // decompressed input
  int32_t position;                           // index of the next unread byte in buffer
  int32_t count;                              // valid bytes in buffer
  int8_t end;                                 // no more input will come
  OVVMFILE* handle;                           // the open stream
};

extern int g_Bytecode_filestack_type;
extern bytecode_file_type* Bytecode_current_file;
// The current character; kBytecodeEndChar once the input has ended or when no input is open.
extern signed char Bytecode_next_char;

// Forgets the current input (without closing it), sets the end character and the file-stack type.
void Bytecode_Init_files(int type);

// Opens path as the current input and reads its first character; false when it cannot be opened.
bool Bytecode_Open_file(const char* path);

// Opens a debug file (one compressed stream, no container) as the current input, delivering at most as
// much text as a program's; false when it cannot be opened, leaving the current input as it was.
bool Debug_Open_File(const char* path);

// Closes and forgets the current input, if any.
void Bytecode_Close_file();

// Advances to the next character.
void Bytecode_Get_next_char();

// The current character; advances to the next.
signed char Bytecode_Get_char();

// Moves up to count characters into out, from the current character on, as Bytecode_Get_char would give
// them until the end character; a byte equal to the end character inside the input is copied too. Returns
// how many were moved (0 at the end).
size_t Bytecode_Get_chars(char* out, size_t count);

// The rest of the current input in one block, as Bytecode_Get_chars would move it, when its stream can hand
// its data over (Compress_Take_data): *block is the allocation (release with OVFree_huge), *text the current
// character in it, followed by *size - 1 more and then at least spare free bytes. The input has then
// ended. False, with the input as it was, otherwise.
bool Bytecode_Take_rest(size_t spare, char** block, char** text, size_t* size);

// The container's program-text stream (type 1) or a memory file; null when it cannot be opened.
OVVMFILE* Bytecode_OVFOPEN(const char* path, const char* mode);

int Bytecode_OVFREAD(OVVMFILE* handle, void* buffer, int count);
bool Bytecode_OVFEOF(OVVMFILE* handle);
void Bytecode_OVFCLOSE(OVVMFILE* handle);

// The stream's error code; with the container a non-zero code also prints "Compression error: ...".
int Bytecode_OVFERROR(OVVMFILE* handle);

// Formats text and writes it to the stream or memory file.
void ovvm_printf(OVVMFILE* handle, const char* format, ...) __attribute__((format(printf, 2, 3)));
