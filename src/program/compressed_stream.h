// Compressed streams: zlib data (level 9, full flushes only, no final block) under the word-marker layer,
// over a file or a string, with open, read, write, flush and close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The handle of an open stream (or of a memory-layer file). A file stream's handle is its open FILE, so
// that a caller may also read, seek and measure the file directly (Compress_File).
struct OVVMFILE;

// The error code of a stream.
enum COMPRESS_ERROR : int {
  kCompressNoError = 0,       // zlib result 0 or positive
  kCompressErrno = 1,         // -1: the underlying file failed
  kCompressStreamError = 2,   // -2, or no such stream
  kCompressDataError = 3,     // -3: the data is not a valid stream (or passed the output cap)
  kCompressMemoryError = 4,   // -4
  kCompressBufferError = 5,   // -5
  kCompressUnknownError = 6,  // any other negative result
};

constexpr int kCompressErrorCount = 7;

// The texts of the error codes.
extern const char* const COMPRESS_ERROR_MESSAGES[kCompressErrorCount];

// The blocks in which both layers move data.
constexpr unsigned kCompressBufferSize = 16384;

// A read stream delivers at most this many decompressed bytes; past it reads fail as a data error.
constexpr uint64_t kMaxStreamOutput = uint64_t(1) << 30;

// Opens a file stream: 'r' reads, 'w' or 'a' write, the last such letter of mode wins; null for a mode
// without one, a null argument or a file that cannot be opened.
OVVMFILE* Compress_Open(const char* path, const char* mode);

// Opens a string stream. A read stream takes ownership of text and deletes it on close; a write stream
// appends to text, which stays the caller's.
OVVMFILE* Compress_Open_String(std::string* text, const char* mode);

// Opens a read stream over size stored bytes in a block of OVMalloc_huge, which it owns and releases on close
// (or at once when it cannot open); null for a null block.
OVVMFILE* Compress_Open_Block(unsigned char* block, size_t size);

// Decompressed bytes placed in buffer (fewer than count at the end of the data); 0 for an unknown
// handle, a write stream or ended data; -1 after a data or input error.
int Compress_Read(OVVMFILE* handle, void* buffer, int count);

// Bytes taken; -1 for an unknown handle, a read stream or a stream that can no longer be written.
int Compress_Write(OVVMFILE* handle, const void* data, unsigned count);

// Compresses and stores everything written so far, padding the stored bytes to whole words with empty
// deflate blocks so that later words stay aligned. False for an unknown handle, a read stream or a failed
// store.
bool Compress_Flush(OVVMFILE* handle);

// Flushes a write stream and releases the stream with its file or owned string; unknown handles are
// ignored.
void Compress_Close(OVVMFILE* handle);

// Whether a read stream has delivered all of its data.
bool Compress_Eof(OVVMFILE* handle);

// The data of a read stream that was inflated whole, handed over in its block.
struct compress_data_type {
  unsigned char* block;  // the data from its first byte, then free bytes (release with OVFree_huge)
  size_t size;           // bytes of data
  size_t delivered;      // bytes of data read from the stream before it was handed over
};

// Hands over a read stream's data when it was inflated whole, it has delivered at least back bytes, none
// of the data is past the output cap and the block has at least spare free bytes after it; the stream has
// then delivered all of its data. False, with the stream as it was, otherwise.
bool Compress_Take_data(OVVMFILE* handle, size_t back, size_t spare, compress_data_type* data);

// Stores the stream's error code; copies its text into text and returns true when it fits in size bytes.
bool Compress_GetError(OVVMFILE* handle, COMPRESS_ERROR* code, char* text, int size);

// Lowers (or raises) the output cap of one read stream: from here on it delivers at most limit more bytes.
void Compress_Set_output_limit(OVVMFILE* handle, uint64_t limit);

// The open file under a file stream's handle; null for a string stream or an unknown handle.
FILE* Compress_File(OVVMFILE* handle);

// Closes every open stream, as at the start of a process.
void Init_compressed_streams();
