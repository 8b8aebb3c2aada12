// The shading-context natives, which read and set the state of the point a shader is colouring (location,
// normal, direction and distance by coordinate kind, its lights, its illumination and secondary rays), and
// the render natives: text overlays and fixed near and far planes.
#pragma once

#include <cstdint>

#include "render/shading_coords.h"

// The render family's start-up: nothing these natives read needs preparing.
void Init_exec_native_render();

// The engine kind of an applet coordinate kind (1 display, 2 screen, 3 camera, 4 world, 5 shader,
// 6 surface, 7 uv); any other is error type 17.
coord_kind_type Applet_coord_kind(int32_t kind);

// Sample values by applet kind.
void Eval_location();
void Eval_normal();
void Eval_direction();
void Eval_distance();
void Exec_set_location();
void Exec_set_normal();
void Exec_set_direction();
void Exec_set_distance();

// The lights at the shaded point; outside shader evaluation "Cannot call a shader directly." stops the run.
// A shadow ray sees no light; an index outside 1..light_number gives the zero vector and black.
void Eval_light_number();
void Eval_light_direction();
void Eval_light_intensity();

// Illumination, ray state and secondary rays of the shaded point.
void Eval_diffuse();
void Eval_specular();
void Eval_ray_inside();
void Eval_shadow_ray();
void Eval_reflection_level();
void Eval_refraction_level();
void Eval_reflect();
void Eval_refract();

// Queues a text over the current window's next picture, at a screen position (-1..1, y up).
void Exec_overlay_text();

// Stores the manual near and far planes that OpenGL frames use while enabled.
void Exec_set_manual_near_far_planes();
