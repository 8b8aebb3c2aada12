// Compressed streams over the word-marker layer. Streams are written with full flushes only and never
// finished, so a reader takes the end of the stored bytes as the end of the data. A stream that is finished
// all the same ends with its Adler-32 checksum, which the reader checks with libdeflate's faster sum in
// place of zlib's.
//
// A stream over a string is inflated whole by libdeflate at its first read when its stored bytes are as the
// writer leaves them: a zlib header with the full window, then whole blocks, none of them final. Reads then
// copy from the inflated bytes and end as zlib's would. Anything else (a stream cut inside a block, a finished
// one, bad data, data that would not fit) is read through zlib from its first block, as a file stream is.
#include "program/compressed_stream.h"

#include <libdeflate.h>
#include <sys/mman.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "foundation/errors.h"
#include "foundation/file.h"
#include "foundation/memory.h"
#include "foundation/page_prefaulter.h"
#include "program/word_markers.h"

const char* const COMPRESS_ERROR_MESSAGES[kCompressErrorCount] = {
    "No error",
    "Errno",
    "Compression Stream error",
    "Compression Data error",
    "Compression Memory error",
    "Compression Buffer error",
    "Unknown compression error",
};

namespace {

constexpr int kCompressionLevel = 9;

// An empty stored deflate block (not final) as it stands at a byte boundary: 5 bytes. After a full flush
// such blocks pad the stored bytes to a whole word; any inflater skips them.
constexpr unsigned char kEmptyStoredBlock[5] = {0x00, 0x00, 0x00, 0xFF, 0xFF};

// The most stored bytes of a string stream that may be inflated whole; more are read a piece at a time.
constexpr size_t kMaxWholeInput = size_t(64) << 20;

// The final empty stored block that the whole-stream inflater puts after the stored bytes: a stream that
// ends between blocks then ends there, as libdeflate needs.
constexpr unsigned char kFinalEmptyBlock[5] = {0x01, 0x00, 0x00, 0xFF, 0xFF};

// The most bytes the whole-stream inflater makes room for, per stored byte and in all: data that inflates
// to more is read through zlib a piece at a time, so that a large stream (a text with much tag data before
// it) is not held twice.
constexpr size_t kWholeExpansion = 64;
constexpr size_t kMaxWholeOutput = size_t(16) << 20;

// A program text inflates to several times its stored bytes (a large generated one to over fifteen times).
// While the inflater fills the output's first huge page (which it faults in itself), a thread faults in the
// pages after it, as far as this expansion reaches, so that the inflater does not stop at each; the huge
// pages that a shorter text leaves unused are given back.
constexpr size_t kLikelyExpansion = 16;
constexpr size_t kInflaterFirstBytes = size_t(2) << 20;
constexpr uintptr_t kHugePageBytes = uintptr_t(2) << 20;

using block_ptr = std::unique_ptr<unsigned char[], OVHuge_release>;

// A stream's data inflated at once, and how far reads have taken it.
struct whole_data {
  block_ptr bytes;       // the data (OVMalloc_huge)
  size_t size = 0;       // its length
  size_t capacity = 0;   // the bytes allocated
  size_t served = 0;     // bytes delivered so far
};

// One open stream.
struct stream_info {
  z_stream zstream{};                  // zlib's state
  bool zlib_started = false;           // zstream was initialised and must be ended
  int last_result = Z_OK;              // the last zlib result, or Z_ERRNO after an input or store failure
  bool input_ended = false;            // the marker layer has delivered all of its bytes (read)
  bool data_ended = false;             // every decompressed byte has been delivered (read)
  block_ptr buffer;                    // compressed input (read) or output (write), kCompressBufferSize bytes;
                                       // a string stream read whole holds its stored bytes in it (Try_whole)
  char mode = 'r';                     // 'r' or 'w'
  uint64_t output_limit = kMaxStreamOutput;  // cap on the decompressed bytes a read stream delivers
  std::unique_ptr<WaterMarkIO> io;     // the marker layer over the file or string
  uint32_t check = 1;                  // the Adler-32 sum of the bytes delivered so far (read)
  std::array<unsigned char, 4> input_tail{};  // the last bytes zlib took before the current input (read)
  size_t whole_input = 0;              // stored bytes of a string stream that may be inflated whole (read)
  std::optional<whole_data> whole;     // the data, when it was inflated whole

