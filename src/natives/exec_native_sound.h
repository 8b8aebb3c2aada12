// The sound natives: "sound" objects whose field 2 holds the id of an OVSound in the engine-object registry,
// or 0 for none; without a sound every native does nothing and the questions answer their defaults. Sound
// failures show only as the status.
#pragma once

struct engine_object_class_type;

// The registry class of sounds.
extern const engine_object_class_type sound_object_class;

void Exec_new_sound();
void Exec_sound_play();
void Exec_sound_obsolete_start();
void Exec_sound_stop();
void Exec_free_sound();
void Eval_sound_status();
void Exec_sound_finish_loading();
void Exec_sound_skip();
void Exec_sound_rewind();
void Exec_sound_fast_forward();
void Exec_sound_set_looping();
void Exec_sound_set_volume();
void Eval_sound_position();
void Eval_sound_looping();
void Eval_sound_volume();
void Eval_sound_download_status();
