// The WAV reader. Header values are checked before any size is computed from them, and no read reserves
// more than one block, so a lying header costs neither a division by zero nor a huge allocation.
#include "host/audio_decoder.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "foundation/budgets.h"
#include "foundation/console.h"
#include "host/sndfile_decoder.h"

namespace {

// Reads sound from a file or from bytes in memory, choosing between the built-in WAV reader and
// libsndfile's decoder by the first four bytes. FileWrapper gives both sources one interface,
// through which AudioDecoderWAV walks the chunks once at construction to find the format and the
// sample data. Decoding then serves bytes from one cached block at a time; read_position_ and
// block_start_ both count from the first sample byte. SetPosition moves the reading place and
// keeps the block if it still covers it. A WAV decoder made from memory reads the caller's string
// in place, so that string must outlive it.
constexpr uint32_t kBlockBytes = 262144;   // the most bytes one block read takes
constexpr uint32_t kMaxSampleRate = 384000;
constexpr uint32_t kMaxBits = 32;
constexpr uint16_t kFormatPCM = 1;
constexpr uint64_t kMinimumLength = 20;    // RIFF header, WAVE and one chunk header
constexpr float kDecodeAllStep = 10.0f;    // seconds asked of each Decode by Decode(all)
constexpr uint64_t kMostSoundSamples = uint64_t(1) << 40;  // the setting's highest value

uint32_t Little_endian(const std::string& bytes, size_t offset, size_t count) {
  uint32_t value = 0;
  // The uint8_t cast comes first because char may be signed: byte 0x80 would otherwise widen to
  // 0xFFFFFF80 and fill the higher bits. Bytes 44 AC 00 00 give 0xAC44, or 44100.
  for (size_t i = 0; i < count; i++) value |= uint32_t(uint8_t(bytes[offset + i])) << (8 * i);
  return value;
}

bool Begins_with_riff(const std::string& bytes) { return bytes.compare(0, 4, "RIFF") == 0; }

// Whether the file begins as WAV data does; nothing when it cannot be opened as a regular file.
std::optional<bool> Begins_with_riff(const OVFile& file) {
  const int descriptor = Open_regular_file(file, "sound");
  if (descriptor < 0) return std::nullopt;
  char tag[4] = {};
  // A file shorter than four bytes gives false, not nothing, so NewAnyDecoder still offers it to
  // libsndfile.
  const bool riff = pread(descriptor, tag, 4, 0) == 4 && std::memcmp(tag, "RIFF", 4) == 0;
  close(descriptor);
  return riff;
}

// The decoder when it is valid and its sound within the samples a second that the setting allows (a word
// on standard error when it is not), else null (deleted).
AudioDecoder* Playable_or_null(std::unique_ptr<AudioDecoder> decoder) {
  if (!decoder->valid) return nullptr;
  // Widened before multiplying so that the product cannot wrap in 32 bits; two channels at 48000
  // Hz count as 96000.
  const uint64_t samples = uint64_t(decoder->Source_channels()) * decoder->SamplesPerSecond();
  const uint64_t most = Whole_number_setting(kSoundSamplesSetting, kDefaultSoundSamples, 1, kMostSoundSamples);
  // Ownership passes to the caller here; on the other paths the unique_ptr deletes the decoder.
  if (samples <= most) return decoder.release();
  OVErrPrintf("sound: %u channels at %u Hz are %llu samples a second, more than the %llu played (setting %s)\n",
              decoder->Source_channels(), decoder->SamplesPerSecond(), static_cast<unsigned long long>(samples),
              static_cast<unsigned long long>(most), kSoundSamplesSetting);
  return nullptr;
}

// The WAV reader over data that begins as WAV data does when it reads it, else libsndfile's decoder.
template <typename Source>
AudioDecoder* Any_decoder(const Source& source, bool riff) {
  std::unique_ptr<AudioDecoder> decoder;
  if (riff) decoder = std::make_unique<AudioDecoderWAV>(source);
  // RIFF data that the built-in reader refuses, such as a format tag other than PCM or more than
  // two channels, gets a second try here.
  if (!decoder || !decoder->valid) decoder = std::make_unique<AudioDecoderSndfile>(source);
  return Playable_or_null(std::move(decoder));
}

}  // namespace

