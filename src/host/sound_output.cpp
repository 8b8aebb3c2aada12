// Sound output over the mixing sink. A sound's samples are decoded from its file or inline bytes and
// converted to the output's format ahead of the mix, on the sink's conversion thread; no temporary file is
// written. Play starts at the given time, a looping sound wraps, and the volume is a gain clamped to 0..1.
#include "host/sound_output.h"

#include <algorithm>
#include <cmath>

#include "foundation/console.h"
#include "foundation/exit.h"
#include "host/sound_pcm.h"

// Keeps the sounds and the one sink they share. A sound costs little until its first successful
// Play, which builds its voice from the decoder; later plays halt, reposition and restart that
// same voice. The sink holds bare pointers to started voices, and its threads read them under the
// sink's lock, so a voice is halted before it is repositioned or freed. For the same reason the
// sounds are deleted before the sink is closed.
std::vector<OVSoundDirectSound*> g_SoundList;
std::set<OVSoundDirectSound*> gs_Sounds;
std::vector<std::string> g_tmpSoundList;

namespace {

constexpr float kLeastPosition = 0.0001f;  // positions below this read as 0

std::unique_ptr<SoundSink> s_SoundSink;  // the process's output, opened on first use

void Forget(std::vector<OVSoundDirectSound*>& list, OVSoundDirectSound* sound) {
  list.erase(std::remove(list.begin(), list.end(), sound), list.end());
}

// NaN and both infinities give 0, because clamp would let NaN through to the mixer's integer gain;
// 1.5 gives 1.
float Gain(float volume) { return std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f; }

// Registers the exit handler "ShutdownSound" at static initialisation.
struct RegisterShutdownSound {
  static void AtExit(void*) { ShutdownSound(); }
  RegisterShutdownSound() { OVAtExit(AtExit, nullptr, "ShutdownSound"); }
} s_RegisterShutdownSound;

}  // namespace

OVSoundDirectSound::OVSoundDirectSound(const std::string& url) : OVSound(url) { g_SoundList.push_back(this); }

// Tests the pointer instead of calling Sound_sink(), which would open an output just to halt a
// voice. The lists are left alone, so whoever deletes a sound takes it out of them.
OVSoundDirectSound::~OVSoundDirectSound() {
  if (voice_ && s_SoundSink) s_SoundSink->Halt(voice_.get());
}

// A failure leaves voice_ null, so the next Play tries again.
bool OVSoundDirectSound::Prepare_voice() {
  if (voice_) return true;
  if (!Valid()) return false;
  OVPrintf("sound file: %s - %s\n", Url().c_str(), LoadName().c_str());
  AudioDecoder* decoder = GetAudioDecoder();
  if (!decoder) {
    OVErrPrintf("sound: %s holds no sound data that the player reads\n", Url().c_str());
    return false;
  }
  OVPrintf("format: AudioStreamBasicDescription:  %u ch, %6u Hz, %s\n", decoder->Channels(),
           decoder->SamplesPerSecond(), decoder->Format_name().c_str());
  auto voice = std::make_unique<SoundVoice>();
  voice->stream = std::make_unique<SoundStream>(*decoder, Sound_sink().Rate());
  if (voice->stream->Frames() == 0) {
    OVErrPrintf("sound: nothing to play in %s\n", Url().c_str());
    return false;
  }
  // For example, 88200 frames at 44100 Hz last 2 seconds.
  duration_ = float(double(voice->stream->Frames()) / Sound_sink().Rate());
  voice_ = std::move(voice);
  return true;
}

void OVSoundDirectSound::Play(float start) {
  OVPrintf("Play: %f secs\n", start);
  // Written as a negation so that NaN also becomes 0.
  if (!(start > 0)) start = 0;
  if (!Prepare_voice()) return;
  SoundSink& sink = Sound_sink();
  sink.Halt(voice_.get());  // from here no thread of the sink touches the voice until it starts again
  // Read after the halt, since the conversion thread can shorten the stream's length.
  size_t frames = voice_->stream->Frames();
  // The cap keeps a huge or infinite start within what size_t can hold.
  size_t first = size_t(std::min(double(start) * sink.Rate(), double(SIZE_MAX / 2)));
  // In a 2-second sound at 44100 Hz, a start of 5 s is frame 220500: looping, it wraps to 44100,
  // one second in; otherwise it stops at 88200, the end.
  voice_->frame = looping_ && frames > 0 ? first % frames : std::min(first, frames);
  voice_->looping = looping_;
  voice_->gain = Gain(volume_);
  OVPrintf("file duration: %f secs\n", duration_);
  if (voice_->frame < frames) sink.Start(voice_.get());  // a start past the end plays nothing
  started_ = true;
}

