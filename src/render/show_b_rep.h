// The point-plot and wireframe pictures: walks the view tree and draws every surface as projected points or
// lines straight into the current window, one colour per object, without depth.
//
// The walk's two stacks exist only during Show_scene. Engine thread only.
#pragma once

#include "foundation/transform.h"
#include "render/visibility.h"

struct surface_type;
struct view_object_inst_type;

// Draws the view tree under root seen through world_to_eye; depth_limit -1 has no limit, and complex
// instances met at depth 0 are drawn as their bounds.
void Show_scene(view_object_inst_type* root, const trans_type* world_to_eye, int depth_limit);

// Draws one instance and its members.
void Show_sub_objects(view_object_inst_type* inst, visibility_type visibility, int depth_limit);

// Draws one surface with the current attributes.
void Show_surface(surface_type* surface, bool clip);