FileWrapper::~FileWrapper() { Close(); }

void FileWrapper::Close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool FileWrapper::Use_file(const OVFile& file) {
  Close();
  // The other methods test memory_ first to choose the source, so a leftover pointer would hide
  // the file.
  memory_ = nullptr;
  file_ = Open_regular_stream(file, "sound");
  return file_ != nullptr;
}

void FileWrapper::Use_memory(const std::string* bytes) {
  Close();
  memory_ = bytes;
  position_ = 0;
}

bool FileWrapper::read(uint32_t n, std::string& out) {
  if (memory_) {
    // The position may lie past the end, since skip and seek do not check it in memory. Clamping
    // the start keeps assign from throwing and yields an empty, short read instead.
    uint64_t start = std::min<uint64_t>(position_, memory_->size());
    out.assign(*memory_, start, n);
    position_ += n;
    return out.size() == n;
  }
  out.resize(n);
  size_t got = file_ ? std::fread(out.data(), 1, n, file_) : 0;
  out.resize(got);
  return got == n;
}

bool FileWrapper::read(uint32_t n, std::string& storage, std::string_view& out) {
  // From a file the view points into storage and lasts only until storage changes; from memory it
  // points straight into the caller's bytes and storage is untouched.
  if (!memory_) {
    bool whole = read(n, storage);
    out = storage;
    return whole;
  }
  uint64_t start = std::min<uint64_t>(position_, memory_->size());
  out = std::string_view(*memory_).substr(start, n);
  position_ += n;
  return out.size() == n;
}

bool FileWrapper::skip(uint64_t offset) {
  if (memory_) {
    position_ += offset;
    return true;
  }
  // off_t is signed, so a larger offset could turn negative and move backwards.
  return file_ && offset <= uint64_t(INT64_MAX) && fseeko(file_, off_t(offset), SEEK_CUR) == 0;
}

bool FileWrapper::seek(uint64_t offset) {
  if (memory_) {
    position_ = offset;
    return true;
  }
  return file_ && offset <= uint64_t(INT64_MAX) && fseeko(file_, off_t(offset), SEEK_SET) == 0;
}

uint64_t FileWrapper::length() {
  if (memory_) return memory_->size();
  if (!file_) return 0;
  // The length is found by seeking to the end, so the current place is saved and restored for the
  // next read.
  off_t here = ftello(file_);
  fseeko(file_, 0, SEEK_END);
  off_t end = ftello(file_);
  fseeko(file_, here, SEEK_SET);
  return end < 0 ? 0 : uint64_t(end);
}

uint64_t FileWrapper::tell() {
  if (memory_) return position_;
  off_t here = file_ ? ftello(file_) : -1;
  return here < 0 ? 0 : uint64_t(here);
}

AudioDecoder* AudioDecoder::NewDecoder(const OVFile& file) {
  if (!Begins_with_riff(file).value_or(false)) return nullptr;
  return Playable_or_null(std::make_unique<AudioDecoderWAV>(file));
}

AudioDecoder* AudioDecoder::NewDecoder(const std::string& bytes) {
  if (!Begins_with_riff(bytes)) return nullptr;
  return Playable_or_null(std::make_unique<AudioDecoderWAV>(&bytes));
}

AudioDecoder* AudioDecoder::NewAnyDecoder(const OVFile& file) {
  const std::optional<bool> riff = Begins_with_riff(file);
  // No value means the file could not be opened, so libsndfile is not tried either.
  return riff ? Any_decoder(file, *riff) : nullptr;
}

AudioDecoder* AudioDecoder::NewAnyDecoder(const std::string& bytes) {
  return Any_decoder(&bytes, Begins_with_riff(bytes));
}

