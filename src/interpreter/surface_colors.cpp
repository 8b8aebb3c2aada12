// Least colour functions: the attributes' colour.
#include "interpreter/surface_colors.h"

#include "render/attributes.h"

namespace {

// Null attributes give white, {1, 1, 1}, so the functions below can be called without attributes.
// Otherwise the stored colour is returned as it is, neither scaled nor clamped.
color_type Attributes_color(const object_attributes_type* attributes) {
  return attributes ? attributes->color : color_type{1.0f, 1.0f, 1.0f};
}

}  // namespace

// The three vectors and the object are left unnamed because the result depends on the attributes
// alone: a colour of {0.2, 0.4, 0.6} comes back the same for whatever vectors are passed.
color_type Eval_surface_color(const vector_type*, const vector_type*, const vector_type*,
                              const object_attributes_type* attributes, const hierarchical_object_type*) {
  return Attributes_color(attributes);
}

// No shader statement runs here, so the call leaves the interpreter's state alone.
color_type Eval_shader_color(const vector_type*, const vector_type*, const vector_type*,
                             const object_attributes_type* attributes, const hierarchical_object_type*) {
  return Attributes_color(attributes);
}

color_type Eval_material_color(const vector_type*, const vector_type*, const vector_type*,
                               const object_attributes_type* attributes, const hierarchical_object_type*) {
  return Attributes_color(attributes);
}

// Equal attributes give the same colour here as in Eval_material_color.
color_type Fast_eval_material_color(const vector_type*, const vector_type*, const vector_type*,
                                    const object_attributes_type* attributes, const hierarchical_object_type*) {
  return Attributes_color(attributes);
}

// No lighting term enters the result.
color_type Eval_lambertian_color(const vector_type*, const vector_type*, const vector_type*,
                                 const object_attributes_type* attributes, const hierarchical_object_type*) {
  return Attributes_color(attributes);
}

color_type Fast_eval_lambertian_color(const vector_type*, const vector_type*, const vector_type*,
                                      const object_attributes_type* attributes, const hierarchical_object_type*) {
  return Attributes_color(attributes);
}
