// The WAV reader against SDL's own WAV loader over awkward files (every width, odd rates and chunk sizes,
// chunks before and after the samples, lying sizes), decoding by time across blocks, resampled tones, and the
// mixer's sums computed sample by sample.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "host/audio_decoder.h"
#include "host/sound_sink.h"
#include "wav_fixture.h"

namespace {

using wavtest::Chunk;
using wavtest::Le;

// A format chunk's fields; extra bytes after the 16 (cbSize and what follows) when extra is set.
std::string Format(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits,
                   std::optional<std::string> extra = std::nullopt) {
  uint32_t block = channels * ((bits + 7u) / 8u);
  std::string format = Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * block, 4) + Le(block, 2) + Le(bits, 2);
  return Chunk("fmt ", format + extra.value_or(""));
}

// The extensible form's extra bytes: their size, valid bits, channel mask, and a sub-format GUID that starts
// with the tag.
std::string Extensible(uint16_t bits, uint16_t sub_tag) {
  return Le(22, 2) + Le(bits, 2) + Le(3, 4) + Le(sub_tag, 2) +
         std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
}

// A data chunk whose claimed size may differ from its bytes; padded to an even length when it is whole.
std::string Data(const std::string& samples, std::optional<uint32_t> claimed = std::nullopt) {
  if (!claimed) return Chunk("data", samples);
  return "data" + Le(*claimed, 4) + samples;
}

std::string Riff(const std::string& chunks, std::optional<uint32_t> claimed = std::nullopt) {
  return "RIFF" + Le(claimed.value_or(uint32_t(4 + chunks.size())), 4) + "WAVE" + chunks;
}

// Pseudo-random bytes, so that a byte out of place shows.
std::string Noise(size_t count, uint32_t seed) {
  std::string out(count, '\0');
  for (size_t i = 0; i < count; i++) {
    seed = seed * 1664525u + 1013904223u;
    out[i] = char(seed >> 24);
  }
  return out;
}

// Samples as 32-bit values with the sample's top bit at bit 31 (8-bit samples are unsigned).
std::vector<int32_t> Left_justified(const uint8_t* bytes, size_t length, unsigned width) {
  std::vector<int32_t> out;
  for (size_t at = 0; at + width <= length; at += width) {
    if (width == 1) {
      out.push_back(int32_t(uint32_t(bytes[at] ^ 0x80) << 24));
      continue;
    }
    uint32_t value = 0;
    for (unsigned b = 0; b < width; b++) value |= uint32_t(bytes[at + b]) << (8 * (4 - width + b));
    out.push_back(int32_t(value));
  }
  return out;
}

// What SDL's loader makes of the bytes, left-justified; nullopt when it refuses them.
struct SdlWav {
  int channels = 0;
  int rate = 0;
  std::vector<int32_t> samples;
};
std::optional<SdlWav> Sdl_load(const std::string& bytes) {
  SDL_AudioSpec spec;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, &spec, &buffer, &length))
    return std::nullopt;
  SdlWav wav;
  wav.channels = spec.channels;
  wav.rate = spec.freq;
  unsigned width = SDL_AUDIO_BITSIZE(spec.format) / 8;
  if (SDL_AUDIO_ISFLOAT(spec.format) != 0 || SDL_AUDIO_ISBIGENDIAN(spec.format) != 0 ||
      (SDL_AUDIO_ISSIGNED(spec.format) != 0) != (width > 1)) {
    SDL_FreeWAV(buffer);
    return std::nullopt;  // nothing the reader accepts
  }
  wav.samples = Left_justified(buffer, length, width);
  SDL_FreeWAV(buffer);
  return wav;
}

struct WavCase {
  const char* name;
  std::string bytes;
  bool accepted;                 // the reader makes a decoder
  std::optional<size_t> frames;  // the whole frames it delivers, when it differs from SDL's
};

