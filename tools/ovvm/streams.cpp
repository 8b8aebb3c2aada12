// ovvm zpack and zunpack: one bare compressed stream, as the debug file is stored.
#include "commands.h"
#include "program/compressed_stream.h"

// Copies a whole file into or out of a compressed stream. Packing reads the input into memory and
// then feeds the stream; unpacking gathers the pieces in memory and writes the output only after
// the stream has ended without an error.
int Run_zpack(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("zpack");
  std::string bytes;
  if (!Read_whole(args[0], &bytes)) return Tool_failure("cannot read " + args[0]);
  OVVMFILE* stream = Compress_Open(args[1].c_str(), "wb");
  if (!stream) return Tool_failure("cannot write " + args[1]);
  bool written = true;
  for (size_t at = 0; written && at < bytes.size();) {
    // Hands over at most 1 << 20 (1048576) bytes a call, so an input of 2500000 bytes takes three
    // calls if each accepts all it is given.
    int wrote = Compress_Write(stream, bytes.data() + at, unsigned(std::min<size_t>(bytes.size() - at, 1 << 20)));
    written = wrote > 0;
    at += written ? size_t(wrote) : 0;
  }
  // The flush stands first, so it runs even after a failed write.
  written = Compress_Flush(stream) && written;
  Compress_Close(stream);
  return written ? 0 : Tool_failure("cannot write " + args[1]);
}

int Run_zunpack(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage("zunpack");
  OVVMFILE* stream = Compress_Open(args[0].c_str(), "rb");
  if (!stream) return Tool_failure("cannot read " + args[0]);
  std::string bytes;
  char piece[16384];
  int got;
  while ((got = Compress_Read(stream, piece, sizeof piece)) > 0) bytes.append(piece, size_t(got));
  char text[80];
  COMPRESS_ERROR code;
  Compress_GetError(stream, &code, text, sizeof text);
  Compress_Close(stream);
  if (got < 0) return Tool_failure(std::string("Compression error: ") + text);
  return Write_whole(args[1], bytes) ? 0 : Tool_failure("cannot write " + args[1]);
}
