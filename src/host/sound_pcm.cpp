// Sample conversion. Samples of any width keep their top 16 bits (8-bit samples are unsigned), mono is
// doubled to stereo, and libsamplerate's fastest band-limited converter changes the rate. The decoder is read
// a piece at a time, as the output asks for frames; the converter gives the same frames however the sound is
// cut into pieces.
#include "host/sound_pcm.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr size_t kPieceFrames = 4096;  // output frames converted at a time
// Source frames decoded before a seek's frame, so that the converter's filter starts with the sound behind
// the position (times the rate's fall when converting down).
constexpr double kLookBackFrames = 128;

// One little-endian sample of width bytes as a signed 16-bit value.
int16_t Sample16(const uint8_t* bytes, unsigned width) {
  if (width == 1) return int16_t((int(bytes[0]) - 128) * 256);
  return int16_t(uint16_t(bytes[width - 2] | (bytes[width - 1] << 8)));
}

// Appends the raw bytes to out as interleaved stereo frames at the source rate.
void Append_stereo16(const std::string& raw, unsigned channels, unsigned width, std::vector<int16_t>& out) {
  const size_t frames = raw.size() / (size_t(channels) * width);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(raw.data());
  for (size_t f = 0; f < frames; f++) {
    const uint8_t* frame = bytes + f * channels * width;
    const int16_t left = Sample16(frame, width);
    out.push_back(left);
    out.push_back(channels == 2 ? Sample16(frame + width, width) : left);
  }
}

// libsamplerate's converter between the rates: none for equal rates, null with a word on standard error for
// a ratio it does not take. Valid is false then.
SRC_STATE* New_converter(unsigned from, int to, bool* valid) {
  *valid = from == unsigned(to);
  if (*valid) return nullptr;
  int error = 0;
  SRC_STATE* converter = src_is_valid_ratio(double(to) / from) ? src_new(SRC_SINC_FASTEST, 2, &error) : nullptr;
  *valid = converter != nullptr;
  if (!converter) {
    std::fprintf(stderr, "sound: %u Hz is not converted to %d Hz (rates from %d Hz are)\n", from, to,
                 int(std::ceil(to / 256.0)));
  }
  return converter;
}

}  // namespace

SoundStream::SoundStream(AudioDecoder& decoder, int rate)
    : decoder_(decoder), from_(int(decoder.SamplesPerSecond())), to_(rate) {
  bool valid = false;
  converter_ = New_converter(decoder.SamplesPerSecond(), rate, &valid);
  if (!valid) return;
  const uint64_t frames = decoder.Remaining_bytes() / (uint64_t(decoder.Channels()) * decoder.BytesPerSample());
  length_ = size_t((frames * uint64_t(to_) + uint64_t(from_) - 1) / uint64_t(from_));
}

SoundStream::~SoundStream() {
  if (converter_) src_delete(converter_);
}

void SoundStream::Seek(size_t frame) {
  position_ = std::min(frame, length_);
  const uint64_t source = uint64_t(position_) * uint64_t(from_) / uint64_t(to_);
  const double look_back = converter_ ? std::ceil(kLookBackFrames * std::max(1.0, double(from_) / to_)) : 0;
  const uint64_t start = source - std::min<uint64_t>(source, uint64_t(look_back));
  skip_ = position_ - std::min(position_, size_t(std::llround(double(start) * to_ / from_)));
  waiting_.clear();
  waiting_at_ = 0;
  if (converter_) src_reset(converter_);
  decoded_ = decoder_.SetPosition(float((double(start) + 0.5) / from_)) != 0;
  drained_ = false;
}

size_t SoundStream::Read(int16_t* out, size_t count) {
  int16_t scratch[2 * kPieceFrames];
  size_t given = 0;
  while (given < count && position_ < length_ && !drained_) {
    if (Waiting() == 0 && !decoded_) {
      Decode_piece();
      continue;
    }
    const bool skipping = skip_ > 0;
    const size_t want = skipping ? std::min(skip_, kPieceFrames)
                                 : std::min({count - given, length_ - position_, kPieceFrames});
    const size_t made = Convert(skipping ? scratch : out + 2 * given, want);
    if (skipping) {
      skip_ -= made;
    } else {
      given += made;
      position_ += made;
    }
  }
  if (drained_ && position_ < length_) length_ = position_;  // the sound ended before the length given
  return given;
}

void SoundStream::Decode_piece() {
  const double frames = std::max(1.0, std::ceil(double(kPieceFrames) * from_ / to_));
  float seconds = float((frames + 0.5) / from_);
  const int result = decoder_.Decode(seconds, raw_);
  decoded_ = result != 0 || raw_.empty();
  if (waiting_at_ > 0) {
    waiting_.erase(waiting_.begin(), waiting_.begin() + std::ptrdiff_t(2 * waiting_at_));
    waiting_at_ = 0;
  }
  Append_stereo16(raw_, decoder_.Channels(), decoder_.BytesPerSample(), waiting_);
}

size_t SoundStream::Convert(int16_t* out, size_t count) {
  const int16_t* from = waiting_.data() + 2 * waiting_at_;
  if (!converter_) {
    const size_t n = std::min(count, Waiting());
    std::copy(from, from + 2 * n, out);
    waiting_at_ += n;
    drained_ = n == 0 && decoded_;
    return n;
  }
  const size_t offered = std::min(Waiting(), kPieceFrames * 2);
  in_.resize(2 * offered);
  out_.resize(2 * count);
  src_short_to_float_array(from, in_.data(), int(2 * offered));
  SRC_DATA data = {};
  data.data_in = in_.data();
  data.input_frames = long(offered);
  data.data_out = out_.data();
  data.output_frames = long(count);
  data.end_of_input = decoded_ && offered == Waiting();
  data.src_ratio = double(to_) / from_;
  if (src_process(converter_, &data) != 0) {
    drained_ = true;
    return 0;
  }
  waiting_at_ += size_t(data.input_frames_used);
  src_float_to_short_array(out_.data(), out, int(2 * data.output_frames_gen));
  drained_ = data.output_frames_gen == 0 && data.input_frames_used == 0;
  return size_t(data.output_frames_gen);
}
