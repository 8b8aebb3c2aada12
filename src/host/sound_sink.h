// Where the sounds' samples go: one output for the process that mixes every playing voice into signed
// 16-bit stereo frames. The SDL audio device mixes on SDL's thread, the capture sink (tests) on the caller's;
// the silent sink (no device) only moves the voices on, on the caller's thread. Voices join and leave the mix
// only under the sink's lock, so a voice's samples are never freed while they are being mixed. A voice with a
// stream is converted ahead of the mix by the sink's conversion thread, outside the lock: the mix only copies
// what is ready, and neither the engine thread nor the mixing thread ever waits for a conversion, but for the
// one window under way when a voice leaves or restarts.
#pragma once

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "host/sound_pcm.h"

// What the conversion thread keeps ready for a voice with a stream: the converted frames ahead of the voice's
// position in the order they play (a looping sound's start follows its end), in a ring.
struct VoiceFeed {
  std::vector<int16_t> ring;  // stereo frames
  size_t head = 0;            // the ring frame mixed next
  size_t ready = 0;           // frames converted and not yet mixed
  size_t next = 0;            // the sound's frame converted next
  size_t length = 0;          // the sound's frames, as far as the conversion has found them
  bool complete = false;      // a sound that does not loop is converted to its end
};

// One sound's samples in the output's format and its place in them.
struct SoundVoice {
  std::vector<int16_t> samples;         // without a stream: the whole sound, interleaved stereo frames at the
                                        // output's rate
  std::unique_ptr<SoundStream> stream;  // converts the sound; read only by the conversion thread while the
                                        // voice is in the mix
  VoiceFeed feed;                       // with a stream: its frames converted ahead, set up by Start
  size_t frame = 0;                     // the next frame to mix
  bool looping = false;                 // wraps to the first frame at the end
  float gain = 1.0f;                    // 0..1
  bool playing = false;                 // in the mix and not yet at its end
  size_t Frames() const { return stream ? feed.length : samples.size() / 2; }
};

// Adds the playing voices' next frames to out (stereo frames), saturating their sum, and moves each voice on;
// a voice that is not looping stops at its end, and a streamed voice whose frames are not converted yet waits
// where it is. The caller holds the sink's lock.
void Mix_voices(const std::vector<SoundVoice*>& voices, int16_t* out, size_t frames);

class SoundSink {
 public:
  // A sink that is not heard moves its voices on without converting them.
  explicit SoundSink(int rate, bool heard = true) : rate_(rate), heard_(heard) {}
  // Ends the conversion thread.
  virtual ~SoundSink();
  SoundSink(const SoundSink&) = delete;
  SoundSink& operator=(const SoundSink&) = delete;

  // Frames per second of the output.
  int Rate() const { return rate_; }
  // Puts the voice into the mix (playing) from its frame; a streamed voice's conversion starts afresh there.
  void Start(SoundVoice* voice);
  // Takes the voice out of the mix; once it returns, no thread of the sink touches the voice.
  void Halt(SoundVoice* voice);
  void Lock() { lock_.lock(); }
  void Unlock() { lock_.unlock(); }
  // Runs once per frame end.
  virtual void Frame_update() {}

 protected:
  // Mixes the next frames into out (zeroed first). The caller holds the lock.
  void Render(int16_t* out, size_t frames);
  // Moves the playing voices on by frames without mixing them. The caller holds the lock.
  void Move_on(size_t frames);
  // Waits until every playing streamed voice has the next frames converted, or its end. hold holds the lock.
  void Wait_for_conversion(std::unique_lock<std::mutex>& hold, size_t frames);
  std::mutex& Mutex() { return lock_; }

 private:
  // The conversion thread's loop: converts a window of the voice with the fewest frames ready, until the end.
  void Convert_voices();
  // The voice in the mix most in want of frames, or null when every ring is full enough or complete.
  SoundVoice* Next_to_convert() const;
  // Waits, with hold holding the lock, until the conversion thread leaves the voice alone.
  void Wait_until_left(std::unique_lock<std::mutex>& hold, const SoundVoice* voice);

  int rate_;
  bool heard_;  // the voices are mixed, and converted to that end
  std::mutex lock_;
  std::vector<SoundVoice*> voices_;         // the voices in the mix; not owned
  std::condition_variable work_;            // a voice may want frames, or the sink ends
  std::condition_variable converted_;       // a window was converted
  const SoundVoice* converting_ = nullptr;  // the voice the conversion thread reads outside the lock
  bool ending_ = false;                     // the conversion thread is to end
  std::thread converter_;                   // started with the first streamed voice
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
  // Closes the device, which ends SDL's audio thread.
  ~DeviceSink() override;

 private:
  DeviceSink(SDL_AudioDeviceID device, int rate) : SoundSink(rate), device_(device) {}
  static void Callback(void* sink, Uint8* stream, int length);

  SDL_AudioDeviceID device_;
};

// No device: the voices move on with the wall clock at every frame end, unconverted, and nothing is heard.
class SilentSink : public SoundSink {
 public:
  SilentSink();
  void Frame_update() override;

 private:
  std::chrono::steady_clock::time_point last_;  // the last update
};

// For tests: mixes on demand, once the frames are converted, and keeps everything it mixed.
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
