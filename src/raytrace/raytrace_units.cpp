// Least start-ups of the ray tracer's scan units.
#include "raytrace/raytrace_units.h"

void Init_make_boxels() {}
void Init_scanning() {}
void Init_supersampling() {}
