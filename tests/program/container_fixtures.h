// Fixtures of the applet container tests: stored words, hand-made zlib data, packed applets, and a HOME
// of their own so that settings come from the test alone.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>

#include "foundation/memory.h"
#include "ov_test.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/compressed_stream.h"
#include "program/word_marker_codes.h"

namespace container_test {

// Words as stored: 32-bit little-endian each.
inline std::string Words(std::initializer_list<uint32_t> words) {
  std::string bytes;
  for (uint32_t word : words) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(word >> (8 * i));
  }
  return bytes;
}

// A copy of bytes in a block of OVMalloc_huge, for a layer or stream that takes such a block.
inline unsigned char* Block_of(const std::string& bytes) {
  auto* block = static_cast<unsigned char*>(OVMalloc_huge(bytes.size()));
  std::memcpy(block, bytes.data(), bytes.size());
  return block;
}

// A zlib stream as the writer leaves it, built by hand: the header 78 01, then non-final stored blocks;
// no final block and no checksum.
inline std::string Stored_zlib(const std::string& text) {
  std::string bytes("\x78\x01", 2);
  size_t at = 0;
  do {
    size_t length = std::min<size_t>(65535, text.size() - at);
    bytes += '\0';
    bytes += static_cast<char>(length & 0xFF);
    bytes += static_cast<char>(length >> 8);
    bytes += static_cast<char>(~length & 0xFF);
    bytes += static_cast<char>((~length >> 8) & 0xFF);
    bytes += text.substr(at, length);
    at += length;
  } while (at < text.size());
  return bytes;
}

// Everything a read stream delivers, in pieces of piece bytes; fails the test on a read error.
inline std::string Read_all(OVVMFILE* stream, int piece = 4096) {
  std::string out;
  std::string buffer(size_t(piece), '\0');
  for (;;) {
    int got = Compress_Read(stream, buffer.data(), piece);
    EXPECT_GE(got, 0) << "read error";
    if (got <= 0) break;
    out.append(buffer.data(), size_t(got));
  }
  return out;
}

// A string stream written with text and closed.
inline std::string Compress_string(const std::string& text) {
  std::string stored;
  OVVMFILE* stream = Compress_Open_String(&stored, "w");
  EXPECT_EQ(Compress_Write(stream, text.data(), unsigned(text.size())), int(text.size()));
  Compress_Close(stream);
  return stored;
}

// The decompressed contents of stored bytes.
inline std::string Decompress_string(const std::string& stored) {
  OVVMFILE* stream = Compress_Open_String(new std::string(stored), "rb");
  std::string text = Read_all(stream);
  Compress_Close(stream);
  return text;
}

// A tag record: the tag padded to four bytes, the 32-bit little-endian length, the payload.
inline std::string Record(const std::string& tag, const std::string& payload) {
  std::string bytes = tag;
  bytes.resize(4, '\0');
  uint32_t length = uint32_t(payload.size());
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(length >> (8 * i));
  return bytes + payload;
}

// Stored words for a payload, written by hand: each payload word that is a code word escaped, and
// every_third put before the 2nd, 5th, 8th ... word.
inline std::string Escaped_words(const std::string& payload, const std::string& every_third = "") {
  std::string stored;
  size_t whole = payload.size() / 4 * 4;
  for (size_t at = 0; at < whole; at += 4) {
    if (at % 12 == 4) stored += every_third;
    uint32_t word;
    std::memcpy(&word, payload.data() + at, 4);
    for (const WaterMarkCode& code : k_WaterMarkCodes) {
      if (code.word == word) stored += Words({k_WaterMarkCodes[0].word});
    }
    stored += payload.substr(at, 4);
  }
  return stored + payload.substr(whole);
}

// The stored signature record: type, then data (the first size bytes of it compressed).
inline std::string Signature_stream(uint32_t type, const std::string& data, size_t size = kSignatureRecordSize) {
  std::string record;
  for (int i = 0; i < 4; ++i) record += static_cast<char>(type >> (8 * i));
  record += data;
  record.resize(kSignatureRecordSize, '\0');
  return Compress_string(record.substr(0, size));
}

// A second header line declaring offset and total.
inline std::string Second_line(uint32_t offset, uint32_t total) {
  unsigned n[6];
  Encode_second_line(offset, total, 0, n);
  char line[64];
  std::snprintf(line, sizeof line, "%06u %06u %06u %06u %06u %06u\n", n[0], n[1], n[2], n[3], n[4], n[5]);
  return line;
}

// A header-type-2 file; total_delta and offset_delta bend the declared numbers.
inline std::string Type2_file(const std::string& header, const std::string& signature, const std::string& block,
                              int64_t total_delta = 0, int64_t offset_delta = 0) {
  int64_t offset = int64_t(header.size()) + kSecondLineSize + int64_t(signature.size());
  int64_t total = offset + int64_t(block.size()) + total_delta;
  return header + Second_line(uint32_t(offset + offset_delta), uint32_t(total)) + signature + block;
}

// The bytes of an applet file made by the writer around text with the current tags.
inline std::string Pack_applet(const std::string& text, const OVSignature* signature = nullptr, unsigned seed = 7) {
  tm when{};
  when.tm_year = 125;
  when.tm_mon = 6;
  when.tm_mday = 14;
  when.tm_hour = 9;
  when.tm_min = 30;
  when.tm_sec = 5;
  OVVMFILE* stream = Open_ovvm_for_writing(&when, seed);
  EXPECT_NE(stream, nullptr);
  EXPECT_EQ(Compress_Write(stream, text.data(), unsigned(text.size())), int(text.size()));
  Compress_Close(stream);
  FILE* file = std::tmpfile();
  EXPECT_TRUE(Write_ovvm_file(file, signature));
  std::string bytes;
  std::rewind(file);
  char piece[4096];
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, file)) > 0) bytes.append(piece, got);
  std::fclose(file);
  return bytes;
}

using ScopedHome = ovtest::ScopedHome;

// Hexadecimal text of bytes.
inline std::string Hex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char byte : bytes) {
    hex += kDigits[byte >> 4];
    hex += kDigits[byte & 15];
  }
  return hex;
}

// Bytes spelled by hexadecimal text.
inline std::string Unhex(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// A file under the test data folder beside this header, named from the source folder (a compiler cache may give
// the header a path relative to the build folder, which the tests do not run in).
inline std::string Data_file(const std::string& name) {
  return std::string(OV_SOURCE_DIR) + "/tests/program/data/" + name;
}

}  // namespace container_test