std::vector<WavCase> Awkward_files() {
  std::string u8 = Noise(1001, 1), s16 = Noise(4 * 700, 2), s24 = Noise(6 * 333, 3), s32 = Noise(4 * 257, 4);
  std::string list = Chunk("LIST", "INFOISFT\x05\x00\x00\x00tool\x00");  // odd size inside
  return {
      {"8-bit mono 11025 Hz, odd data with its pad, LIST after",
       Riff(Format(1, 1, 11025, 8) + Data(u8) + list), true, {}},
      {"16-bit stereo, odd JUNK before fmt, odd chunk between",
       Riff(Chunk("JUNK", "odd") + Format(1, 2, 44100, 16) + Chunk("abcd", std::string(7, 'x')) + Data(s16)), true, {}},
      {"24-bit stereo 48000 Hz, 18-byte fmt, fact chunk",
       Riff(Format(1, 2, 48000, 24, Le(0, 2)) + Chunk("fact", Le(333, 4)) + Data(s24)), true, {}},
      {"32-bit mono 96000 Hz, chunks after data", Riff(Format(1, 1, 96000, 32) + Data(s32) + list + Chunk("id3 ", "x")),
       true, {}},
      {"16-bit mono 7919 Hz", Riff(Format(1, 1, 7919, 16) + Data(s16)), true, {}},
      {"24-bit mono 1 Hz", Riff(Format(1, 1, 1, 24) + Data(s24)), true, {}},
      {"16-bit stereo, three bytes after the last frame", Riff(Format(1, 2, 22050, 16) + Data(s16 + "abc")), true, {}},
      {"fmt of odd size 19 with its pad", Riff(Format(1, 2, 44100, 16, std::string("\x01\x00\x07", 3)) + Data(s16)),
       true, {}},
      {"RIFF size 0", Riff(Format(1, 2, 44100, 16) + Data(s16), 0), true, {}},
      {"RIFF size beyond the file", Riff(Format(1, 2, 44100, 16) + Data(s16), 0xFFFFFFF0u), true, {}},
      {"RIFF size short of the data", Riff(Format(1, 2, 44100, 16) + Data(s16), 40), true, {}},
      {"zero-length data", Riff(Format(1, 2, 44100, 16) + Data("") + list), true, size_t(0)},
      // A file cut short delivers the whole frames it holds.
      {"data claiming more than the file", Riff(Format(1, 2, 44100, 16) + Data(s16 + "abc", 100000)), true,
       size_t(700)},
      {"12-bit in two bytes", Riff(Format(1, 1, 8000, 12) + Data(s16)), true, size_t(1400)},
      // Only plain PCM in one or two channels is read.
      {"32-bit float", Riff(Format(3, 2, 44100, 32) + Chunk("fact", Le(257, 4)) + Data(s32)), false, {}},
      {"extensible 16-bit PCM", Riff(Format(0xFFFE, 2, 44100, 16, Extensible(16, 1)) + Data(s16)), false, {}},
      {"extensible 24-bit PCM", Riff(Format(0xFFFE, 2, 48000, 24, Extensible(24, 1)) + Data(s24)), false, {}},
      {"three channels", Riff(Format(1, 3, 44100, 16) + Data(s16.substr(0, 6 * 400))), false, {}},
      {"six channels", Riff(Format(1, 6, 44100, 16) + Data(s16.substr(0, 12 * 200))), false, {}},
  };
}

