// Projections: eye-space points to the pixels of a picture's window, and pixels back to eye-space rays.
//
// Eye space has x to the right, y forward and z up; pixels have h to the right and v downwards. Every mapping
// works on current_projection_ptr. Only the perspective mapping exists: New_projection always maps in
// perspective and keeps the applet's kind in requested_kind for the backend projection.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "render/screen_box.h"

// How a projection maps; the values are the applet's projection kinds.
enum projection_kind_type : int32_t {
  orthographic = 0,  // parallel rays; only the backend projection draws it
  perspective = 1,   // rays from the eye through the image plane at the eye distance
  fisheye = 2,       // angles from the view axis; never mapped
  panoramic = 3,     // angles about the up axis; never mapped
};

// A picture's projection.
struct projection_type {
  projection_kind_type kind;            // the mapping kind: always perspective
  projection_kind_type requested_kind;  // the kind the applet asked for
  float field_of_view;                  // the applet's field of view in degrees, as given
  screen_box_type screen_box;           // the pixels it maps onto
  float aspect_ratio;                   // the aspect of one pixel: horizontal pixels are divided by it
  int32_t width;                        // h max - h min
  int32_t height;                       // v max - v min
  float h_center;                       // the column of the view axis
  float v_center;                       // the row of the view axis
  float eye_distance[2];                // D, the depth of the image plane in pixels, stored twice
};

// The projection of the picture being drawn; null until a picture's viewing is set up.
extern projection_type* current_projection_ptr;

// Frees the current projection and clears the pointer.
void Init_project();

// A new projection of the screen box. The field of view spans the box's diagonal; one that is not a usable
// angle counts as 60 degrees for the eye distance. An aspect ratio of 0 ends the run ("Invalid aspect ratio.").
projection_type* New_projection(projection_kind_type kind, float field_of_view, screen_box_type screen_box,
                                float aspect_ratio);

// Frees the projection and clears the pointer; a null pointer is left alone.
void Free_projection(projection_type** projection);

// True for perspective, the only kind that is mapped; any other kind is reported as an impossible case.
bool Check_perspective(projection_kind_type kind);

// The angle in degrees that the projection's field of view counts as: 60 unless above 0 and below 180.
float Effective_field_of_view(const projection_type* projection);

// (h, v, depth) of an eye-space point; a point at depth 0 is mapped as at depth 1.
vector_type Project_point_to_point(const vector_type* p);
vector_type Perspective_point_to_point(const vector_type* p);

// The point unchanged: the pipeline's projector when the backend projects.
vector_type Null_project_point_to_point(const vector_type* p);

// The pixel of an eye-space point, truncated towards zero and held to the integer range (not-a-number: 0).
pixel_type Project_point_to_pixel(vector_type p);

// (h, v) of an eye-space point.
vector2_type Project_point_to_point2(vector_type p);

// The ray from the eye through the pixel's place on the image plane at depth D (not normalised).
ray_type Project_pixel_to_ray(pixel_type pixel);

// The same for a point measured from the centre, h to the right and v upwards.
ray_type Project_point2_to_ray(vector2_type q);

// The ray through a point of the window in pixel coordinates (h to the right, v down), where
// Project_point_to_point puts what lies along it: pixel (h, v) spans the points (h, v) to (h + 1, v + 1).
ray_type Project_window_point_to_ray(vector2_type point);

// The ray of a point measured from the centre with v upwards and a third component of -1 / depth.
ray_type Project_point_to_ray(vector_type q);

// The eye-space point of such a point: origin plus direction of its ray.
vector_type Reverse_project_point_to_point(vector_type q);

// Screen coordinates (0 to 1, y upwards) to display pixels (y downwards), and back; z is kept.
vector_type Screen_to_display(vector_type s);
vector_type Display_to_screen(vector_type d);

// Copies "orthographic", "perspective", "fisheye" or "panoramic" into buffer (at least 13 chars) and
// returns it.
char* Projection_kind_to_str(char* buffer, projection_kind_type kind);

// Prints that word.
void Write_projection_kind(projection_kind_type kind);
