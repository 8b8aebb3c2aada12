// The colour functions: the applet's shader, the material model and the Lambertian model.
#include "raytrace/surface_colors.h"

#include "raytrace/illumination.h"
#include "raytrace/shader_state.h"
#include "render/applet_calls.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/kind_colors.h"
#include "render/render_state.h"

namespace {

bool Is_black(color_type c) { return c == black_color; }

// With a null path, the source object of an earlier call stays current.
void Keep_source(const hierarchical_object_type* path) {
  if (path) Copy_hierarchical_obj(&current_source_obj, *path);
}

// Fog by the distance from the eye to the sample's world point.
color_type Eye_fogged(color_type color) {
  // A zero factor turns fog off, so the distance is not computed at all.
  if (fog_factor == 0.0f) return color;
  // The distance runs straight from the eye, even when the point was reached by a reflected or
  // refracted ray; Eval_shader_color fogs by Get_distance() instead.
  return Fog(color, background_color, Vector_length(Get_location(world_coords) - eye_point), fog_factor);
}

// The traced material model for a shader ray.
color_type Material_terms(const material_type* m, const object_attributes_type* attributes,
                          const hierarchical_object_type* path) {
  Keep_source(path);  // every ray from here, shadow rays too, leaves this surface
  color_type color = black_color;
  // A black factor would multiply the light away anyway, so the test saves the shadow rays without
  // changing the sum.
  if (!Is_black(m->diffuse)) color = color + Diffuse_illumination(attributes) * m->diffuse;
  // The exponent, not the colour, switches this term: with exponent 0 a bright specular colour
  // adds nothing.
  if (m->specular_exponent != 0.0f)
    color = color + Specular_illumination(attributes, m->specular_exponent) * m->specular;
  // The factor goes into the call instead of multiplying its result here, so the returned colour
  // is added as it is; refraction works the same way.
  if (!Is_black(m->reflection)) color = color + Reflected_ray_color(m->reflection);
  if (!Is_black(m->refraction)) color = color + Refracted_ray_color(1.0f, m->refraction);
  if (!Is_black(m->ambient)) color = color + m->ambient * ambient_color;
  if (!Is_black(m->emissive)) color = color + m->emissive;
  return color;
}

}  // namespace

color_type Eval_surface_color(const vector_type* location, const vector_type* normal, const vector_type* direction,
                              const object_attributes_type* attributes, const hierarchical_object_type* path) {
  Keep_source(path);
  if (attributes && attributes->shader) return Eval_shader_color(location, normal, direction, attributes, path);
  if (attributes && attributes->material)
    return Eval_material_color(location, normal, direction, attributes, path);
  return Eval_lambertian_color(location, normal, direction, attributes, path);
}

color_type Eval_shader_color(const vector_type*, const vector_type*, const vector_type*,
                             const object_attributes_type* attributes, const hierarchical_object_type* path) {
  // Only a shader at level 0 resets the ray state; at deeper levels ray_inside must survive, as
  // the ray may be within an object.
  if (refraction_level == 0) {
    ray_inside = false;
    if (ray_kind == shader_ray) {  // a shadow ray keeps its hit distance and the light's
      shader_t = 0.0f;
      shader_tmax = 1e38f;
    }
  }
  // Must precede run_shader, since rays the shader casts leave from this surface.
  Keep_source(path);
  color_type color = applet_calls.run_shader(attributes->shader);
  if (fog_factor != 0.0f) color = Fog(color, background_color, Get_distance(), fog_factor);
  return color;
}

color_type Eval_material_color(const vector_type*, const vector_type*, const vector_type*,
                               const object_attributes_type* attributes, const hierarchical_object_type* path) {
  if (Is_shadow_ray()) return black_color;  // the surface blocks the light
  // Fog goes over the finished sum, so emissive and reflected light fade with distance too.
  return Eye_fogged(Material_terms(attributes->material, attributes, path));
}

color_type Fast_eval_material_color(const vector_type* location, const vector_type* normal,
                                    const vector_type* direction, const object_attributes_type* attributes,
                                    const hierarchical_object_type*) {
  // The material must not be null; unlike Eval_surface_color, nothing here falls back to another
  // model.
  const material_type* m = attributes->material;
  // No term is skipped for a black factor, and refraction and emission are left out, so a purely
  // emissive material comes out black.
  return Fast_diffuse_illumination(location, normal) * m->diffuse +
         Fast_specular_illumination(location, normal, direction, m->specular_exponent) * m->specular +
         background_color * m->reflection + ambient_color * m->ambient;
}

color_type Eval_lambertian_color(const vector_type*, const vector_type*, const vector_type*,
                                 const object_attributes_type* attributes, const hierarchical_object_type* path) {
  if (Is_shadow_ray()) return black_color;  // the surface blocks the light
  Keep_source(path);
  // Ambient joins the light before the surface colour scales it, with no clamping here: diffuse
  // 0.9 and ambient 0.3 make 1.2, and a colour channel of 0.5 gives 0.6 before fog.
  color_type light = Diffuse_illumination(attributes) + ambient_color;
  return Eye_fogged(attributes->color * light);
}

color_type Fast_eval_lambertian_color(const vector_type* location, const vector_type* normal, const vector_type*,
                                      const object_attributes_type* attributes, const hierarchical_object_type*) {
  return attributes->color * (Fast_diffuse_illumination(location, normal) + ambient_color);
}
