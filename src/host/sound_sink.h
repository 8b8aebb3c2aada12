// Where the sounds' samples go: one output for the process that mixes every playing voice into signed
// 16-bit stereo frames. The SDL audio device mixes on SDL's thread; the silent sink (no device) and the
// capture sink (tests) mix on the caller's. Voices join and leave the mix only under the sink's lock, so a
// voice's samples are never freed while they are being mixed. A voice with a stream converts its sound a
// window at a time as the mix reaches it; only the mix reads the stream while the voice is in it.
#pragma once

#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "host/sound_pcm.h"

// One sound's samples in the output's format and its place in them.
struct SoundVoice {
  std::vector<int16_t> samples;         // interleaved stereo frames at the output's rate: the whole sound, or
                                        // with a stream the window from frame `first` on
  std::unique_ptr<SoundStream> stream;  // converts the sound as it plays; null when samples hold all of it
  size_t first = 0;                     // with a stream: the frame the window starts at
  size_t frame = 0;                     // the next frame to mix
  bool looping = false;                 // wraps to the first frame at the end
  float gain = 1.0f;                    // 0..1
  bool playing = false;                 // in the mix and not yet at its end
  size_t Frames() const { return stream ? stream->Frames() : samples.size() / 2; }
};

// Adds the playing voices' next frames to out (stereo frames), saturating their sum, and moves each voice on;
// a voice that is not looping stops at its end. The caller holds the sink's lock.
void Mix_voices(const std::vector<SoundVoice*>& voices, int16_t* out, size_t frames);

class SoundSink {
 public:
  explicit SoundSink(int rate) : rate_(rate) {}
  virtual ~SoundSink() = default;
  SoundSink(const SoundSink&) = delete;
  SoundSink& operator=(const SoundSink&) = delete;

  // Frames per second of the output.
  int Rate() const { return rate_; }
  // Puts the voice into the mix (playing) or takes it out; both take the lock.
  void Start(SoundVoice* voice);
  void Halt(SoundVoice* voice);
  virtual void Lock() {}
  virtual void Unlock() {}
  // Runs once per frame end.
  virtual void Frame_update() {}

 protected:
  // Mixes the next frames into out (zeroed first). The caller holds the lock.
  void Render(int16_t* out, size_t frames);

 private:
  int rate_;
  std::vector<SoundVoice*> voices_;  // the voices in the mix; not owned
};

// The lock of a sink for one scope.
class SoundSinkLock {
 public:
  explicit SoundSinkLock(SoundSink& sink) : sink_(sink) { sink_.Lock(); }
  ~SoundSinkLock() { sink_.Unlock(); }
  SoundSinkLock(const SoundSinkLock&) = delete;
  SoundSinkLock& operator=(const SoundSinkLock&) = delete;

 private:
  SoundSink& sink_;
};

// The SDL audio device, mixing on SDL's audio thread.
class DeviceSink : public SoundSink {
 public:
  // The opened device, or null when none opens.
  static std::unique_ptr<DeviceSink> Open();
  ~DeviceSink() override;
  void Lock() override { SDL_LockAudioDevice(device_); }
  void Unlock() override { SDL_UnlockAudioDevice(device_); }

 private:
  DeviceSink(SDL_AudioDeviceID device, int rate) : SoundSink(rate), device_(device) {}
  static void Callback(void* sink, Uint8* stream, int length);

  SDL_AudioDeviceID device_;
};

// No device: the voices move on with the wall clock at every frame end and nothing is heard.
class SilentSink : public SoundSink {
 public:
  SilentSink();
  void Frame_update() override;

 private:
  std::chrono::steady_clock::time_point last_;  // the last update
};

// For tests: mixes on demand and keeps everything it mixed.
class CaptureSink : public SoundSink {
 public:
  explicit CaptureSink(int rate) : SoundSink(rate) {}
  // Mixes the next frames and appends them to the kept mix.
  void Render_frames(size_t frames);
  // Everything mixed so far, interleaved stereo.
  const std::vector<int16_t>& Mix() const { return mix_; }
  // Called at every frame end.
  std::function<void()> on_frame_update;
  void Frame_update() override;

 private:
  std::vector<int16_t> mix_;
};

// The process's output: the SDL device when one opens, else the silent sink.
std::unique_ptr<SoundSink> Open_sound_sink();
