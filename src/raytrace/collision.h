// Geometric questions about shapes an applet instantiates on the spot: whether one object's tessellation
// crosses another's ray-traced surface, where a traced ray hits and with which normal, and which vertex of a
// tessellation lies nearest to a plane or a point. View objects are walked in world coordinates (nested
// instances composed); their edges and vertices are tested against the exact ray-traced shapes.
//
// One query at a time, on the engine thread. A view instance that is neither a surface list nor a complex
// object is an impossible case (error type 17, source "renderer/collision"); the walk goes on past it.
#pragma once

#include "foundation/vector.h"
#include "raytrace/ray_objects.h"
#include "render/view_objects.h"

// Whether an edge of a's tessellation crosses b's ray-traced surface strictly between its ends, or else an
// edge of b's crosses a's (each view object's ray_object must be set). The first crossing in edge order wins:
// *point is where, *normal the world surface normal there, facing the edge's start. On false neither is
// written.
bool Object_hits_object(view_object_inst_type* a, view_object_inst_type* b, vector_type* point, vector_type* normal);

// Turns a world ray and its nearest hit (hit and t from the traversal; closest_local_ray still that hit's)
// into the world hit point (the new origin) and the world surface normal there, turned against the ray's
// direction (the new direction).
void Find_ray_object_intersection(ray_type* ray, const hierarchical_object_type* hit, float t);

// The vertex of the object's tessellation, in world coordinates, nearest to the plane through plane_point
// with plane_normal (distance |(p - plane_point)·plane_normal|), or to the point; the first of equally near
// vertices in topology order; the zero vector when the object has no vertex.
vector_type Closest_to_plane_on_object(view_object_inst_type* object, const vector_type* plane_point,
                                       const vector_type* plane_normal);
vector_type Closest_to_point_on_object(view_object_inst_type* object, const vector_type* point);