// Every file decodes from memory and from a file to SDL's samples (or to what the reader is to deliver where
// they differ), and converts to the output's frames with each sample's top sixteen bits.
TEST(WavCrossCheck, AwkwardFilesDecodeAsSdlLoadsThem) {
  ovtest::TempDir dir;
  for (const WavCase& c : Awkward_files()) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<AudioDecoder> memory(AudioDecoder::NewDecoder(c.bytes));
    ovtest::Write_file(dir / "case.wav", c.bytes);
    std::unique_ptr<AudioDecoder> file(AudioDecoder::NewDecoder(OVFile(dir / "case.wav")));
    ASSERT_EQ(memory != nullptr, c.accepted);
    ASSERT_EQ(file != nullptr, c.accepted);
    if (!c.accepted) continue;

    std::string from_memory, from_file;
    memory->Decode(from_memory);
    file->Decode(from_file);
    EXPECT_TRUE(from_memory == from_file) << from_memory.size() << " " << from_file.size();
    unsigned channels = memory->Channels(), width = memory->BytesPerSample();
    size_t frames = from_memory.size() / (channels * width);
    std::vector<int32_t> ours =
        Left_justified(reinterpret_cast<const uint8_t*>(from_memory.data()), frames * channels * width, width);
    std::optional<SdlWav> sdl = Sdl_load(c.bytes);
    if (c.frames) {
      EXPECT_EQ(frames, *c.frames);
    } else {
      ASSERT_TRUE(sdl) << SDL_GetError();
      EXPECT_EQ(int(channels), sdl->channels);
      EXPECT_EQ(int(memory->SamplesPerSecond()), sdl->rate);
      sdl->samples.resize(sdl->samples.size() / channels * channels);  // whole frames
      EXPECT_EQ(ours.size(), sdl->samples.size());
      EXPECT_TRUE(ours == sdl->samples);
    }

    std::unique_ptr<AudioDecoder> again(AudioDecoder::NewDecoder(c.bytes));
    std::vector<int16_t> output = wavtest::Output_samples(*again, int(again->SamplesPerSecond()));
    ASSERT_EQ(output.size(), 2 * frames);
    for (size_t f = 0; f < frames; f++) {
      int16_t left = int16_t(ours[f * channels] >> 16);
      int16_t right = int16_t(ours[f * channels + channels - 1] >> 16);
      ASSERT_EQ(output[2 * f], left) << "frame " << f;
      ASSERT_EQ(output[2 * f + 1], right) << "frame " << f;
    }
  }
}

// A voice's part in a mixing scenario: its samples, where it starts, and when it joins and leaves the mix.
struct VoicePlan {
  std::vector<int16_t> samples;  // stereo frames
  size_t first_frame;
  bool looping;
  float gain;
  size_t joins;   // output frame at which it is started
  size_t leaves;  // output frame at which it is halted (SIZE_MAX: never)
};

// The voice's contribution to output frame t and channel c, from the positions alone.
double Heard(const VoicePlan& plan, size_t t, int c) {
  if (t < plan.joins || t >= plan.leaves) return 0;
  size_t length = plan.samples.size() / 2;
  size_t k = plan.first_frame + (t - plan.joins);
  if (plan.looping) k %= length;
  if (k >= length) return 0;
  return double(plan.samples[2 * k + c]) * plan.gain;
}

std::vector<int16_t> Frames(std::initializer_list<int16_t> left_right) { return left_right; }

std::vector<int16_t> Constant(size_t frames, int16_t left, int16_t right) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < frames; i++) {
    out.push_back(left);
    out.push_back(right);
  }
  return out;
}

std::vector<int16_t> Ramp(size_t frames, int step) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < frames; i++) {
    out.push_back(int16_t(int(i) * step));
    out.push_back(int16_t(-int(i) * step));
  }
  return out;
}

