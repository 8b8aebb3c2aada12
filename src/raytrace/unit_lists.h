// The start-up of the object and picture units of a run, their release between runs, and the renderer's exit
// handler. The ray tracer installs its calls into the renderer before the object units start. Engine thread
// only.
#pragma once

#include <span>

// One unit's start-up.
using unit_start_type = void (*)();

// The start-ups that Init_object_units and Init_picture_units run, in their order.
std::span<const unit_start_type> Object_unit_starts();
std::span<const unit_start_type> Picture_unit_starts();

// Installs the ray tracer (Install_tracer), then starts the units that the scene model needs, in their fixed
// order.
void Init_object_units();

// Starts the units that drawing needs, in their fixed order (the state variables after the colours).
void Init_picture_units();

// Frees what the units keep from one run to the next, the last started first: the scene model's, and
// drawing's. Only while no run uses them.
void Free_object_units();
void Free_picture_units();

// The exit handler "Shutdown_renderer": the ray tracer's and then the modeller's shutdown.
void Shutdown_renderer(void*);
