// Binds the ray tracer into the renderer below it, which calls it through its tracer table.
#pragma once

// Fills tracer_calls (render/tracer_calls.h) with the ray tracer's calls; Init_object_units does so first.
void Install_tracer();
