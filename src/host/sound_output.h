// Sound output: OVSoundDirectSound plays a sound through the process's one mixing output (the SDL audio
// device, or the silent sink when none opens), and the lists through which sounds are made and freed.
// Everything here runs on the engine thread; the mix runs on the device's thread, the conversion on the
// sink's own.
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "host/ov_sound.h"
#include "host/sound_sink.h"

class OVSoundDirectSound : public OVSound {
 public:
  // Appends the sound to g_SoundList.
  explicit OVSoundDirectSound(const std::string& url);
  // Takes the sound's voice out of the mix.
  ~OVSoundDirectSound() override;

  bool Playing() override;
  void Play(float start) override;
  void Stop() override;
  void Set_position(float seconds, bool absolute) override;
  float Get_position() override;
  void Set_looping(bool looping) override;
  bool Get_looping() override { return looping_; }
  void Set_volume(float volume) override;
  float Get_volume() override { return volume_; }

  // The per-frame update and the release of the output; both do nothing.
  void Update() {}
  void ReleaseDirectSound() {}

 private:
  // Decodes and converts the samples once; false when the sound has none.
  bool Prepare_voice();

  bool looping_ = false;  // taken at the next Play
  float volume_ = 1.0f;   // as given; applied as a gain clamped to 0..1
  float duration_ = 0;    // seconds, known after the first Play
  bool started_ = false;  // played and not stopped since
  float position_ = 0;    // the saved play position in seconds
  std::unique_ptr<SoundVoice> voice_;  // the samples, made by the first Play that finds them
};

// Every sound constructed and not yet deleted.
extern std::vector<OVSoundDirectSound*> g_SoundList;
// The sounds made by NewSound.
extern std::set<OVSoundDirectSound*> gs_Sounds;
// Temporary files written from inline sound data; sounds are decoded in memory, so it stays empty.
extern std::vector<std::string> g_tmpSoundList;

// A sound for the URL with its download started, entered into gs_Sounds.
OVSoundDirectSound* NewSound(const char* url, bool required, const std::vector<std::string>& digests);
// Takes the sound out of both lists and deletes it; null is ignored.
void DeleteSound(OVSound* sound);
// Once per frame end: each live sound's Update, then the output's own update.
void SoundUpdate();
// Each live sound's ReleaseDirectSound.
void ReleaseSound();
// The exit handler body: releases, deletes every live sound once and empties both lists; closes the output.
void ShutdownSound();
// The stop clean-up: deletes every constructed sound once and empties both lists.
void MacDeleteSoundList();
// Does nothing.
void InitSound();

// The output, opened on first use.
SoundSink& Sound_sink();
// Deletes every sound and closes the output, ending its threads; the next sound opens it again.
void Close_sound_output();
// Replaces the output (null: open the real one on next use) after deleting every sound; for tests.
void Init_sound_output(std::unique_ptr<SoundSink> sink);
