// The container reader: checks an applet file from its header line to its last tag record and leaves a
// decompressing stream at the program text. Every refusal is an error report that ends the run.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "foundation/budgets.h"
#include "foundation/string_functions.h"
#include "program/applet_file.h"
#include "program/applet_tags.h"
#include "program/compressed_stream.h"
#include "program/le_words.h"
#include "program/whole_file.h"

namespace {

constexpr const char* kReadFailure = "Error when reading from bytecode file.";
// Tag payloads are read in pieces of this size, so that a length from the file is never allocated
// before its bytes have arrived.
constexpr size_t kPayloadPieceSize = 65536;
// The largest tag-data cap a setting may ask for: a record's length is a 32-bit number.
constexpr unsigned long long kMaxTagDataLimitMiB = 4095;

// Closes a stream when it goes, unless it was released to the caller.
class StreamGuard {
 public:
  explicit StreamGuard(OVVMFILE* handle) : handle_(handle) {}
  ~StreamGuard() { Close(); }
  StreamGuard(const StreamGuard&) = delete;
  StreamGuard& operator=(const StreamGuard&) = delete;
  void Close() {
    if (handle_) Compress_Close(handle_);
    handle_ = nullptr;
  }
  OVVMFILE* Release() {
    OVVMFILE* handle = handle_;
    handle_ = nullptr;
    return handle;
  }

 private:
  OVVMFILE* handle_;  // the open stream, or null
};

[[noreturn]] void Fail(ErrType type, const char* name) {
  OVError(type, 0, __FILE__, __LINE__, "%s", name);
  std::abort();  // every type used here ends the run
}

[[noreturn]] void Fail_read() {
  OVError(kErrFile, 0, __FILE__, __LINE__, "%s", kReadFailure);
  std::abort();
}

[[noreturn]] void Fail_format(const char* name) {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "The bytecode file %s is incorrectly formatted", name);
  std::abort();
}

int64_t Measure(FILE* file) {
  if (std::fseek(file, 0, SEEK_END) != 0) Fail_read();
  long size = std::ftell(file);
  if (size < 0 || std::fseek(file, 0, SEEK_SET) != 0) Fail_read();
  return size;
}

// Steps through the header line's rules; returns the header type.
unsigned Check_header(const std::string& line, const char* name) {
  bool unsupported = false;
  Requirement run;
  std::vector<Requirement> requirements;
  unsigned header_type = 0;
  ReadOVVMPrereqs(unsupported, line, nullptr, &run, &requirements, &header_type);
  if (unsupported || run.first != g_ovvm_def_comp_id || run.second > kMaxInterpreterVersion) {
    Fail(kErrObsoleteVersion, name);
  }
  for (const Requirement& requirement : requirements) g_AppletHeaderTags.AddReq(requirement.first, requirement.second);
  g_AppletTagData.SetMinAbsolutePlayerVersion(unsigned(run.second));
  g_AppletTagData.SetMinRecommendedPlayerVersion(unsigned(run.second));
  return header_type;
}

// Header type 1: the build date and 512 raw signature bytes; the type is 1 unless all bytes are zero.
void Read_type1_start(FILE* file, const char* name, OVSignature* signature) {
  int date[6];
  if (std::fscanf(file, "%d %d %d %d %d %d", &date[0], &date[1], &date[2], &date[3], &date[4], &date[5]) != 6) {
    Fail(kErrIncompleteApplet, name);
  }
  std::string built = string_printf("%d %d %d %d %d %d", date[0], date[1], date[2], date[3], date[4], date[5]);
  g_AppletTagData.SetTagData("bldt", built.data(), unsigned(built.size()));
  if (std::fread(signature->data, 1, kSignatureDataSize, file) != size_t(kSignatureDataSize)) {
    Fail(kErrIncompleteApplet, name);
  }
  signature->type = kSignatureNone;
  for (unsigned char byte : signature->data) {
    if (byte != 0) signature->type = kSignatureAccept;
  }
}

