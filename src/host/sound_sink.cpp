// The sound outputs, the mixer and the conversion thread.
#include "host/sound_sink.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kDeviceRate = 44100;
constexpr Uint16 kDeviceBufferFrames = 1024;
constexpr size_t kMixChunkFrames = 512;            // frames summed at a time before they are saturated
constexpr size_t kWindowFrames = 4096;             // frames a streamed voice is converted at a time
constexpr size_t kRingFrames = 3 * kWindowFrames;  // frames a streamed voice keeps converted ahead

int16_t Saturate(int64_t value) { return int16_t(std::clamp<int64_t>(value, INT16_MIN, INT16_MAX)); }

// The voice's next frames from its frame on that are ready to mix, at most `wanted` of them, into *run; their
// count. 0 at the sound's end, and for a streamed voice whose next frames are not converted yet.
size_t Voice_run(const SoundVoice& voice, size_t wanted, const int16_t** run) {
  const size_t left = voice.Frames() - std::min(voice.Frames(), voice.frame);
  if (!voice.stream) {
    *run = voice.samples.data() + 2 * voice.frame;
    return std::min(wanted, left);
  }
  const VoiceFeed& feed = voice.feed;
  *run = feed.ring.data() + 2 * feed.head;
  return std::min({wanted, left, feed.ready, kRingFrames - feed.head});
}

// Moves the voice on by n mixed frames.
void Advance(SoundVoice& voice, size_t n) {
  voice.frame += n;
  if (!voice.stream) return;
  voice.feed.head = (voice.feed.head + n) % kRingFrames;
  voice.feed.ready -= n;
}

// Adds one voice's next frames to sum; false when it reached its end without looping. A streamed voice whose
// frames are not converted yet stays where it is, playing.
bool Mix_voice(SoundVoice& voice, int64_t* sum, size_t frames) {
  int32_t gain = int32_t(voice.gain * 65536.0f);  // 16.16 fixed point
  for (size_t i = 0; i < frames;) {
    if (voice.frame >= voice.Frames()) {
      if (!voice.looping || voice.Frames() == 0) return false;
      voice.frame = 0;
    }
    const int16_t* run = nullptr;
    const size_t n = Voice_run(voice, frames - i, &run);
    if (n == 0) return voice.stream && !voice.feed.complete;
    for (size_t k = 0; k < 2 * n; k++) sum[2 * i + k] += (run[k] * gain) / 65536;
    Advance(voice, n);
    i += n;
  }
  return voice.looping || voice.frame < voice.Frames();
}

// Moves a voice that is not heard on by frames; false when it reached its end without looping.
bool Move_voice(SoundVoice& voice, size_t frames) {
  const size_t length = voice.Frames();
  if (length == 0) return false;
  const size_t at = std::min(voice.frame, length) + (voice.looping ? frames % length : std::min(frames, length));
  if (at < length) {
    voice.frame = at;
    return true;
  }
  voice.frame = voice.looping ? at % length : length;
  return voice.looping;
}

// Converts up to count frames of the stream's sound from frame *next on into out, going on from the sound's
// start at its end when it loops; the frames made. *next moves on, *length shrinks to the frames the stream
// really holds once it finds fewer, and *complete is set once a sound that does not loop is converted to its
// end.
size_t Convert_ahead(SoundStream& stream, bool looping, size_t* next, size_t* length, bool* complete, int16_t* out,
                     size_t count) {
  size_t made = 0;
  while (made < count) {
    if (*next >= *length) {
      if (!looping || *length == 0) {
        *complete = true;
        break;
      }
      *next = 0;
    }
    if (stream.Position() != *next) stream.Seek(*next);
    const size_t n = stream.Read(out + 2 * made, std::min(count - made, *length - *next));
    *next += n;
    made += n;
    *length = std::min(*length, stream.Frames());
    if (n == 0) *length = *next;  // the stream gives nothing more from here
  }
  return made;
}

// Appends count frames to the ring after its ready ones; the ring has room for them.
void Append_to_ring(VoiceFeed& feed, const int16_t* frames, size_t count) {
  size_t tail = (feed.head + feed.ready) % kRingFrames;
  for (size_t done = 0; done < count;) {
    const size_t n = std::min(count - done, kRingFrames - tail);
    std::memcpy(feed.ring.data() + 2 * tail, frames + 2 * done, n * 4);
    done += n;
    tail = (tail + n) % kRingFrames;
  }
  feed.ready += count;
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

SoundSink::~SoundSink() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  work_.notify_all();
  if (converter_.joinable()) converter_.join();
}

