// WAV bytes for the sound tests: hand-built headers and chunks, and files made by Python's wave module.
#pragma once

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

}  // namespace wavtest
