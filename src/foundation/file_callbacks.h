// Read, write, seek and tell callbacks over a stdio file or an in-memory text, for the image coders.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// A position in an in-memory text.
struct StringCursor {
  std::string* text;  // the text read or written
  int32_t position;   // 0 to the text's length
  bool writable;      // string_write may change the text
};

extern "C" {
// fread of up to count bytes; the count read.
int file_read(FILE* f, void* buffer, int count);
// fwrite; true when all count bytes were written.
bool file_write(FILE* f, const void* data, int count);
// fseek to an absolute position; true on success.
bool file_seek(FILE* f, int position);
// ftell.
long file_tell(FILE* f);

// Copies up to count bytes from the position and advances it; the count copied.
int string_read(StringCursor* cursor, void* buffer, int count);
// Cuts the text at the position, appends the data and advances the position; false when the cursor
// is not writable.
bool string_write(StringCursor* cursor, const void* data, int count);
// Moves to position when 0 <= position < length; false (position kept) otherwise.
bool string_seek(StringCursor* cursor, int position);
// The position.
int string_tell(StringCursor* cursor);
}