// Header type 2: the second line, the file's length, the signature stream; leaves the file at block 2.
void Read_type2_start(OVVMFILE* handle, FILE* file, int64_t size, const char* name, OVSignature* signature) {
  char line[1024];
  if (!std::fgets(line, sizeof line, file)) {
    if (std::ferror(file)) Fail_read();
    line[0] = '\0';
  }
  int numbers[6];
  if (std::sscanf(line, "%d %d %d %d %d %d", &numbers[0], &numbers[1], &numbers[2], &numbers[3], &numbers[4],
                  &numbers[5]) != 6) {
    Fail(std::feof(file) ? kErrIncompleteApplet : kErrNotApplet, name);
  }
  unsigned masked[6];
  for (int i = 0; i < 6; ++i) masked[i] = unsigned(numbers[i]) & 0xFFFF;
  uint32_t offset;
  uint32_t total;
  Decode_second_line(masked, &offset, &total);
  if (size < int64_t(total)) Fail(kErrIncompleteApplet, name);
  if (size > int64_t(total) || offset >= total) Fail(kErrNotApplet, name);
  unsigned char record[kSignatureRecordSize];
  if (Compress_Read(handle, record, kSignatureRecordSize) != kSignatureRecordSize) Fail(kErrIncompleteApplet, name);
  signature->type = Load_le32(record);
  std::memcpy(signature->data, record + 4, kSignatureDataSize);
  if (std::fseek(file, long(offset), SEEK_SET) != 0) Fail(kErrIncompleteApplet, name);
}

// The rest of the file, raw, and its length.
std::unique_ptr<unsigned char[], OVHuge_release> Read_block2(FILE* file, size_t* size) {
  std::unique_ptr<unsigned char[], OVHuge_release> block(slurp_rest_of_file_block(file, size));
  if (!block) Fail_read();
  return block;
}

// Reads length payload bytes in bounded pieces; false when the stream ends first.
bool Read_payload(OVVMFILE* stream, uint32_t length, std::string* payload) {
  payload->clear();
  while (payload->size() < length) {
    size_t piece = std::min<size_t>(kPayloadPieceSize, length - payload->size());
    size_t had = payload->size();
    payload->resize(had + piece);
    if (Compress_Read(stream, payload->data() + had, int(piece)) != int(piece)) return false;
  }
  return true;
}

// The tag records up to "endt", into the tag data. Records and payloads together may take at most limit
// decompressed bytes: a length past what is left is refused before its payload is inflated, and the stream
// itself stops delivering at the limit.
void Read_tag_records(OVVMFILE* stream, const char* name, uint64_t limit) {
  Compress_Set_output_limit(stream, limit);
  uint64_t left = limit;
  std::string payload;
  for (;;) {
    unsigned char header[8];
    if (left < sizeof header || Compress_Read(stream, header, sizeof header) != int(sizeof header)) {
      Fail_format(name);
    }
    left -= sizeof header;
    std::string tag(reinterpret_cast<const char*>(header), strnlen(reinterpret_cast<const char*>(header), 4));
    uint32_t length = Load_le32(header + 4);
    if (tag == "endt") {
      if (length == 0) return;
      Fail_format(name);
    }
    if (length > left || !Read_payload(stream, length, &payload)) Fail_format(name);
    left -= length;
    g_AppletTagData.SetTagData(tag.c_str(), std::move(payload));
  }
}

bool Mode_reads(const char* mode) { return mode && !std::strpbrk(mode, "wa") && std::strchr(mode, 'r'); }

}  // namespace

bool Read_header_line(FILE* file, std::string& line) { return FReadLine(line, file, kMaxHeaderLine); }

uint64_t Applet_tag_data_limit() {
  return Whole_number_setting(kAppletTagDataLimitSetting, kDefaultAppletTagDataLimit >> 20, 1, kMaxTagDataLimitMiB)
         << 20;
}

OVVMFILE* Open_ovvm_for_reading(const char* path, const char* name, const char* mode, bool /*reserved*/,
                                OVSignature* signature_out) {
  if (!Mode_reads(mode)) return nullptr;
  OVVMFILE* handle = Compress_Open(path, mode);
  if (!handle) return nullptr;
  StreamGuard file_stream(handle);
  FILE* file = Compress_File(handle);
  int64_t size = Measure(file);
  std::string line;
  if (!Read_header_line(file, line)) Fail_read();
  unsigned header_type = Check_header(line, name);
  OVSignature signature{};
  if (header_type == 0) Fail(kErrExpired, name);
  if (header_type == 1) Read_type1_start(file, name, &signature);
  if (header_type == 2) Read_type2_start(handle, file, size, name, &signature);
  if (signature_out) *signature_out = signature;
  size_t block_size = 0;
  auto block = Read_block2(file, &block_size);
  if (header_type == 1 && signature.type == kSignatureNone) Fail(kErrExpired, name);
  if (!verify_signature(reinterpret_cast<const char*>(block.get()), block_size, signature)) Fail(kErrNotApplet, name);
  file_stream.Close();
  OVVMFILE* stream = Compress_Open_Block(block.release(), block_size);
  if (!stream) Fail_read();
  StreamGuard block_stream(stream);
  if (header_type == 2) Read_tag_records(stream, name, Applet_tag_data_limit());
  Compress_Set_output_limit(stream, kMaxProgramText);
  return block_stream.Release();
}
