// Sound benchmark. Decode(all) of a 60 s 44.1 kHz 16-bit stereo WAV in memory beside SDL_LoadWAV_RW on the
// same bytes (bytes per second are reported for both), and one second of output mixed from 16 playing
// sounds (reported as real time per mixed second).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/audio_decoder.h"
#include "host/sound_sink.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kSeconds = 60;

std::string Le(uint32_t value, int bytes) {
  std::string out;
  for (int i = 0; i < bytes; i++) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

// A 60 s 440 Hz stereo tone as a WAV file's bytes.
const std::string& Tone_wav() {
  static const std::string bytes = [] {
    std::string samples;
    samples.reserve(size_t(kRate) * kSeconds * 4);
    for (uint32_t i = 0; i < kRate * kSeconds; i++) {
      std::string sample = Le(uint16_t(int16_t(12000 * std::sin(2 * M_PI * 440 * i / kRate))), 2);
      samples += sample + sample;
    }
    std::string format = Le(1, 2) + Le(2, 2) + Le(kRate, 4) + Le(kRate * 4, 4) + Le(4, 2) + Le(16, 2);
    std::string body = "WAVE" + std::string("fmt ") + Le(16, 4) + format + "data" +
                       Le(uint32_t(samples.size()), 4) + samples;
    return "RIFF" + Le(uint32_t(body.size()), 4) + body;
  }();
  return bytes;
}

void BM_DecodeAll(benchmark::State& state) {
  const std::string& bytes = Tone_wav();
  std::string all;
  for (auto _ : state) {
    std::unique_ptr<AudioDecoder> decoder(AudioDecoder::NewDecoder(bytes));
    decoder->Decode(all);
    benchmark::DoNotOptimize(all.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_DecodeAll)->Unit(benchmark::kMillisecond);

void BM_SDL_LoadWAV(benchmark::State& state) {
  const std::string& bytes = Tone_wav();
  for (auto _ : state) {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
    if (!SDL_LoadWAV_RW(source, 1, &spec, &buffer, &length)) state.SkipWithError(SDL_GetError());
    benchmark::DoNotOptimize(buffer);
    SDL_FreeWAV(buffer);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_SDL_LoadWAV)->Unit(benchmark::kMillisecond);

// A sink that mixes on demand into a buffer it reuses.
class BenchSink : public SoundSink {
 public:
  BenchSink() : SoundSink(int(kRate)), out_(2 * kRate) {}
  void Mix_second() { Render(out_.data(), kRate); }

 private:
  std::vector<int16_t> out_;
};

void BM_Mix16SoundsOneSecond(benchmark::State& state) {
  BenchSink sink;
  std::vector<SoundVoice> voices(16);
  for (size_t v = 0; v < voices.size(); v++) {
    voices[v].samples.assign(2 * kRate * 3, int16_t(100 * (v + 1)));
    voices[v].looping = true;
    voices[v].gain = 0.8f;
    sink.Start(&voices[v]);
  }
  for (auto _ : state) sink.Mix_second();
  state.counters["real_time_share"] =
      benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix16SoundsOneSecond)->Unit(benchmark::kMillisecond);

}  // namespace