// The mix, rendered in buffers of awkward sizes with voices starting and halting between them, equals the
// sum of each voice's sample times its gain at every frame, saturated to 16 bits. Each voice's product is
// allowed one step of rounding.
TEST(MixerArithmetic, TheMixIsTheSaturatedSumOfScaledVoices) {
  const struct Scenario {
    const char* name;
    std::vector<VoicePlan> voices;
    std::vector<size_t> buffers;  // frames rendered per call
  } scenarios[] = {
      {"one voice at full gain ends mid-buffer", {{Ramp(10, 300), 0, false, 1.0f, 0, SIZE_MAX}}, {7, 7}},
      {"a looping voice wraps at and inside buffer ends",
       {{Ramp(5, 1000), 2, true, 1.0f, 0, SIZE_MAX}}, {3, 5, 1, 10, 13}},
      {"a one-frame looping voice", {{Frames({1234, -4321}), 0, true, 1.0f, 0, SIZE_MAX}}, {4, 9}},
      {"gains scale and truncate", {{Ramp(40, 811), 0, false, 0.5f, 0, SIZE_MAX},
                                    {Ramp(40, -577), 0, false, 0.3f, 0, SIZE_MAX},
                                    {Constant(40, 32767, -32768), 0, false, 0.0f, 0, SIZE_MAX}}, {17, 23}},
      {"three loud voices clip both ways", {{Constant(20, 20000, -20000), 0, false, 1.0f, 0, SIZE_MAX},
                                            {Constant(20, 15000, -15000), 0, false, 1.0f, 0, SIZE_MAX},
                                            {Constant(20, -5000, 5000), 0, true, 1.0f, 0, SIZE_MAX}}, {11, 11}},
      {"extremes at full gain", {{Frames({32767, -32768, -32768, 32767}), 0, true, 1.0f, 0, SIZE_MAX},
                                 {Frames({32767, -32768, 1, -1}), 0, true, 1.0f, 0, SIZE_MAX}}, {6}},
      {"voices join and leave between buffers",
       {{Ramp(30, 100), 0, false, 1.0f, 5, 19},
        {Ramp(8, 250), 3, true, 0.75f, 12, SIZE_MAX},
        {Constant(50, 7000, 7000), 10, false, 1.0f, 0, 40}},
       {5, 7, 7, 21, 10}},
      {"buffers longer than the mixer's own steps", {{Ramp(700, 47), 0, true, 1.0f, 0, SIZE_MAX},
                                                     {Constant(900, 20000, -20000), 0, false, 1.0f, 0, SIZE_MAX},
                                                     {Ramp(333, -61), 100, true, 0.5f, 0, SIZE_MAX}},
       {1300, 1}},
  };
  for (const Scenario& s : scenarios) {
    SCOPED_TRACE(s.name);
    CaptureSink sink(44100);
    std::vector<std::unique_ptr<SoundVoice>> voices;
    for (const VoicePlan& plan : s.voices) {
      auto voice = std::make_unique<SoundVoice>();
      voice->samples = plan.samples;
      voice->frame = plan.first_frame;
      voice->looping = plan.looping;
      voice->gain = plan.gain;
      voices.push_back(std::move(voice));
    }
    size_t t = 0;
    for (size_t frames : s.buffers) {
      for (size_t v = 0; v < voices.size(); v++) {
        if (s.voices[v].joins == t) sink.Start(voices[v].get());
        if (s.voices[v].leaves == t) sink.Halt(voices[v].get());
      }
      sink.Render_frames(frames);
      t += frames;
    }
    const std::vector<int16_t>& mix = sink.Mix();
    ASSERT_EQ(mix.size(), 2 * t);
    for (size_t f = 0; f < t; f++) {
      for (int c = 0; c < 2; c++) {
        double sum = 0;
        for (const VoicePlan& plan : s.voices) sum += Heard(plan, f, c);
        double expected = std::clamp(sum, -32768.0, 32767.0);
        ASSERT_NEAR(mix[2 * f + c], expected, double(s.voices.size())) << "frame " << f << " channel " << c;
      }
    }
    for (auto& voice : voices) sink.Halt(voice.get());
  }
}

