// The sound outputs and the mixer.
#include "host/sound_sink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDeviceRate = 44100;
constexpr Uint16 kDeviceBufferFrames = 1024;
constexpr size_t kSilentChunkFrames = 4096;  // frames mixed at a time by the silent sink
constexpr size_t kMixChunkFrames = 512;      // frames summed at a time before they are saturated
constexpr size_t kWindowFrames = 4096;       // frames a streamed voice converts at a time

int16_t Saturate(int64_t value) { return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

// The voice's samples from its frame on, at most `wanted` frames of them, into *run; their count. A streamed
// voice converts the next window when its frame has left the one it holds, after a seek when the frame does
// not follow on. 0 only at the sound's end.
size_t Voice_run(SoundVoice& voice, size_t wanted, const int16_t** run) {
  size_t held = voice.samples.size() / 2;
  if (voice.stream && (voice.frame < voice.first || voice.frame >= voice.first + held)) {
    if (voice.frame != voice.first + held) voice.stream->Seek(voice.frame);
    voice.samples.resize(2 * kWindowFrames);
    held = voice.stream->Read(voice.samples.data(), kWindowFrames);
    voice.samples.resize(2 * held);
    voice.first = voice.frame;
  }
  const size_t offset = voice.frame - (voice.stream ? voice.first : 0);
  *run = voice.samples.data() + 2 * offset;
  return std::min({wanted, held - std::min(held, offset), voice.Frames() - std::min(voice.Frames(), voice.frame)});
}

// Adds one voice's next frames to sum; false when it reached its end without looping.
bool Mix_voice(SoundVoice& voice, int64_t* sum, size_t frames) {
  int32_t gain = int32_t(voice.gain * 65536.0f);  // 16.16 fixed point
  for (size_t i = 0; i < frames;) {
    if (voice.frame >= voice.Frames()) {
      if (!voice.looping || voice.Frames() == 0) return false;
      voice.frame = 0;
    }
    const int16_t* run = nullptr;
    const size_t n = Voice_run(voice, frames - i, &run);
    if (n == 0 && voice.frame < voice.Frames()) return false;  // the stream gives nothing more
    for (size_t k = 0; k < 2 * n; k++) sum[2 * i + k] += (run[k] * gain) / 65536;
    voice.frame += n;
    i += n;
  }
  return voice.looping || voice.frame < voice.Frames();
}

}  // namespace

void Mix_voices(const std::vector<SoundVoice*>& voices, int16_t* out, size_t frames) {
  // The voices are summed in 64 bits, which no number of voices overflows, and the sum saturated once, so the
  // mix does not depend on their order.
  int64_t sum[2 * kMixChunkFrames];
  for (size_t done = 0; done < frames;) {
    size_t n = std::min(kMixChunkFrames, frames - done);
    int16_t* chunk = out + 2 * done;
    std::copy(chunk, chunk + 2 * n, sum);
    for (SoundVoice* voice : voices)
      if (voice->playing && !Mix_voice(*voice, sum, n)) voice->playing = false;
    for (size_t i = 0; i < 2 * n; i++) chunk[i] = Saturate(sum[i]);
    done += n;
  }
}

void SoundSink::Start(SoundVoice* voice) {
  SoundSinkLock hold(*this);
  voice->playing = true;
  if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end()) voices_.push_back(voice);
}

void SoundSink::Halt(SoundVoice* voice) {
  SoundSinkLock hold(*this);
  voice->playing = false;
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void SoundSink::Render(int16_t* out, size_t frames) {
  std::fill(out, out + 2 * frames, int16_t(0));
  Mix_voices(voices_, out, frames);
}

std::unique_ptr<DeviceSink> DeviceSink::Open() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "sound: no audio (%s); sounds play silently\n", SDL_GetError());
    return nullptr;
  }
  std::unique_ptr<DeviceSink> sink(new DeviceSink(0, kDeviceRate));
  SDL_AudioSpec want = {};
  want.freq = kDeviceRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kDeviceBufferFrames;
  want.callback = Callback;
  want.userdata = sink.get();
  sink->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (sink->device_ == 0) {
    std::fprintf(stderr, "sound: no audio device (%s); sounds play silently\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return nullptr;
  }
  SDL_PauseAudioDevice(sink->device_, 0);
  return sink;
}

DeviceSink::~DeviceSink() {
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void DeviceSink::Callback(void* sink, Uint8* stream, int length) {
  // SDL holds the device lock around the callback.
  static_cast<DeviceSink*>(sink)->Render(reinterpret_cast<int16_t*>(stream), size_t(length) / 4);
}

SilentSink::SilentSink() : SoundSink(kDeviceRate), last_(std::chrono::steady_clock::now()) {}

void SilentSink::Frame_update() {
  auto now = std::chrono::steady_clock::now();
  double seconds = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  size_t frames = size_t(std::min(seconds, 1.0) * Rate());
  int16_t scratch[2 * kSilentChunkFrames];
  for (size_t done = 0; done < frames; done += kSilentChunkFrames)
    Render(scratch, std::min(kSilentChunkFrames, frames - done));
}

void CaptureSink::Render_frames(size_t frames) {
  size_t start = mix_.size();
  mix_.resize(start + 2 * frames);
  Render(mix_.data() + start, frames);
}

void CaptureSink::Frame_update() {
  if (on_frame_update) on_frame_update();
}

std::unique_ptr<SoundSink> Open_sound_sink() {
  std::unique_ptr<SoundSink> device = DeviceSink::Open();
  if (device) return device;
  return std::make_unique<SilentSink>();
}
