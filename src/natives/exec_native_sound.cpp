// The sound natives.
#include "natives/exec_native_sound.h"

#include <algorithm>
#include <string>
#include <vector>

#include "host/sound_output.h"
#include "interpreter/engine_objects.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "natives/native_digests.h"
#include "natives/native_exec.h"
#include "interpreter/native_object.h"

namespace {

// Applets of version 0 pass no looping flag and no start; those above 2 pass digests and the required flag.
constexpr unsigned kLoopingVersion = 1;
constexpr unsigned kDigestVersion = 3;

// What the questions answer without a sound.
constexpr int32_t kNoSoundStatus = OVSoundStatus::kNone;
constexpr int32_t kNoSoundDownloadStatus = 4;

// A sound deleted by the stop of an earlier run is no longer listed and is not deleted again.
void Destroy_sound(void* object) {
  // The pointer may be dangling: compare it with the live sounds, never cast it.
  auto* sound = static_cast<OVSound*>(object);
  bool listed = std::any_of(gs_Sounds.begin(), gs_Sounds.end(),
                            [sound](OVSoundDirectSound* live) { return static_cast<OVSound*>(live) == sound; });
  if (listed) DeleteSound(sound);
}

// The sound of parameter 1, or null.
OVSound* Sound_param(long* counter) {
  return static_cast<OVSound*>(Get_native_object(Get_memref_param(counter), &sound_object_class));
}

// The sound of parameter 1 for a native that old applets may not call; they stop before it is read.
OVSound* Newer_sound_param(long* counter) {
  Require_applet_version(kLoopingVersion);
  return Sound_param(counter);
}

// Reads the seconds after the sound and moves the position by sign x seconds, absolute or relative.
void Move_position(float sign, bool absolute) {
  long counter = 1;
  OVSound* sound = Newer_sound_param(&counter);
  float seconds = Get_scalar_param(&counter);
  if (sound) sound->Set_position(sign * seconds, absolute);
}

// Pushes the answer of the sound of a newer applet to a question, or none without a sound.
template <class T>
void Sound_question(T (OVSound::*question)(), T none, void (*push)(T)) {
  long counter = 1;
  OVSound* sound = Newer_sound_param(&counter);
  push(sound ? (sound->*question)() : none);
}

}  // namespace

const engine_object_class_type sound_object_class = {"sound", Destroy_sound};

void Exec_new_sound() {
  long counter = 1;
  int32_t object = Get_memref_param(&counter);
  std::string url;
  Get_string_param(&url, &counter);
  bool looping = Applet_version_at_least(kLoopingVersion) && Get_boolean_param(&counter);
  std::vector<std::string> digests;
  bool required = true;
  if (Applet_version_at_least(kDigestVersion)) {
    digests = Get_digest_list_param(&counter, "sound new");
    required = Get_boolean_param(&counter);
  }
  OVSound* sound = NewSound(url.c_str(), required, digests);
  if (sound) sound->Set_looping(looping);
  Set_native_object(object, sound, &sound_object_class);
}

void Exec_sound_play() {
  long counter = 1;
  OVSound* sound = Sound_param(&counter);
  float start = Applet_version_at_least(kLoopingVersion) ? Get_scalar_param(&counter) : 0.0f;
  if (sound) sound->Play(start);
}

void Exec_sound_obsolete_start() {
  long counter = 1;
  if (OVSound* sound = Sound_param(&counter)) {
    sound->Set_looping(true);
    sound->Play(0);
  }
}

void Exec_sound_stop() {
  long counter = 1;
  if (OVSound* sound = Sound_param(&counter)) sound->Stop();
}

void Exec_free_sound() {
  long counter = 1;
  DeleteSound(static_cast<OVSound*>(Release_native_object(Get_memref_param(&counter), &sound_object_class)));
}

void Eval_sound_status() {
  long counter = 1;
  OVSound* sound = Sound_param(&counter);
  Push_integer_operand(sound ? sound->Get_status() : kNoSoundStatus);
}

void Exec_sound_finish_loading() {
  long counter = 1;
  if (OVSound* sound = Sound_param(&counter)) sound->Block_until_done();
}

void Exec_sound_skip() { Move_position(1, true); }
void Exec_sound_rewind() { Move_position(-1, false); }
void Exec_sound_fast_forward() { Move_position(1, false); }

void Exec_sound_set_looping() {
  long counter = 1;
  OVSound* sound = Newer_sound_param(&counter);
  bool looping = Get_boolean_param(&counter);
  if (sound) sound->Set_looping(looping);
}

void Exec_sound_set_volume() {
  long counter = 1;
  OVSound* sound = Newer_sound_param(&counter);
  float volume = Get_scalar_param(&counter);
  if (sound) sound->Set_volume(volume);
}

void Eval_sound_position() { Sound_question(&OVSound::Get_position, 0.0f, Push_scalar_operand); }
void Eval_sound_looping() { Sound_question(&OVSound::Get_looping, false, Push_boolean_operand); }
void Eval_sound_volume() { Sound_question(&OVSound::Get_volume, 0.0f, Push_scalar_operand); }

void Eval_sound_download_status() {
  long counter = 1;
  OVSound* sound = Sound_param(&counter);
  Push_integer_operand(sound ? sound->Get_download_status() : kNoSoundDownloadStatus);
}