void AudioDecoder::Decode(std::string& all) {
  all.clear();
  for (;;) {
    // Decode_appending overwrites seconds with the length it delivered, so the request is set
    // afresh on each turn.
    float seconds = kDecodeAllStep;
    size_t before = all.size();
    int result = Decode_appending(seconds, all);
    if (result == 2) {
      all.clear();
      return;
    }
    // A data chunk that claims more than the source holds stops delivering before its end.
    if (result == 1 || all.size() == before) return;
  }
}

AudioDecoderWAV::AudioDecoderWAV(const OVFile& file) {
  valid = source_.Use_file(file) && InitRead();
}

AudioDecoderWAV::AudioDecoderWAV(const std::string* bytes) {
  source_.Use_memory(bytes);
  valid = InitRead();
}

std::string AudioDecoderWAV::Format_name() {
  return "PCM WAV, " + std::to_string(8 * bytes_per_sample_) + "-bit little-endian " +
         (bytes_per_sample_ == 1 ? "unsigned" : "signed") + " integer";
}

bool AudioDecoderWAV::Read_chunk_header(std::string& id, uint32_t& size) {
  std::string header;
  if (!source_.read(8, header)) return false;
  id = header.substr(0, 4);
  size = Little_endian(header, 4, 4);
  return true;
}

bool AudioDecoderWAV::SkipToChunk(const char* id, uint32_t& size) {
  std::string found;
  while (Read_chunk_header(found, size)) {
    if (found == id) return true;
    // Chunks are padded to an even length that the size leaves out: size 5 skips 6 bytes. The
    // 64-bit sum keeps 0xFFFFFFFF + 1 from wrapping to 0.
    if (!source_.skip(uint64_t(size) + (size & 1))) return false;
  }
  return false;
}

bool AudioDecoderWAV::Read_format(uint32_t size) {
  std::string format;
  if (size < 16 || !source_.read(16, format)) return false;
  uint32_t tag = Little_endian(format, 0, 2);
  uint32_t channels = Little_endian(format, 2, 2);
  uint32_t rate = Little_endian(format, 4, 4);
  uint32_t bits = Little_endian(format, 14, 2);
  if (tag != kFormatPCM || (channels != 1 && channels != 2)) return false;
  if (rate < 1 || rate > kMaxSampleRate || bits < 1 || bits > kMaxBits) return false;
  channels_ = channels;
  samples_per_second_ = rate;
  // Rounds up to whole bytes: 12 bits take 2 bytes, 24 bits take 3.
  bytes_per_sample_ = (bits + 7) / 8;
  // Computed from the checked fields instead of read from the header. It is at least 1, so
  // Decode_appending can divide by it, and at most 2 * 384000 * 4 = 3072000, which fits.
  bytes_per_second_ = channels * rate * bytes_per_sample_;
  uint32_t rest = size - 16;
  // A longer format chunk, say of 18 bytes, has its remaining 2 skipped so that the source stands
  // at the next chunk header.
  return source_.skip(uint64_t(rest) + (size & 1));
}

bool AudioDecoderWAV::InitRead() {
  if (source_.length() < kMinimumLength) return false;
  std::string id, wave;
  uint32_t size = 0;
  if (!Read_chunk_header(id, size) || id != "RIFF") return false;
  if (!source_.read(4, wave) || wave != "WAVE") return false;
  // The search only moves forward, so the format chunk has to precede the data chunk.
  if (!SkipToChunk("fmt ", size) || !Read_format(size)) return false;
  if (!SkipToChunk("data", size)) return false;
  // This is the size the header claims; ReadBlock and Remaining_bytes allow for a source that
  // holds less.
  data_size_ = size;
  data_offset_ = source_.tell();
  block_start_ = 0;
  block_valid_ = false;
  read_position_ = 0;
  return true;
}

uint64_t AudioDecoderWAV::Bytes_for(float seconds) const {
  // Written so that not-a-number asks for nothing, as zero and negative times do.
  if (!(seconds > 0)) return 0;
  // Rounding down to whole frames before multiplying keeps a request from splitting a frame: half
  // a second of 16-bit stereo at 44100 Hz is 22050 frames, or 88200 bytes.
  double frames = std::floor(double(samples_per_second_) * double(seconds));
  // Too large a double cannot be converted to an integer, so huge or infinite times become the
  // largest value, which callers cut to the data size.
  if (frames >= double(UINT32_MAX)) return UINT64_MAX;
  return uint64_t(frames) * channels_ * bytes_per_sample_;
}

