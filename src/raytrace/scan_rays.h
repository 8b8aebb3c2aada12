// Primary rays of a traced picture: from a pixel or a point of the window through the eye frames into the
// scene, and the shading of what they hit.
#pragma once

#include "foundation/coord_axes.h"
#include "foundation/vector.h"
#include "raytrace/ray_objects.h"

// The eye frames in world coordinates, rebuilt at the start of each scan.
extern coord_axes_type eye_coords, left_eye_coords, right_eye_coords;

// The colour seen through the centre of a pixel, or through a point in pixel coordinates (y down).
color_type Trace_pixel(pixel_type pixel);
color_type Trace_subpixel(vector2_type point);

// The colour seen along a world ray from the eye.
color_type Trace_primary_ray(ray_type ray);

// Shades the primary hit at distance t; the background when t is 1e38.
color_type Shade_primary_ray(ray_type ray, float t, const hierarchical_object_type& hit);

// The anaglyph colour of an eye-space ray: the left eye's colour times left_color plus the right's times
// right_color.
color_type Trace_stereo(ray_type ray);
