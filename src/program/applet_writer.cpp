// The container writer: block 2 with its tag records, then a header-type-2 file around it. No part of the
// player calls it; it makes what the reader accepts.
#include <cstring>

#include "foundation/string_functions.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/compressed_stream.h"
#include "program/le_words.h"
#include "program/ovvm_random.h"
#include "program/writer_seed.h"

namespace {

constexpr size_t kBlock2Reserve = 1000;

// Block 2 between Open_ovvm_for_writing and Write_ovvm_file.
std::string s_Block2;

// Type 2: the SHA-1 digest of block 2, then zeros.
OVSignature Digest_record(const std::string& block) {
  // The braces zero the whole record first, so the data bytes after the 20-byte digest have
  // defined values when they are stored.
  OVSignature record{};
  record.type = kSignatureDigest;
  Sha1_digest(block.data(), block.size(), record.data);
  return record;
}

// The record as stored: the type, 32-bit little-endian, then the data.
void Encode_record(const OVSignature& record, unsigned char bytes[kSignatureRecordSize]) {
  Store_le32(record.type, bytes);
  std::memcpy(bytes + 4, record.data, kSignatureDataSize);
}

// The signature stream: one compressed stream holding the record.
bool Make_signature_stream(const OVSignature& record, std::string* stream) {
  OVVMFILE* handle = Compress_Open_String(stream, "w");
  if (!handle) return false;
  unsigned char bytes[kSignatureRecordSize];
  Encode_record(record, bytes);
  bool written = Compress_Write(handle, bytes, kSignatureRecordSize) == kSignatureRecordSize;
  // Success rests on the write and the flush; the close runs on both paths, but its outcome is not
  // looked at.
  bool flushed = written && Compress_Flush(handle);
  Compress_Close(handle);
  return flushed;
}

bool Write_bytes(FILE* file, const std::string& bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// Releases block 2 when it goes.
struct Block2Release {
  // Swapping with an empty temporary gives up the capacity too, which clear() may keep.
  ~Block2Release() { std::string().swap(s_Block2); }
};

}  // namespace

OVVMFILE* Open_ovvm_for_writing(const tm* build_time, unsigned seed) {
  // The mask keeps the low 30 bits, so seeds 5 and 0x40000005 give the same sequence.
  Seed_ovvm_random((seed & 0x3FFFFFFFu) + kOvvmSeedOffset);
  // The tm fields go in raw: 15 March 2024 starts "124 2 15", and GetCompileTime reads them back
  // into the same fields.
  std::string built = string_printf("%d %d %d %d %d %d", build_time->tm_year, build_time->tm_mon,
                                    build_time->tm_mday, build_time->tm_hour, build_time->tm_min, build_time->tm_sec);
  g_AppletTagData.SetTagData("bldt", built.data(), unsigned(built.size()));
  unsigned char drawn[8];
  // Separate statements fix the order of the two draws; the filler in Write_ovvm_file is drawn
  // later from the same generator.
  Store_le32(uint32_t(ovvm_random()), drawn);
  Store_le32(uint32_t(ovvm_random()), drawn + 4);
  std::string payload(reinterpret_cast<const char*>(drawn), sizeof drawn);
  std::string().swap(s_Block2);
  s_Block2.reserve(kBlock2Reserve);
  OVVMFILE* stream = Compress_Open_String(&s_Block2, "w");
  if (!stream) return nullptr;
  g_AppletTagData.WriteTagsToCompressor(stream, payload);
  return stream;
}

bool Write_ovvm_file(FILE* file, const OVSignature* signature) {
  Block2Release release;
  // The digest covers block 2 as stored, still compressed, so the caller must close the program
  // stream before this call.
  OVSignature record = signature ? *signature : Digest_record(s_Block2);
  std::string tags = g_AppletHeaderTags.Write();
  std::string header = string_printf("%s %d %d %d%s%s\n", g_ovvm_id, int(kCurrentHeaderType),
                                     int(g_ovvm_def_comp_version), 0, tags.empty() ? "" : " ", tags.c_str());
  std::string signature_stream;
  if (!Make_signature_stream(record, &signature_stream)) return false;
  // With a 60-byte header and a 500-byte signature stream, offset is 602; a 10000-byte block 2
  // makes total 10602. The reader requires the file size to equal total, so line-break translation
  // on output would make it refuse the file.
  uint64_t offset = header.size() + kSecondLineSize + signature_stream.size();
  uint64_t total = offset + s_Block2.size();
  if (total > UINT32_MAX) return false;
  unsigned n[6];
  Encode_second_line(uint32_t(offset), uint32_t(total), uint32_t(ovvm_random()), n);
  std::string head = header + string_printf("%6.6d %6.6d %6.6d %6.6d %6.6d %6.6d\n", int(n[0]), int(n[1]), int(n[2]),
                                                  int(n[3]), int(n[4]), int(n[5]));
  // Six numbers of six digits, five spaces and a line break make 42; a wider number would shift
  // block 2, so it fails here before anything is written.
  if (head.size() != header.size() + kSecondLineSize || !Write_bytes(file, head)) return false;
  if (!Write_bytes(file, signature_stream) || !Write_bytes(file, s_Block2)) return false;
  return std::fflush(file) == 0;
}

// This refers to the live string, which is empty once Write_ovvm_file returns.
const std::string& GetBlock2String() { return s_Block2; }

void Init_applet_writer() { std::string().swap(s_Block2); }