int AudioDecoderWAV::SetPosition(float seconds) {
  if (!valid) return 2;
  uint64_t position = std::min<uint64_t>(Bytes_for(seconds), data_size_);
  read_position_ = uint32_t(position);
  if (position >= data_size_) return 1;
  // Inside the cached block nothing is read or sought: the source already stands at the block's
  // end, where the next ReadBlock continues.
  if (block_valid_ && block_start_ <= position && position < block_start_ + uint64_t(block_.size())) return 0;
  block_start_ = read_position_;
  block_valid_ = false;
  if (!source_.seek(data_offset_ + position)) {
    valid = false;
    return 2;
  }
  return 0;
}

bool AudioDecoderWAV::ReadBlock() {
  block_valid_ = false;
  if (block_start_ >= data_size_) return false;
  // The source must already stand at block_start_ within the data. The last block is shorter:
  // 300000 bytes of data leave 37856 for the second.
  uint32_t n = std::min(kBlockBytes, data_size_ - block_start_);
  if (source_.read(n, block_storage_, block_)) {
    block_valid_ = true;
    return true;
  }
  // A data chunk cut short (a download or a recording ended early): keep the whole frames that came. Frames
  // count from the first sample byte; a block need not start on one.
  uint64_t frame = uint64_t(channels_) * bytes_per_sample_;
  // With 6-byte frames, the block at 262144 starts 4 bytes into a frame. If 9 bytes arrive, end is
  // 262153 / 6 * 6 = 262152, so 8 bytes are kept.
  uint64_t end = (block_start_ + uint64_t(block_.size())) / frame * frame;
  block_ = block_.substr(0, end > block_start_ ? size_t(end - block_start_) : 0);
  block_valid_ = !block_.empty();
  return block_valid_;
}

uint64_t AudioDecoderWAV::Remaining_bytes() {
  uint64_t held = source_.length();
  // Compared before subtracting because the unsigned difference would wrap when the source ends
  // before the read position.
  uint64_t source_left = held > data_offset_ + read_position_ ? held - data_offset_ - read_position_ : 0;
  return valid ? std::min<uint64_t>(data_size_ - read_position_, source_left) : 0;
}

int AudioDecoderWAV::Decode(float& seconds, std::string& out) {
  out.clear();
  return Decode_appending(seconds, out);
}

int AudioDecoderWAV::Decode_appending(float& seconds, std::string& out) {
  if (!valid) return 2;
  if (read_position_ >= data_size_) {
    seconds = 0;
    return 1;
  }
  uint64_t want = std::min<uint64_t>(Bytes_for(seconds), data_size_ - read_position_);
  // Reserved only for an empty string: Decode(all) appends repeatedly, and an exact reservation
  // each time could force a reallocation at every step.
  if (out.empty()) out.reserve(size_t(std::min<uint64_t>(want, kBlockBytes)));
  float got = 0;
  while (want > 0) {
    uint64_t block_end = block_start_ + uint64_t(block_.size());
    if (block_valid_ && read_position_ >= block_end) {
      // The next block begins where the used one ended, which is where sequential reading has left
      // the source.
      block_start_ = uint32_t(block_end);
      if (!ReadBlock()) break;
    } else if (!block_valid_ && !ReadBlock()) {
      break;
    }
    uint32_t offset = read_position_ - block_start_;
    // Limited to what the cached block still holds, so a request that spans blocks takes several
    // turns.
    uint32_t n = uint32_t(std::min<uint64_t>(want, block_.size() - offset));
    out.append(block_.substr(offset, n));
    read_position_ += n;
    want -= n;
    got += float(n) / float(bytes_per_second_);
  }
  seconds = got;
  // A source cut short never reaches data_size_ and keeps answering 0 with nothing appended;
  // callers must take that as the end, as Decode(all) does.
  return read_position_ >= data_size_ ? 1 : 0;
}
