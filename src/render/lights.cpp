// The frame's lights.
#include "render/lights.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors.h"
#include "render/kind_colors.h"
#include "render/surface_data.h"
#include "render/render_state.h"

// Keeps the frame's lights in a linked list and works out the direction, distance and strength of
// each as seen from a shaded point. The Make functions fill a record from New_light at the head of
// the list, and Free_lights moves the records to a free list for reuse. The getters compute on
// first use and then answer from caches that do not record their point, so Reset_light_info must
// run on a light before it is asked about another point.
light_type* light_list = nullptr;
int32_t number_of_lights = 0, number_of_distant_lights = 0, number_of_point_lights = 0, number_of_spot_lights = 0;

namespace {

constexpr float kFarAway = 1e38f;  // the distance and range of a distant light
constexpr float kPi = 3.14159265358979f;

light_type* s_FreeLights = nullptr;
bool g_dirty_lights = true;

// A black channel stays black, also when s overflowed to infinity.
float Scaled(float channel, float s) { return channel == 0.0f ? 0.0f : channel * s; }
// Without the zero test in the channel form, 0 times infinity would give NaN.
color_type Scaled(color_type c, float s) { return {Scaled(c.red, s), Scaled(c.green, s), Scaled(c.blue, s)}; }

// Makes the colour unit length and carries its length into the brightness; a black light stays dark.
void Normalize_color(color_type* color, float* brightness) {
  // Colour (0, 3, 4) with brightness 2 has length 5 and becomes (0, 0.6, 0.8) with brightness 10.
  float length = std::sqrt(color->red * color->red + color->green * color->green + color->blue * color->blue);
  if (length == 0.0f) {
    *brightness = 0.0f;
    // Black has no direction to normalise, so the colour is left as it is and the division by zero
    // is avoided.
    return;
  }
  *color = Scaled(*color, 1.0f / length);
  *brightness *= length;
}

// The sphere beyond which a point or spot light no longer matters; none for a dark light.
void Find_light_bounding_sphere(light_type* light) {
  float b = light->brightness;
  // The squared range grows in proportion to the brightness, so a light four times as bright
  // reaches twice as far. The zero test also avoids 0/0 should the minimum weight be 0.
  light->range_squared = b == 0.0f ? 0.0f : std::sqrt(b * b / min_ray_weight_squared);
  light->range = std::sqrt(light->range_squared);
}

// A new light of a kind at the head of the list, its colour normalised.
light_type* Add_light(light_kind_type kind, vector_type location, float brightness, color_type color, bool shadows) {
  light_type* light = New_light();
  Normalize_color(&color, &brightness);
  light->kind = kind;
  light->location = location;
  light->color = color;
  light->brightness = brightness;
  light->shadows = shadows;
  // Point and spot intensities are later divided by the squared distance, so the brightness is
  // squared to match: unit colour (0, 0.6, 0.8) at brightness 10 gives (0, 60, 80), and at
  // distance 10 (0, 0.6, 0.8) again.
  light->intensity = Scaled(color, kind == distant_light_kind ? brightness : brightness * brightness);
  light->next = light_list;
  light_list = light;
  // Only the total is counted here; the calling Make function adds to the count of its kind.
  number_of_lights++;
  return light;
}

void Compute_direction_and_distance(light_type* light, const vector_type* point) {
  switch (light->kind) {
    case distant_light_kind:
      light->cached_distance = kFarAway;
      light->cached_direction = light->direction;
      break;
    case point_light_kind:
    case spot_light_kind: {
      vector_type d = light->location - *point;
      float distance = Vector_length(d);
      light->cached_distance = distance;
      // At the light itself the zero vector is kept, as it cannot be normalised.
      light->cached_direction = distance == 0.0f ? d : d * (1.0f / distance);
      break;
    }
    default:
      OVError(kErrBadCase, 0, __FILE__, __LINE__, "light kind %d", static_cast<int>(light->kind));
      // The caches stay unmarked, so the next request tries again.
      return;
  }
  // Both values come from one computation, so a request for either serves the other too.
  light->direction_valid = light->distance_valid = true;
}

// A spot light's intensity: full along its axis, fading to black at the edge of its cone.
color_type Spot_intensity(light_type* light, const vector_type* point) {
  // This also caches the direction used below. That one points toward the light and the spot's own
  // away from it, hence the minus sign in the cosine.
  float d = Get_light_distance(light, point);
  if (d == 0.0f) return white_color;
  // A cosine; rounding may take it just above 1, beyond the cone of a spot too narrow to tell from 1.
  float c = std::min(-Dot_product(Get_light_direction(light, point), Normalize(light->direction)), 1.0f);
  // The angle is the full cone, so half of it is converted to radians. For 60 degrees k is cos 30,
  // about 0.866; a point with c = 0.933 is halfway between edge and axis and gets about half the
  // intensity, before the division by the squared distance.
  float k = std::cos(light->spot_angle * 0.5f * kPi / 180.0f);
  // When k rounds to 1, this return also avoids dividing by zero below, since c is at most 1.
  if (c <= k) return black_color;
  return Scaled(light->intensity, (c - k) / (1.0f - k) / (d * d));
}

color_type Compute_intensity(light_type* light, const vector_type* point) {
  switch (light->kind) {
    case distant_light_kind:
      return light->intensity;
    case point_light_kind: {
      float d = Get_light_distance(light, point);
      return d == 0.0f ? white_color : Scaled(light->intensity, 1.0f / (d * d));
    }
    case spot_light_kind:
      return Spot_intensity(light, point);
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "light kind %d", static_cast<int>(light->kind));
  return black_color;
}

}  // namespace