// The lock is needed because the mix clears the flag when a sound runs out.
bool OVSoundDirectSound::Playing() {
  if (!voice_ || !started_) return false;
  SoundSinkLock hold(Sound_sink());
  return voice_->playing;
}

float OVSoundDirectSound::Get_position() {
  OVPrintf("Get_position\n");
  if (!voice_) return 0;
  if (!Playing()) return position_;
  size_t frame;
  {
    SoundSinkLock hold(Sound_sink());
    frame = voice_->frame;
  }
  float t = float(double(frame) / Sound_sink().Rate());
  if (t < kLeastPosition) t = 0;
  // A voice that has just reached its end reads 0, not the full duration.
  if (duration_ > 0) t = std::fmod(t, duration_);
  position_ = t;
  return t;
}

void OVSoundDirectSound::Stop() {
  OVPrintf("Stop\n");
  if (!voice_) return;
  // Saves the position while the voice still plays; after the halt it would no longer be
  // refreshed.
  Get_position();
  Sound_sink().Halt(voice_.get());
  started_ = false;
}

void OVSoundDirectSound::Set_position(float seconds, bool absolute) {
  OVPrintf("Set_position\n");
  if (!voice_) return;
  float target = absolute ? seconds : Get_position() + seconds;
  position_ = target;
  // A sound that is not playing only has the position saved; it is not started.
  if (!Playing()) return;
  Stop();
  Play(target);
}

void OVSoundDirectSound::Set_looping(bool looping) {
  OVPrintf("Set_looping\n");
  looping_ = looping;
}

void OVSoundDirectSound::Set_volume(float volume) {
  OVPrintf("Set_volume\n");
  volume_ = volume;
  if (!voice_) return;
  SoundSinkLock hold(Sound_sink());
  voice_->gain = Gain(volume);
}

OVSoundDirectSound* NewSound(const char* url, bool required, const std::vector<std::string>& digests) {
  auto* sound = new OVSoundDirectSound(url ? url : "");
  sound->StartDownload(required, digests);
  gs_Sounds.insert(sound);
  return sound;
}

void DeleteSound(OVSound* sound) {
  auto* direct = static_cast<OVSoundDirectSound*>(sound);
  if (!direct) return;
  gs_Sounds.erase(direct);
  Forget(g_SoundList, direct);
  delete direct;
}

void SoundUpdate() {
  for (OVSoundDirectSound* sound : gs_Sounds) sound->Update();
  // Does not open an output; the silent sink moves its voices on here.
  if (s_SoundSink) s_SoundSink->Frame_update();
}

void ReleaseSound() {
  for (OVSoundDirectSound* sound : gs_Sounds) sound->ReleaseDirectSound();
}

void ShutdownSound() {
  ReleaseSound();
  while (!gs_Sounds.empty()) {
    OVSoundDirectSound* sound = *gs_Sounds.begin();
    gs_Sounds.erase(gs_Sounds.begin());
    delete sound;
  }
  g_SoundList.clear();
  s_SoundSink.reset();
}

void MacDeleteSoundList() {
  std::vector<OVSoundDirectSound*> all;
  // Both lists are emptied before the first delete, so neither holds a freed sound.
  all.swap(g_SoundList);
  gs_Sounds.clear();
  for (OVSoundDirectSound* sound : all) delete sound;
}

void InitSound() {}

SoundSink& Sound_sink() {
  if (!s_SoundSink) s_SoundSink = Open_sound_sink();
  // Never null here, as opening falls back to the silent sink.
  return *s_SoundSink;
}

void Close_sound_output() {
  MacDeleteSoundList();
  g_tmpSoundList.clear();
  s_SoundSink.reset();
}

void Init_sound_output(std::unique_ptr<SoundSink> sink) {
  Close_sound_output();
  s_SoundSink = std::move(sink);
}