  ~stream_info() {
    if (!zlib_started) return;
    if (mode == 'r') {
      inflateEnd(&zstream);
    } else {
      deflateEnd(&zstream);
    }
  }
};

// Every open stream, by handle. The map owns them, so that streams still open at process end are closed.
std::map<OVVMFILE*, std::unique_ptr<stream_info>> g_internal_buffer;

stream_info* Find_stream(OVVMFILE* handle) {
  auto found = g_internal_buffer.find(handle);
  return found == g_internal_buffer.end() ? nullptr : found->second.get();
}

// 'r' or 'w' by the last of the letters r, w and a in mode; 0 when there is none.
char Stream_direction(const char* mode) {
  char direction = 0;
  for (const char* c = mode; *c; ++c) {
    if (*c == 'r') direction = 'r';
    if (*c == 'w' || *c == 'a') direction = 'w';
  }
  return direction;
}

bool Start_zlib(stream_info& s) {
  s.buffer.reset(static_cast<unsigned char*>(OVMalloc_huge(kCompressBufferSize)));
  if (!s.buffer) return false;
  if (s.mode == 'r') {
    // zlib still reads the checksum at the end; the sum is kept here (Inflate_into).
    s.zlib_started = inflateInit(&s.zstream) == Z_OK && inflateValidate(&s.zstream, 0) == Z_OK;
  } else {
    s.zstream.next_out = s.buffer.get();
    s.zstream.avail_out = kCompressBufferSize;
    s.zlib_started = deflateInit(&s.zstream, kCompressionLevel) == Z_OK;
  }
  return s.zlib_started;
}

// Makes the stream record over io and enters it under its handle (the file, or the record itself).
OVVMFILE* Start_stream(std::unique_ptr<WaterMarkIO> io, char direction, FILE* file) {
  auto stream = std::make_unique<stream_info>();
  stream->mode = direction;
  stream->io = std::move(io);
  if (!Start_zlib(*stream)) return nullptr;
  OVVMFILE* handle = file ? reinterpret_cast<OVVMFILE*>(file) : reinterpret_cast<OVVMFILE*>(stream.get());
  g_internal_buffer[handle] = std::move(stream);
  return handle;
}

// Hands the compressed bytes waiting in the output buffer to the marker layer.
bool Store_output(stream_info& s) {
  unsigned waiting = kCompressBufferSize - s.zstream.avail_out;
  if (waiting > 0 && s.io->Write(s.buffer.get(), waiting) != waiting) {
    s.last_result = Z_ERRNO;
    return false;
  }
  s.zstream.next_out = s.buffer.get();
  s.zstream.avail_out = kCompressBufferSize;
  return true;
}

// Pads the stored bytes to a whole word with empty stored blocks (each adds one byte modulo 4).
bool Pad_to_word(stream_info& s) {
  while (s.io->Pending_count() != 0) {
    if (s.io->Write(kEmptyStoredBlock, sizeof kEmptyStoredBlock) != sizeof kEmptyStoredBlock) return false;
  }
  return true;
}

bool Flush_stream(stream_info& s) {
  if (s.last_result == Z_ERRNO) return false;
  s.zstream.avail_in = 0;
  bool finished = false;
  int result = Z_OK;
  while (result == Z_OK || result == Z_STREAM_END) {
    if (!Store_output(s)) return false;
    if (finished) break;
    result = deflate(&s.zstream, Z_FULL_FLUSH);
    if (result == Z_BUF_ERROR) result = Z_OK;  // nothing new since the last flush
    s.last_result = result;
    finished = s.zstream.avail_out > 0 || result == Z_STREAM_END;
  }
  if (result != Z_OK && result != Z_STREAM_END) return false;
  if (!Pad_to_word(s)) return false;
  s.io->Flush();
  return true;
}

// The last four bytes of before followed by count bytes from bytes.
std::array<unsigned char, 4> Last_four(const std::array<unsigned char, 4>& before, const unsigned char* bytes,
                                       size_t count) {
  std::array<unsigned char, 4> last;
  for (size_t i = 0; i < last.size(); ++i) {
    size_t from_end = last.size() - i;
    last[i] = from_end <= count ? bytes[count - from_end] : before[i + count];
  }
  return last;
}

// The bytes zlib has taken from the current input.
size_t Input_taken(const stream_info& s) {
  return s.zstream.next_in ? size_t(s.zstream.next_in - s.buffer.get()) : 0;
}

// Fills zlib's input from the marker layer; false after an input error.
bool Fill_input(stream_info& s) {
  s.input_tail = Last_four(s.input_tail, s.buffer.get(), Input_taken(s));
  errno = 0;
  unsigned got = s.io->Read(s.buffer.get(), kCompressBufferSize);
  s.zstream.next_in = s.buffer.get();
  s.zstream.avail_in = got;
  if (got > 0) return true;
  s.input_ended = true;
  if (!s.io->HasError()) return true;
  s.last_result = Z_ERRNO;
  return false;
}

COMPRESS_ERROR Error_code(int result) {
  if (result >= 0) return kCompressNoError;
  switch (result) {
    case Z_ERRNO: return kCompressErrno;
    case Z_STREAM_ERROR: return kCompressStreamError;
    case Z_DATA_ERROR: return kCompressDataError;
    case Z_MEM_ERROR: return kCompressMemoryError;
    case Z_BUF_ERROR: return kCompressBufferError;
    default: return kCompressUnknownError;
  }
}

// Inflates up to wanted bytes into out; returns how many came, and marks the data ended when it is.
unsigned Inflate_into(stream_info& s, Bytef* out, unsigned wanted) {
  z_stream& z = s.zstream;
  z.next_out = out;
  z.avail_out = wanted;
  while (z.avail_out > 0) {
    if (z.avail_in == 0 && !s.input_ended && !Fill_input(s)) break;
    s.last_result = inflate(&z, Z_NO_FLUSH);
    if (s.last_result != Z_OK || s.input_ended) break;
  }
  unsigned delivered = wanted - z.avail_out;
  s.check = uint32_t(libdeflate_adler32(s.check, out, delivered));
  // A finished stream's last four bytes are the sum of its data, most significant byte first.
  if (s.last_result == Z_STREAM_END) {
    std::array<unsigned char, 4> sum = Last_four(s.input_tail, s.buffer.get(), Input_taken(s));
    if (((uint32_t(sum[0]) << 24) | (uint32_t(sum[1]) << 16) | (uint32_t(sum[2]) << 8) | sum[3]) != s.check) {
      s.last_result = Z_DATA_ERROR;
    }
  }
  bool drained = s.input_ended && z.avail_in == 0 && z.avail_out > 0 &&
                 (s.last_result == Z_OK || s.last_result == Z_BUF_ERROR);
  if (drained || s.last_result == Z_STREAM_END) s.data_ended = true;
  return delivered;
}

// At the output cap: data that ends there has simply ended; one byte more is a data error.
int Read_past_cap(stream_info& s) {
  Bytef probe;
  if (Inflate_into(s, &probe, 1) == 0) return s.last_result == Z_DATA_ERROR || s.last_result == Z_ERRNO ? -1 : 0;
  s.last_result = Z_DATA_ERROR;
  s.data_ended = false;
  return -1;
}

// The bytes a read stream has delivered.
uint64_t Delivered(const stream_info& s) { return s.whole ? s.whole->served : s.zstream.total_out; }

// Whether two bytes are a zlib header that zlib takes without a dictionary and with the full 32 KB window:
// under it zlib refuses a distance exactly when libdeflate does, past the start of the data.
bool Full_window_header(const unsigned char* header) {
  return header[0] == 0x78 && ((header[0] << 8) | header[1]) % 31 == 0 && (header[1] & 0x20) == 0;
}

// A prefaulter kept between inflates, so that its thread is made once.
std::mutex s_KeptPrefaulterUse;
Page_prefaulter s_KeptPrefaulter;

struct Inflater_release {
  void operator()(libdeflate_decompressor* inflater) const { libdeflate_free_decompressor(inflater); }
};

// Gives back the whole huge pages of a mapped block between its first used bytes and its first faulted ones.
void Release_unused_pages(unsigned char* block, size_t used, size_t faulted) {
  uintptr_t from = (reinterpret_cast<uintptr_t>(block) + used + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  uintptr_t to = (reinterpret_cast<uintptr_t>(block) + faulted) & ~(kHugePageBytes - 1);
  if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}

// Inflates whole blocks (with the final one put after them) into a new block of room bytes; false when they
// are not whole blocks, hold a final one of their own (which ends before the one put after them) or do not
// fit.
bool Inflate_blocks(libdeflate_decompressor* inflater, const unsigned char* blocks, size_t size, size_t room,
                    whole_data* data) {
  // Written in order; the reader may take it as its text.
  data->bytes.reset(static_cast<unsigned char*>(OVMalloc_huge(room)));
  if (!data->bytes) return false;
  data->capacity = room;
  // The kept prefaulter serves one inflater at a time; another one meanwhile makes its own.
  std::unique_lock kept(s_KeptPrefaulterUse, std::try_to_lock);
  std::optional<Page_prefaulter> own;
  Page_prefaulter& prefaulter = kept.owns_lock() ? s_KeptPrefaulter : own.emplace();
  // Blocks of this size are mapped (OVMalloc_huge), so that their pages may be given back.
  size_t likely = std::min(room, size * kLikelyExpansion);
  bool prefaulted = likely > 2 * kInflaterFirstBytes;
  if (prefaulted) prefaulter.Start({{data->bytes.get() + kInflaterFirstBytes, likely - kInflaterFirstBytes}});
  size_t used = 0;
  bool inflated =
      libdeflate_deflate_decompress_ex(inflater, blocks, size, data->bytes.get(), room, &used, &data->size) ==
          LIBDEFLATE_SUCCESS &&
      used == size;
  prefaulter.Stop();
  if (inflated && prefaulted) Release_unused_pages(data->bytes.get(), data->size, likely);
  return inflated;
}

// Puts every stored byte of a string stream in s.buffer, with room for the final block after them, and gives
// their count; false when there is no room for them, which zlib then reads in pieces. Stored bytes in a block
// are decoded where they stand.
bool Take_stored_input(stream_info& s, size_t stored, size_t* got) {
  if (unsigned char* block = s.io->Take_decoded_block(got)) {
    block_ptr decoded(block);
    // The markers dropped leave room for the final block, unless there were hardly any.
    if (*got + sizeof kFinalEmptyBlock > stored) {
      void* grown = OVGrow_huge(decoded.get(), *got, *got + sizeof kFinalEmptyBlock);
      Check_allocation(grown, __FILE__, __LINE__);
      static_cast<void>(decoded.release());
      decoded.reset(static_cast<unsigned char*>(grown));
    }
    s.buffer = std::move(decoded);
    return true;
  }
  if (stored + sizeof kFinalEmptyBlock > kCompressBufferSize) {
    block_ptr input(static_cast<unsigned char*>(OVMalloc_huge(stored + sizeof kFinalEmptyBlock)));
    if (!input) return false;
    s.buffer = std::move(input);
  }
  *got = 0;
  while (unsigned piece = s.io->Read(s.buffer.get() + *got, unsigned(stored - *got))) *got += piece;
  return true;
}

// Takes every stored byte of a string stream as zlib's input, then inflates them at once when the stored
// bytes end between blocks and hold no final one; they are left to zlib otherwise.
void Try_whole(stream_info& s) {
  size_t stored = std::exchange(s.whole_input, 0);
  size_t got = 0;
  if (!Take_stored_input(s, stored, &got)) return;  // read by zlib in pieces
  s.zstream.next_in = s.buffer.get();
  s.zstream.avail_in = unsigned(got);
  if (got < 2 || s.io->HasError() || !Full_window_header(s.buffer.get())) return;
  std::unique_ptr<libdeflate_decompressor, Inflater_release> inflater(libdeflate_alloc_decompressor());
  if (!inflater) return;
  std::memcpy(s.buffer.get() + got, kFinalEmptyBlock, sizeof kFinalEmptyBlock);
  const unsigned char* blocks = s.buffer.get() + 2;
  size_t size = got - 2 + sizeof kFinalEmptyBlock;
  whole_data data;
  if (Inflate_blocks(inflater.get(), blocks, size, std::min(size * kWholeExpansion, kMaxWholeOutput), &data)) {
    s.whole = std::move(data);
  }
}

// The data ends when whole data runs out, as zlib's reader ends at the end of its input.
void End_whole(stream_info& s) {
  s.last_result = Z_BUF_ERROR;
  s.data_ended = true;
  s.whole->bytes.reset();
}

// Copies up to wanted bytes of whole data to out; the data ends when they run out.
int Serve_whole(stream_info& s, unsigned char* out, size_t wanted) {
  whole_data& data = *s.whole;
  size_t count = std::min(wanted, data.size - data.served);
  if (count > 0) std::memcpy(out, data.bytes.get() + data.served, count);
  data.served += count;
  if (count < wanted) End_whole(s);
  return int(count);
}

// Read_past_cap over whole data.
int Whole_past_cap(stream_info& s) {
  unsigned char probe;
  if (Serve_whole(s, &probe, 1) == 0) return 0;
  s.last_result = Z_DATA_ERROR;
  s.data_ended = false;
  return -1;
}

// Starts a read stream over stored bytes in memory, which may be inflated whole.
OVVMFILE* Start_stored_stream(std::unique_ptr<WaterMarkIO> io, size_t stored) {
  OVVMFILE* handle = Start_stream(std::move(io), 'r', nullptr);
  if (handle && stored <= kMaxWholeInput) Find_stream(handle)->whole_input = stored;
  return handle;
}

}  // namespace

OVVMFILE* Compress_Open(const char* path, const char* mode) {
  if (!path || !mode) return nullptr;
  char direction = Stream_direction(mode);
  if (!direction) return nullptr;
  FILE* file = OVFile::Unswizzle(path).Open(mode);
  if (!file) return nullptr;
  auto io = std::make_unique<WaterMarkIO>(file, direction == 'r' ? WaterMarkIO::kRead : WaterMarkIO::kWrite);
  return Start_stream(std::move(io), direction, file);
}

OVVMFILE* Compress_Open_String(std::string* text, const char* mode) {
  if (!text || !mode) return nullptr;
  char direction = Stream_direction(mode);
  if (!direction) return nullptr;
  size_t stored = text->size();
  if (direction == 'r') return Start_stored_stream(std::make_unique<WaterMarkIO>(text, WaterMarkIO::kRead), stored);
  return Start_stream(std::make_unique<WaterMarkIO>(text, WaterMarkIO::kWrite), direction, nullptr);
}

OVVMFILE* Compress_Open_Block(unsigned char* block, size_t size) {
  if (!block) return nullptr;
  return Start_stored_stream(std::make_unique<WaterMarkIO>(block, size), size);
}

int Compress_Read(OVVMFILE* handle, void* buffer, int count) {
  stream_info* s = Find_stream(handle);
  if (!s || s->mode != 'r') return 0;
  if (s->last_result == Z_DATA_ERROR || s->last_result == Z_ERRNO) return -1;
  if (s->last_result == Z_STREAM_END || s->data_ended || count <= 0) return 0;
  if (s->whole_input > 0) Try_whole(*s);
  uint64_t room = s->output_limit - std::min<uint64_t>(Delivered(*s), s->output_limit);
  if (room == 0) return s->whole ? Whole_past_cap(*s) : Read_past_cap(*s);
  unsigned wanted = unsigned(std::min<uint64_t>(uint64_t(count), room));
  if (s->whole) return Serve_whole(*s, static_cast<unsigned char*>(buffer), wanted);
  return int(Inflate_into(*s, static_cast<Bytef*>(buffer), wanted));
}

int Compress_Write(OVVMFILE* handle, const void* data, unsigned count) {
  stream_info* s = Find_stream(handle);
  if (!s || s->mode != 'w' || s->last_result == Z_ERRNO) return -1;
  count = std::min<unsigned>(count, INT_MAX);
  z_stream& z = s->zstream;
  z.next_in = static_cast<Bytef*>(const_cast<void*>(data));
  z.avail_in = count;
  while (z.avail_in > 0) {
    if (z.avail_out == 0 && !Store_output(*s)) break;
    s->last_result = deflate(&z, Z_NO_FLUSH);
    if (s->last_result != Z_OK) break;
  }
  unsigned left = z.avail_in;
  z.avail_in = 0;
  return int(count - left);
}

bool Compress_Flush(OVVMFILE* handle) {
  stream_info* s = Find_stream(handle);
  if (!s || s->mode != 'w') return false;
  return Flush_stream(*s);
}

void Compress_Close(OVVMFILE* handle) {
  auto found = g_internal_buffer.find(handle);
  if (found == g_internal_buffer.end()) return;
  std::unique_ptr<stream_info> stream = std::move(found->second);
  g_internal_buffer.erase(found);
  if (stream->mode == 'w') Flush_stream(*stream);
}

bool Compress_Eof(OVVMFILE* handle) {
  stream_info* s = Find_stream(handle);
  return s && s->mode == 'r' && s->data_ended;
}

bool Compress_Take_data(OVVMFILE* handle, size_t back, size_t spare, compress_data_type* data) {
  stream_info* s = Find_stream(handle);
  if (!s || !s->whole || !s->whole->bytes || s->last_result != Z_OK) return false;
  whole_data& whole = *s->whole;
  uint64_t room = s->output_limit - std::min<uint64_t>(whole.served, s->output_limit);
  if (whole.served < back || whole.size - whole.served > room || whole.capacity - whole.size < spare) return false;
  *data = {whole.bytes.release(), whole.size, whole.served};
  whole.served = whole.size;
  End_whole(*s);
  return true;
}

bool Compress_GetError(OVVMFILE* handle, COMPRESS_ERROR* code, char* text, int size) {
  stream_info* s = Find_stream(handle);
  COMPRESS_ERROR error = s ? Error_code(s->last_result) : kCompressStreamError;
  if (code) *code = error;
  const char* message = COMPRESS_ERROR_MESSAGES[error];
  size_t length = std::strlen(message);
  if (!text || size <= 0 || length + 1 > size_t(size)) return false;
  std::memcpy(text, message, length + 1);
  return true;
}

void Compress_Set_output_limit(OVVMFILE* handle, uint64_t limit) {
  stream_info* s = Find_stream(handle);
  if (!s) return;
  uint64_t delivered = Delivered(*s);
  s->output_limit = delivered + std::min(limit, std::numeric_limits<uint64_t>::max() - delivered);
}

FILE* Compress_File(OVVMFILE* handle) {
  stream_info* s = Find_stream(handle);
  if (!s || handle == reinterpret_cast<OVVMFILE*>(s)) return nullptr;
  return reinterpret_cast<FILE*>(handle);
}

void Init_compressed_streams() {
  while (!g_internal_buffer.empty()) Compress_Close(g_internal_buffer.begin()->first);
}
