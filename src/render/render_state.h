// The renderer's state that the interpreter reads.
#pragma once

// Set by the picture driver while it draws a frame: applet shaders run only then.
extern bool rendering;

// The weight under which secondary rays stop (the applet's "min_ray_weight"), and its square, which the
// picture driver sets each frame.
extern float min_ray_weight;
extern float min_ray_weight_squared;