void SoundSink::Start(SoundVoice* voice) {
  std::unique_lock<std::mutex> hold(lock_);
  Wait_until_left(hold, voice);
  if (voice->stream) {
    VoiceFeed& feed = voice->feed;
    feed.head = 0;
    feed.ready = 0;
    feed.next = voice->frame;
    feed.length = voice->stream->Frames();
    feed.complete = false;
    if (heard_) {
      feed.ring.resize(2 * kRingFrames);
      if (!converter_.joinable()) converter_ = std::thread(&SoundSink::Convert_voices, this);
    }
  }
  voice->playing = true;
  if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end()) voices_.push_back(voice);
  work_.notify_one();
}

void SoundSink::Halt(SoundVoice* voice) {
  std::unique_lock<std::mutex> hold(lock_);
  voice->playing = false;
  voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
  Wait_until_left(hold, voice);
}

void SoundSink::Wait_until_left(std::unique_lock<std::mutex>& hold, const SoundVoice* voice) {
  converted_.wait(hold, [&] { return converting_ != voice; });
}

void SoundSink::Render(int16_t* out, size_t frames) {
  std::fill(out, out + 2 * frames, int16_t(0));
  Mix_voices(voices_, out, frames);
  work_.notify_one();
}

void SoundSink::Move_on(size_t frames) {
  for (SoundVoice* voice : voices_)
    if (voice->playing && !Move_voice(*voice, frames)) voice->playing = false;
}

void SoundSink::Wait_for_conversion(std::unique_lock<std::mutex>& hold, size_t frames) {
  converted_.wait(hold, [&] {
    return std::all_of(voices_.begin(), voices_.end(), [frames](const SoundVoice* voice) {
      return !voice->stream || !voice->playing || voice->feed.complete || voice->feed.ready >= frames;
    });
  });
}

SoundVoice* SoundSink::Next_to_convert() const {
  SoundVoice* neediest = nullptr;
  for (SoundVoice* voice : voices_) {
    const VoiceFeed& feed = voice->feed;
    if (!voice->stream || !voice->playing || feed.complete || kRingFrames - feed.ready < kWindowFrames) continue;
    if (!neediest || feed.ready < neediest->feed.ready) neediest = voice;
  }
  return neediest;
}

void SoundSink::Convert_voices() {
  std::vector<int16_t> window(2 * kWindowFrames);
  std::unique_lock<std::mutex> hold(lock_);
  while (!ending_) {
    SoundVoice* voice = Next_to_convert();
    if (!voice) {
      work_.wait(hold);
      continue;
    }
    VoiceFeed& feed = voice->feed;
    SoundStream& stream = *voice->stream;
    const bool looping = voice->looping;
    size_t next = feed.next;
    size_t length = feed.length;
    bool complete = false;
    converting_ = voice;
    hold.unlock();
    const size_t made = Convert_ahead(stream, looping, &next, &length, &complete, window.data(), kWindowFrames);
    hold.lock();
    converting_ = nullptr;
    Append_to_ring(feed, window.data(), made);
    feed.next = next;
    feed.length = length;
    feed.complete = complete;
    converted_.notify_all();
  }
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
  auto* device = static_cast<DeviceSink*>(sink);
  std::lock_guard<std::mutex> hold(device->Mutex());
  device->Render(reinterpret_cast<int16_t*>(stream), size_t(length) / 4);
}

SilentSink::SilentSink() : SoundSink(kDeviceRate, false), last_(std::chrono::steady_clock::now()) {}

void SilentSink::Frame_update() {
  auto now = std::chrono::steady_clock::now();
  double seconds = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  std::lock_guard<std::mutex> hold(Mutex());
  Move_on(size_t(std::min(seconds, 1.0) * Rate()));
}

void CaptureSink::Render_frames(size_t frames) {
  size_t start = mix_.size();
  mix_.resize(start + 2 * frames);
  std::unique_lock<std::mutex> hold(Mutex());
  for (size_t done = 0; done < frames;) {
    const size_t n = std::min(kMixChunkFrames, frames - done);
    Wait_for_conversion(hold, n);
    Render(mix_.data() + start + 2 * done, n);
    done += n;
  }
}

void CaptureSink::Frame_update() {
  if (on_frame_update) on_frame_update();
}

std::unique_ptr<SoundSink> Open_sound_sink() {
  std::unique_ptr<SoundSink> device = DeviceSink::Open();
  if (device) return device;
  return std::make_unique<SilentSink>();
}
