// Sound bytes for the sound tests: hand-built WAV headers and chunks, WAV files made by Python's wave module,
// and files of the other formats encoded by libsndfile.
#pragma once

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "host/sound_pcm.h"
#include "ov_test.h"

namespace wavtest {

// A hand-built WAV file's parts.
struct WavSpec {
  uint16_t tag = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  uint32_t format_size = 16;           // the "fmt " chunk's size (the fields are cut or padded to it)
  std::string before_data;             // whole chunks between "fmt " and "data"
  std::string samples;                 // the sample bytes
  std::optional<uint32_t> data_size;   // the "data" chunk's claimed size (default: the samples' size)
};

inline std::string Le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; i++) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

// A chunk with its id, size and bytes, padded to an even length.
inline std::string Chunk(const std::string& id, const std::string& bytes) {
  return id + Le(uint32_t(bytes.size()), 4) + bytes + (bytes.size() % 2 ? std::string(1, '\0') : "");
}

inline std::string Wav_bytes(const WavSpec& spec) {
  uint32_t block = spec.channels * ((spec.bits + 7) / 8);
  std::string format = Le(spec.tag, 2) + Le(spec.channels, 2) + Le(spec.rate, 4) + Le(spec.rate * block, 4) +
                       Le(block, 2) + Le(spec.bits, 2);
  format.resize(spec.format_size, '\0');
  std::string body = "WAVE" + Chunk("fmt ", format) + spec.before_data + "data" +
                     Le(spec.data_size.value_or(uint32_t(spec.samples.size())), 4) + spec.samples;
  return "RIFF" + Le(uint32_t(body.size()), 4) + body;
}

// The decoder's sound from its position as the output's stereo frames at rate, read whole through a stream.
inline std::vector<int16_t> Output_samples(AudioDecoder& decoder, int rate) {
  SoundStream stream(decoder, rate);
  std::vector<int16_t> out(2 * stream.Frames());
  out.resize(2 * stream.Read(out.data(), stream.Frames()));
  return out;
}

// Frames of 16-bit samples, every sample of frame i being i's low 15 bits.
inline std::string Ramp16(uint32_t frames, uint16_t channels) {
  std::string out;
  for (uint32_t i = 0; i < frames; i++)
    for (uint16_t c = 0; c < channels; c++) out += Le(i & 0x7FFF, 2);
  return out;
}

// A sine tone written by Python's wave module into dir; the file's bytes.
inline std::string Python_wav(const ovtest::TempDir& dir, int rate, int channels, int width, int seconds,
                              double hz) {
  std::string path = dir.path() + "/tone.wav";
  std::string command = "python3 " OV_SOURCE_DIR "/tests/host/make_wav.py " + path + " " + std::to_string(rate) +
                        " " + std::to_string(channels) + " " + std::to_string(width) + " " +
                        std::to_string(seconds) + " " + std::to_string(hz);
  if (std::system(command.c_str()) != 0) return "";
  return ovtest::Read_file(path);
}

// A tone of 440 Hz at the level (silence for 0) on every channel, written by libsndfile in the format at the
// rate into dir; the file's bytes.
inline std::string Encoded(int format, int channels, int rate, double seconds, double level,
                           const ovtest::TempDir& dir) {
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = channels;
  info.format = format;
  const std::string path = dir / "encoded";
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    ADD_FAILURE() << sf_strerror(nullptr);
    return {};
  }
  const sf_count_t total = sf_count_t(seconds * rate);
  std::vector<short> frames(size_t(channels) * size_t(rate));
  for (sf_count_t done = 0; done < total;) {
    const sf_count_t n = std::min<sf_count_t>(rate, total - done);
    for (sf_count_t i = 0; i < n; i++) {
      const short value = level == 0 ? 0 : short(std::lround(level * std::sin(2 * M_PI * 440 * double(done + i) / rate)));
      for (int c = 0; c < channels; c++) frames[size_t(i * channels + c)] = value;
    }
    sf_writef_short(file, frames.data(), n);
    done += n;
  }
  sf_close(file);
  return ovtest::Read_file(path);
}

}  // namespace wavtest
