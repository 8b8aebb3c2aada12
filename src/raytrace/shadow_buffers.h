// Shadow buffers: for a distant light, the bounds of every object of the ray tracer's copy of the scene, planes
// aside, projected along the light onto a grid across it; each cell lists the primitives whose bounds cover it.
// A shadow ray from a point can meet no surface but the planes' and those its cell lists. A light's buffer is
// made when its first shadow ray asks and lives until the copy of the scene is remade. Engine thread only.
#pragma once

#include <optional>

#include "foundation/vector.h"
#include "raytrace/traverse.h"
#include "render/lights.h"

// Drops every buffer and every light's last blocker.
void Forget_shadow_buffers();

// The light's last blocker, for the shadow rays searched toward it.
last_blocker_type* Last_blocker(const light_type* light);

// The only primitives that a ray from point toward the light can meet, none of which keeps hit records: the
// planes and its cell's list, which the ray's test may reorder. Nothing for a point or spot light, for a scene
// with an object the buffer cannot bound or a plane too deep to list, and for a point whose cell covers too
// many primitives, or one that keeps hit records or lies too deep.
std::optional<shadow_blockers_type> Shadow_blockers(const light_type* light, vector_type point);
