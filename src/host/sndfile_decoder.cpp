// The libsndfile decoder. A file is opened as a regular file and handed over by its descriptor; bytes in memory
// go through libsndfile's virtual input.
#include "host/sndfile_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Decodes through libsndfile on demand, each call asking for a length in seconds. Both
// constructors end in Accept, which keeps the handle only for a usable sound, and the valid flag
// then gates seeking, decoding and the count of remaining bytes. The place in the sound is kept in
// source frames in position_, which has to agree with libsndfile's own read place whenever frames
// are read: seeking sets both and decoding advances both. The Memory callbacks stand in for a file
// when the bytes are in memory.
constexpr sf_count_t kPieceFrames = 16384;  // frames read from libsndfile at a time
constexpr int kMaxChannels = 1024;

using Memory = AudioDecoderSndfile::Memory;

sf_count_t Memory_length(void* user) { return sf_count_t(static_cast<Memory*>(user)->bytes->size()); }

// The upper bound is tested as offset > length - base, before any addition, so a huge offset
// cannot overflow. With 100 bytes and position 40, SEEK_CUR by 60 lands on the end and is allowed,
// while 61 gives -1 and leaves the position alone.
sf_count_t Memory_seek(sf_count_t offset, int whence, void* user) {
  Memory* memory = static_cast<Memory*>(user);
  const sf_count_t length = Memory_length(user);
  sf_count_t base = whence == SEEK_CUR ? memory->position : whence == SEEK_END ? length : 0;
  if (offset > length - base || base + offset < 0) return -1;
  memory->position = base + offset;
  return memory->position;
}

// A read near the end is cut short: at position 90 of 100, a count of 16 copies 10 bytes, and the
// next read returns 0.
sf_count_t Memory_read(void* out, sf_count_t count, void* user) {
  Memory* memory = static_cast<Memory*>(user);
  const sf_count_t left = std::max<sf_count_t>(Memory_length(user) - memory->position, 0);
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
  std::memcpy(out, memory->bytes->data() + memory->position, size_t(n));
  memory->position += n;
  return n;
}

sf_count_t Memory_write(const void*, sf_count_t, void*) { return 0; }

sf_count_t Memory_tell(void* user) { return static_cast<Memory*>(user)->position; }

SF_VIRTUAL_IO kMemoryInput = {Memory_length, Memory_seek, Memory_read, Memory_write, Memory_tell};

// The name libsndfile gives a major format or subtype code, or "" when it has none.
std::string Format_info_name(int format) {
  // The query is about the library's format tables, not an open sound, so it needs no file handle.
  SF_FORMAT_INFO info = {};
  info.format = format;
  return sf_command(nullptr, SFC_GET_FORMAT_INFO, &info, sizeof info) == 0 && info.name ? info.name : "";
}

// Appends frames of the file's channels as little-endian 16-bit samples: one or two channels as they are,
// more mixed to one.
void Append_frames(const short* samples, sf_count_t frames, int channels, std::string& out) {
  // Grows the string once and then fills it by index: 100 stereo frames add 400 bytes, 100 frames
  // of six channels add 200.
  const int kept = channels == 2 ? 2 : 1;
  size_t at = out.size();
  out.resize(at + size_t(frames) * size_t(kept) * 2);
  for (sf_count_t f = 0; f < frames; f++) {
    const short* frame = samples + f * channels;
    for (int c = 0; c < kept; c++) {
      int64_t value = frame[c];
      if (channels > 2) {
        value = 0;
        for (int k = 0; k < channels; k++) value += frame[k];
        // The mean is truncated toward zero: samples 100, 200 and -1 sum to 299 and give 99.
        value /= channels;
      }
      // Going through uint16_t yields the two's complement bytes of a negative sample: -2 becomes
      // FE, then FF.
      out[at++] = char(uint16_t(value) & 0xFF);
      out[at++] = char(uint16_t(value) >> 8);
    }
  }
}

}  // namespace

