// The ray tracer's unit start-up, its precalculated scene and the light grid's lighting point: least
// versions that keep no structures, so the renderer can start, pair view objects and shade without them.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

struct ray_object_inst_type;

// The root of the ray tracer's copy of the scene; none is built here.
extern ray_object_inst_type* raytracing_scene_ptr;

// Unit start-ups of the ray tracer; they keep nothing yet.
void Init_raytrace();
void Init_precalc();
void Init_luxels();
void Init_walk_voxels();
void Init_make_boxels();
void Init_scanning();
void Init_supersampling();

// Releases the ray tracer's records at exit.
void Shutdown_raytrace();

// The first ray object of the precalculated declaration of an object id; null while none is built.
ray_object_inst_type* Find_ray_object(int32_t id);

// Makes the relevant lights those that reach point (world coordinates); remembers the point.
void Set_lighting_point(const vector_type* point);

// The last lighting point given.
vector_type Get_lighting_point();
