// The ray tracer's unit start-up, its precalculated scene, octrees, screen cells, light grid and scan
// buffers: least versions that keep no structures, so the renderer can start, pair view objects and shade
// without them. Each frame-time entry notes its call (display/drawing_calls.h).
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "foundation/transform.h"
#include "foundation/transform_stack.h"
#include "foundation/vector.h"

struct hierarchical_object_type;
struct light_type;
struct ray_object_decl_type;
struct ray_object_inst_type;

// The root of the ray tracer's copy of the scene; none is built here.
extern ray_object_inst_type* raytracing_scene_ptr;
// The ray tracer's declarations in use; none are built here.
extern ray_object_decl_type* raytracing_decls_ptr;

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

// Makes the relevant lights those that reach point (world coordinates): every light, each with its caches
// reset; remembers the point.
void Set_lighting_point(const vector_type* point);

// The last lighting point given.
vector_type Get_lighting_point();

// The frame's ray-tracing structures: the declarations and scene instance, the octrees, the screen cells
// and the light grid. None is built; each call is noted with value 0.
void Make_precalc();
void Make_voxel_space(ray_object_decl_type* decls, const trans_type* eye_trans);
void Make_boxel_space(ray_object_inst_type* scene, trans_type eye_trans);
void Free_boxel_space();
void Make_luxel_space();

// The relevant lights of the lighting point, numbered from 1: every light of the list, in list order.
int Get_light_number();
// Relevant light n; any other n prints "Error - id index out of range\n" and gives null (0 gives null
// silently).
light_type* Index_light(int n);

// The nearest hit of a secondary ray; nothing is hit here (1e38). Noted with its origin.
float Secondary_ray_intersection(ray_type ray, float tmin, float tmax, hierarchical_object_type* hit,
                                 const hierarchical_object_type* origin);

// The object record of a hit (least: its primitive) and the frames of its path (least: none, depth 0,
// the primitive's shader axes).
void Convert_hierarchical_object(hierarchical_object_type hit, ray_object_inst_type** object);
void Create_coord_stack(hierarchical_object_type hit, coord_stack_type** frames, coord_stack_type** normals,
                        int* shader_depth, coord_axes_type* shader_axes, coord_axes_type* shader_normal_axes);

// Scan buffers, ids from 1; noted with the id.
int Open_scan_buffer(pixel_type size);
void Set_scan_buffer(int id);

// The three scan orders; noted with the incremental flag (0 for the linear scan). They paint nothing.
void Linear_raytrace(ray_object_inst_type* scene);
void Ordered_raytrace(ray_object_inst_type* scene, bool incremental);
void Random_raytrace(ray_object_inst_type* scene, bool incremental);