AudioDecoderSndfile::AudioDecoderSndfile(const OVFile& file) {
  const int descriptor = Open_regular_file(file, "sound");  // libsndfile closes it, also when it refuses the file
  valid = descriptor >= 0 && Accept(sf_open_fd(descriptor, SFM_READ, &info_, SF_TRUE));
}

// libsndfile keeps the address of memory_ for its later callbacks, so the decoder must not move
// while it is open; the deleted copy operations ensure that.
AudioDecoderSndfile::AudioDecoderSndfile(const std::string* bytes) : memory_{bytes, 0} {
  valid = Accept(sf_open_virtual(&kMemoryInput, SFM_READ, &info_, &memory_));
}

AudioDecoderSndfile::~AudioDecoderSndfile() {
  if (file_) sf_close(file_);
}

// Takes over the handle: a refused one is closed here and file_ stays null, so the destructor does
// not close it again. The channel limit also bounds piece_, at most 16384 * 1024 samples.
bool AudioDecoderSndfile::Accept(SNDFILE* file) {
  if (!file) return false;
  if (info_.frames < 1 || info_.samplerate < 1 || info_.channels < 1 || info_.channels > kMaxChannels) {
    sf_close(file);
    return false;
  }
  file_ = file;
  return true;
}

std::string AudioDecoderSndfile::Format_name() {
  std::string name = Format_info_name(info_.format & SF_FORMAT_TYPEMASK);
  std::string subtype = Format_info_name(info_.format & SF_FORMAT_SUBMASK);
  if (!subtype.empty()) name += ", " + subtype;
  if (info_.channels > 2) name += ", " + std::to_string(info_.channels) + " channels mixed to one";
  return name;
}

uint64_t AudioDecoderSndfile::Remaining_bytes() {
  return valid ? uint64_t(std::max<sf_count_t>(Frames_left(), 0)) * Channels() * BytesPerSample() : 0;
}

// Returns 0 when placed, 1 at or past the end, 2 when unusable. Negative seconds go to the start;
// 0.5 s at 44100 Hz is frame 22050. The end case needs no seek, because decoding then wants zero
// frames and never reads.
int AudioDecoderSndfile::SetPosition(float seconds) {
  if (!valid) return 2;
  const double frame = std::floor(double(info_.samplerate) * std::max(0.0, double(seconds)));
  if (frame >= double(info_.frames)) {
    position_ = info_.frames;
    return 1;
  }
  position_ = sf_count_t(frame);
  if (sf_seek(file_, position_, SEEK_SET) == position_) return 0;
  // After a failed seek libsndfile's place may no longer match position_, so the decoder is given
  // up for good.
  valid = false;
  return 2;
}

int AudioDecoderSndfile::Decode(float& seconds, std::string& out) {
  out.clear();
  return Decode_appending(seconds, out);
}

// Returns 0 while frames remain, 1 at the end, 2 when not valid; seconds becomes the length really
// delivered. A request for 40000 available frames is read as 16384, 16384 and 7232.
int AudioDecoderSndfile::Decode_appending(float& seconds, std::string& out) {
  if (!valid) return 2;
  const double asked = seconds > 0 ? std::floor(double(info_.samplerate) * double(seconds)) : 0;
  sf_count_t want = sf_count_t(std::min(asked, double(Frames_left())));
  sf_count_t got = 0;
  piece_.resize(size_t(std::min(want, kPieceFrames)) * size_t(info_.channels));
  while (want > 0) {
    const sf_count_t n = sf_readf_short(file_, piece_.data(), std::min(want, kPieceFrames));
    if (n <= 0) {
      position_ = info_.frames;  // the data ends before the length its header gave
      break;
    }
    Append_frames(piece_.data(), n, info_.channels, out);
    position_ += n;
    got += n;
    want -= n;
  }
  seconds = float(double(got) / info_.samplerate);
  return Frames_left() <= 0 ? 1 : 0;
}