// Decoding in uneven steps, from memory and from a file, hands out the sample bytes in order across blocks
// whose ends split frames; each step delivers the whole frames of its time and says the time it delivered.
TEST(WavCrossCheck, UnevenStepsAcrossBlocksSplittingFrames) {
  const struct {
    uint16_t channels, bits;
    uint32_t rate, frames;
    float step;  // seconds asked each time
  } cases[] = {{2, 24, 44100, 150000, 0.0371f}, {1, 8, 11025, 700001, 0.77f}, {2, 24, 7, 50000, 999.5f}};
  ovtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.bits) + " bits " + std::to_string(c.rate) + " Hz");
    uint32_t frame = c.channels * c.bits / 8;
    std::string samples = Noise(size_t(c.frames) * frame, c.rate);
    std::string bytes = Riff(Format(1, c.channels, c.rate, c.bits) + Data(samples) + Chunk("LIST", "tail"));
    ovtest::Write_file(dir / "steps.wav", bytes);
    std::unique_ptr<AudioDecoder> memory(AudioDecoder::NewDecoder(bytes));
    std::unique_ptr<AudioDecoder> file(AudioDecoder::NewDecoder(OVFile(dir / "steps.wav")));
    for (AudioDecoder* decoder : {memory.get(), file.get()}) {
      ASSERT_TRUE(decoder);
      std::string all, out;
      int result = 0;
      while (result == 0) {
        float seconds = c.step;
        result = decoder->Decode(seconds, out);
        size_t want = size_t(std::floor(double(c.rate) * double(c.step))) * frame;
        ASSERT_EQ(out.size(), std::min(want, samples.size() - all.size()));
        EXPECT_NEAR(seconds, double(out.size()) / (double(frame) * c.rate), 1e-3);
        all += out;
      }
      EXPECT_EQ(result, 1);
      EXPECT_TRUE(all == samples) << all.size() << " of " << samples.size();
    }
  }
}

// Tones at another rate come out as the same tones at the output's rate: the same phase from the first frame
// (no delay or advance), the same level and length, each channel its own (the right one a quarter turn on).
TEST(WavCrossCheck, ResampledTonesKeepTheirPhaseAndLevel) {
  constexpr double kPi = 3.14159265358979323846;
  constexpr double kHz = 440, kLevel = 12000;
  auto tone = [&](double seconds, int channel) {
    return kLevel * std::sin(2 * kPi * kHz * seconds + channel * kPi / 2);
  };
  for (uint32_t rate : {8000u, 22050u, 32000u, 48000u, 96000u}) {
    SCOPED_TRACE(rate);
    std::string samples;
    for (uint32_t i = 0; i < rate / 2; i++)
      for (int c = 0; c < 2; c++) samples += Le(uint16_t(int16_t(std::lround(tone(double(i) / rate, c)))), 2);
    std::string bytes = Riff(Format(1, 2, rate, 16) + Data(samples));
    std::unique_ptr<AudioDecoder> decoder(AudioDecoder::NewDecoder(bytes));
    ASSERT_TRUE(decoder);
    std::vector<int16_t> out = wavtest::Output_samples(*decoder, 44100);
    ASSERT_NEAR(double(out.size() / 2), 22050, 2);
    for (int c = 0; c < 2; c++) {
      SCOPED_TRACE(c);
      // Least squares against a sine and a cosine of the channel's tone: the level and the phase heard, and
      // what is left over. The first frames, where the filter meets the tone's sudden start, are left out.
      double sine = 0, cosine = 0, residue = 0, count = 0;
      for (size_t i = 64; i + 64 < out.size() / 2; i++) {
        double phase = 2 * kPi * kHz * double(i) / 44100 + c * kPi / 2;
        sine += out[2 * i + c] * std::sin(phase);
        cosine += out[2 * i + c] * std::cos(phase);
        residue += std::pow(out[2 * i + c] - tone(double(i) / 44100, c), 2);
        count++;
      }
      double level = 2 * std::hypot(sine, cosine) / count;
      double shift = std::atan2(-cosine, sine) / (2 * kPi * kHz) * 44100;  // output frames late
      EXPECT_NEAR(level, kLevel, kLevel * 0.01);
      EXPECT_NEAR(shift, 0, 0.1);
      EXPECT_LT(std::sqrt(residue / count), kLevel * 0.02);
    }
  }
}

}  // namespace
