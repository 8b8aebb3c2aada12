// The lights of the frame being drawn, and each light as seen from the point being shaded. A light's
// direction, distance and intensity at a point are cached until Reset_light_info.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// The kinds of light: from a direction, from a point all round, from a point within a cone.
enum light_kind_type : int32_t { distant_light_kind = 0, point_light_kind = 1, spot_light_kind = 2 };

// One light of the frame.
struct light_type {
  light_kind_type kind;     // distant, point or spot
  vector_type location;    // where it stands
  vector_type direction;   // distant: unit vector toward the light; spot: where it shines, as given
  color_type color;        // the given colour divided by its length
  float brightness;        // the given brightness times the colour's length
  float spot_angle;        // spot: the full cone angle in degrees; 0 for the other kinds
  color_type intensity;    // colour × brightness² (point and spot) or × brightness (distant)
  bool shadows;            // it casts shadows
  float range;             // radius of the sphere beyond which it no longer matters
  float range_squared;     // what the light grid compares squared distances with
  float extent_box[6];     // location ± range; written by the light grid
  vector_type cached_direction;        // toward the light from the last point
  bool direction_valid;                // the cached direction is for the current point
  float cached_distance;               // to the light from the last point
  bool distance_valid;                 // the cached distance is
  color_type cached_intensity;         // at the last point
  bool intensity_valid;                // the cached intensity is
  color_type cached_shadow_intensity;  // at the last point, through shadows (kept by the shader side)
  bool shadow_intensity_valid;         // the cached shadowed intensity is
  light_type* next;                    // link in the light list or the free list
};

// The lights of the frame, newest first, and their counts by kind.
extern light_type* light_list;
extern int32_t number_of_lights, number_of_distant_lights, number_of_point_lights, number_of_spot_lights;

// Empties the light list and the free list.
void Init_lighting();

// A light record from the free list or the heap, with next null.
light_type* New_light();

// Build a light and put it at the head of the list.
void Make_point_light(vector_type location, float brightness, color_type color, bool shadows);
void Make_distant_light(vector_type location, vector_type direction, float brightness, color_type color,
                        bool shadows);
void Make_spot_light(vector_type location, vector_type direction, float brightness, float spot_angle,
                     color_type color, bool shadows);

// Moves every light to the free list.
void Free_lights();

// The length of the light list.
int Get_num_lights();

// Whether the list may have changed since the flag was last cleared; clearing it.
bool Is_lightlist_dirty();
void Unmark_lightlist_dirty();

// Invalidates the light's caches: shading moved to a new point.
void Reset_light_info(light_type* light);

// The light's shadows switch; false for null.
bool Get_light_shadows(light_type* light);

// Some distant or spot light of the list casts shadows.
bool castShadow();

// The unit direction toward the light from a point ((0, 0, 0) at the light itself).
vector_type Get_light_direction(light_type* light, const vector_type* point);

// The distance to the light from a point (1e38 for distant lights; 0 for null).
float Get_light_distance(light_type* light, const vector_type* point);

// The light's intensity at a point (black for null).
color_type Get_light_intensity(light_type* light, const vector_type* point);
