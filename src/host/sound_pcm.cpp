// Sample conversion. Samples of any width keep their top 16 bits (8-bit samples are unsigned), mono is
// doubled to stereo, and SDL's audio stream changes the rate.
#include "host/sound_pcm.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

// One little-endian sample of width bytes as a signed 16-bit value.
int16_t Sample16(const uint8_t* bytes, unsigned width) {
  if (width == 1) return int16_t((int(bytes[0]) - 128) * 256);
  return int16_t(uint16_t(bytes[width - 2] | (bytes[width - 1] << 8)));
}

// The raw bytes as interleaved stereo frames at the source rate.
std::vector<int16_t> Stereo16(const std::string& raw, unsigned channels, unsigned width) {
  size_t frames = raw.size() / (size_t(channels) * width);
  std::vector<int16_t> out(2 * frames);
  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(raw.data());
  for (size_t f = 0; f < frames; f++) {
    const uint8_t* frame = bytes + f * channels * width;
    out[2 * f] = Sample16(frame, width);
    out[2 * f + 1] = channels == 2 ? Sample16(frame + width, width) : out[2 * f];
  }
  return out;
}

// SDL converts one put through float work buffers sized in int: the frames as put and as resampled, 8 bytes
// each, plus the resampler's padding, which this slack covers.
constexpr double kWorkSlackBytes = 1 << 20;

// SDL's stream holds the last frames of a put back for its filter until more data comes (512 frames, times
// the rate's fall when downsampling), and its flush drops them when nothing else is staged. Silence of at
// least that length after the sound carries them out; the output is then cut to the sound's length.
constexpr double kHeldBackFrames = 512;

// The frames of silence put after a sound.
size_t Tail_frames(int from, int to) {
  return size_t(std::ceil(kHeldBackFrames * std::max(1.0, double(from) / to))) + 2;
}

// Whether the work buffers of converting the frames and the tail fit in an int.
bool Convertible(const std::vector<int16_t>& frames, int from, int to) {
  double put = double(frames.size() / 2) + double(Tail_frames(from, to));
  double work = (put + std::ceil(put * to / from)) * 8 + kWorkSlackBytes;
  return frames.size() <= size_t(INT32_MAX) / sizeof(int16_t) / 2 && work <= double(INT32_MAX);
}

// The frames resampled from one rate to another; empty when SDL refuses or they are too long for it.
std::vector<int16_t> Resample(const std::vector<int16_t>& frames, int from, int to) {
  if (!Convertible(frames, from, to)) {
    std::fprintf(stderr, "sound: too long to convert\n");
    return {};
  }
  SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, from, AUDIO_S16SYS, 2, to);
  if (!stream) {
    std::fprintf(stderr, "sound: cannot convert %d Hz to %d Hz (%s)\n", from, to, SDL_GetError());
    return {};
  }
  std::vector<int16_t> silence(2 * Tail_frames(from, to), 0);
  uint64_t length = (uint64_t(frames.size() / 2) * uint64_t(to) + uint64_t(from) - 1) / uint64_t(from);
  std::vector<int16_t> out;
  if (SDL_AudioStreamPut(stream, frames.data(), int(frames.size() * sizeof(int16_t))) == 0 &&
      SDL_AudioStreamPut(stream, silence.data(), int(silence.size() * sizeof(int16_t))) == 0 &&
      SDL_AudioStreamFlush(stream) == 0) {
    uint64_t available = uint64_t(SDL_AudioStreamAvailable(stream)) / 4;
    out.resize(2 * size_t(std::min(available, length)));
    int got = SDL_AudioStreamGet(stream, out.data(), int(out.size() * sizeof(int16_t)));
    out.resize(got > 0 ? (size_t(got) / 4) * 2 : 0);
  }
  SDL_FreeAudioStream(stream);
  return out;
}

}  // namespace

std::vector<int16_t> Output_samples(AudioDecoder& decoder, int rate) {
  std::string raw;
  decoder.Decode(raw);
  std::vector<int16_t> frames = Stereo16(raw, decoder.Channels(), decoder.BytesPerSample());
  int from = int(decoder.SamplesPerSecond());
  if (from == rate || frames.empty()) return frames;
  return Resample(frames, from, rate);
}
