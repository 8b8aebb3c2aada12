// Compressed bytes for the data resource tests: raw deflate data and whole gzip members made with zlib.
#pragma once

#include <zlib.h>

#include <string>

namespace gziptest {

// The deflate data of bytes, without header or trailer.
inline std::string Deflated(const std::string& bytes) {
  z_stream stream{};
  deflateInit2(&stream, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&stream, uLong(bytes.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  stream.avail_in = uInt(bytes.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = uInt(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A whole gzip member of bytes: a header without flags, the deflate data and a trailer that is never examined.
inline std::string Gzip_member(const std::string& bytes) {
  return std::string("\x1f\x8b\x08\0\0\0\0\0\0\0", 10) + Deflated(bytes) + std::string(8, '\0');
}

}  // namespace gziptest
