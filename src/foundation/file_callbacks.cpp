// The file and string callbacks of the image coders.
#include "foundation/file_callbacks.h"

#include <algorithm>
#include <climits>
#include <cstring>

// Gives stdio files and in-memory text the same read, write, seek and tell operations. The text
// versions share the cursor's position, which reads and writes advance.
int file_read(FILE* f, void* buffer, int count) {
  if (count <= 0) return 0;
  return int(std::fread(buffer, 1, size_t(count), f));
}

bool file_write(FILE* f, const void* data, int count) {
  if (count < 0) return false;
  return std::fwrite(data, 1, size_t(count), f) == size_t(count);
}

bool file_seek(FILE* f, int position) { return std::fseek(f, position, SEEK_SET) == 0; }

long file_tell(FILE* f) { return std::ftell(f); }

int string_read(StringCursor* cursor, void* buffer, int count) {
  if (count <= 0) return 0;
  int64_t left = int64_t(cursor->text->size()) - cursor->position;
  // With 10 bytes of text, position 8 and count 5, left is 2 and 2 bytes are copied; a position
  // beyond the text gives 0.
  int copied = int(std::clamp<int64_t>(left, 0, count));
  if (copied == 0) return 0;
  std::memcpy(buffer, cursor->text->data() + cursor->position, size_t(copied));
  cursor->position += copied;
  return copied;
}

bool string_write(StringCursor* cursor, const void* data, int count) {
  if (!cursor->writable || count < 0 || int64_t(cursor->position) + count > INT32_MAX) return false;
  // Writing drops the old tail: "XY" at position 2 of "abcdef" leaves "abXY".
  if (size_t(cursor->position) < cursor->text->size()) cursor->text->resize(size_t(cursor->position));
  cursor->text->append(static_cast<const char*>(data), size_t(count));
  cursor->position += count;
  return true;
}

bool string_seek(StringCursor* cursor, int position) {
  // The end itself is refused, so an empty text cannot be seeked even to 0.
  if (position < 0 || size_t(position) >= cursor->text->size()) return false;
  cursor->position = position;
  return true;
}

int string_tell(StringCursor* cursor) { return cursor->position; }
