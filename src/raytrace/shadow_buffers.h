// Shadow buffers: for a distant light, the bounds of every object of the ray tracer's copy of the scene, planes
// aside, projected along the light onto a grid across it. A shadow ray from a point whose cell no bounds cover
// can meet nothing but a plane. A light's buffer is made when its first shadow ray asks and lives until the copy
// of the scene is remade. Engine thread only.
#pragma once

#include "foundation/vector.h"
#include "render/lights.h"

// Drops every buffer.
void Forget_shadow_buffers();

// Whether a ray from point toward the light can meet no surface but a plane's; false for a point or spot light
// and for a scene with an object the buffer cannot bound.
bool Only_planes_toward(const light_type* light, vector_type point);
