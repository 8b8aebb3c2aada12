// The collision natives over shapes: the applet's shape methods, passed by reference, are instantiated into a
// local object group, tessellated (and, for the ray-based natives, prepared for ray tracing), and queried:
// the nearest vertex to a point or a plane, where a ray meets a shape, whether two shapes touch, and the eye
// ray through a point of the window.
#pragma once

struct stmt_type;

// The statement through which the shapes are interpreted: a static method call whose method and context
// frame each native sets before running it.
extern stmt_type* object_stmt_ptr;

// Makes object_stmt_ptr, a static method call with no method.
void Init_exec_native_collision();

// shape a, shape b, out point, out normal: whether an edge of one crosses the other's surface.
void Eval_object_hits_object();
// origin, direction, shape, out point, out normal: whether the ray hits the shape; the hit point and the
// normal facing the ray, or the inputs after a miss.
void Eval_ray_hits_object();
// point, shape: the shape's vertex nearest to the point.
void Eval_closest_to_point();
// point, normal, shape: the shape's vertex nearest to the plane through the point with that normal.
void Eval_closest_to_plane();
// screen point, kind (1 window pixels, 2 normalised): the world direction of the eye ray through it.
void Eval_project_ray();
