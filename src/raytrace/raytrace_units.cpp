// Least start-up and entries of the ray tracer's screen cells.
#include "raytrace/raytrace_units.h"

#include "display/drawing_calls.h"

// Making and freeing the cells only records a drawing call under the function's own name, and both
// traces return 1e38 without reading the pixel, the ray or the hierarchical object.
bool boxels_made = false;

void Init_make_boxels() { boxels_made = false; }

void Make_boxel_space(ray_object_inst_type* scene, trans_type) { Record_drawing_call("Make_boxel_space", scene, 0); }

void Free_boxel_space() { Record_drawing_call("Free_boxel_space", nullptr, 0); }

float Trace_boxel_pixel(pixel_type, ray_type*, float, float, hierarchical_object_type*) { return 1e38f; }

float Trace_boxel_subpixel(vector2_type, ray_type*, float, float, hierarchical_object_type*) { return 1e38f; }