void Init_lighting() {
  // The listed lights must join the free list first, so that the loop below deletes them too.
  // Pointers to lights kept elsewhere are invalid afterwards.
  Free_lights();
  while (light_type* light = s_FreeLights) {
    s_FreeLights = light->next;
    delete light;
  }
  g_dirty_lights = true;
}

light_type* New_light() {
  light_type* light = s_FreeLights;
  if (light) {
    s_FreeLights = light->next;
  } else {
    light = new light_type;
  }
  *light = light_type{};
  // The record is not yet in the list or in the counts; that is the caller's part.
  g_dirty_lights = true;
  return light;
}

void Make_point_light(vector_type location, float brightness, color_type color, bool shadows) {
  light_type* light = Add_light(point_light_kind, location, brightness, color, shadows);
  // Must follow Add_light, because the range uses the brightness that already includes the
  // colour's length.
  Find_light_bounding_sphere(light);
  number_of_point_lights++;
}

void Make_distant_light(vector_type location, vector_type direction, float brightness, color_type color,
                        bool shadows) {
  light_type* light = Add_light(distant_light_kind, location, brightness, color, shadows);
  light->direction = Normalize(direction);
  // Both fields get the same value, as the square of 1e38 would overflow a float.
  light->range = light->range_squared = kFarAway;
  number_of_distant_lights++;
}

void Make_spot_light(vector_type location, vector_type direction, float brightness, float spot_angle,
                     color_type color, bool shadows) {
  light_type* light = Add_light(spot_light_kind, location, brightness, color, shadows);
  // Stored at its given length; Spot_intensity normalises it at each use.
  light->direction = direction;
  light->spot_angle = spot_angle;
  Find_light_bounding_sphere(light);
  number_of_spot_lights++;
}

void Free_lights() {
  while (light_type* light = light_list) {
    light_list = light->next;
    light->next = s_FreeLights;
    s_FreeLights = light;
  }
  number_of_lights = number_of_distant_lights = number_of_point_lights = number_of_spot_lights = 0;
  g_dirty_lights = true;
}

int Get_num_lights() {
  int n = 0;
  for (const light_type* light = light_list; light; light = light->next) n++;
  return n;
}

bool Is_lightlist_dirty() { return g_dirty_lights; }

void Unmark_lightlist_dirty() { g_dirty_lights = false; }

void Reset_light_info(light_type* light) {
  light->direction_valid = light->distance_valid = light->intensity_valid = light->shadow_intensity_valid = false;
}

bool Get_light_shadows(light_type* light) { return light && light->shadows; }

// The light must not be null here, while the distance and intensity getters accept null.
vector_type Get_light_direction(light_type* light, const vector_type* point) {
  if (!light->direction_valid) Compute_direction_and_distance(light, point);
  return light->cached_direction;
}

float Get_light_distance(light_type* light, const vector_type* point) {
  if (!light) return 0.0f;
  if (!light->distance_valid) Compute_direction_and_distance(light, point);
  return light->cached_distance;
}

color_type Get_light_intensity(light_type* light, const vector_type* point) {
  if (!light) return black_color;
  if (!light->intensity_valid) {
    light->cached_intensity = Compute_intensity(light, point);
    light->intensity_valid = true;
  }
  return light->cached_intensity;
}

bool castShadow() {
  // Point lights are passed over even when their shadows switch is on.
  for (const light_type* light = light_list; light; light = light->next)
    if (light->shadows && light->kind != point_light_kind) return true;
  return false;
}
