// Materials: the reference-counted surface descriptions that attribute records point to. A released
// material goes to a pool and is never returned to the heap.
#pragma once

#include <cstdint>

#include "render/z_texture.h"
#include "foundation/vector.h"

// A surface description.
struct material_type {
  color_type diffuse;         // multiplies the diffuse illumination
  color_type specular;        // multiplies the specular illumination
  float specular_exponent;    // 0: no specular highlight
  color_type ambient;         // multiplies the ambient light
  color_type emissive;        // added as emitted light
  color_type reflection;      // weight of the reflected ray's colour
  color_type refraction;      // weight of the refracted ray's colour
  z_texture_type* texture;    // held with one reference; or null
  bool overrides;             // inherited from a parent, it replaces a child's own material
  int32_t references;         // the holders; 1 when created
  material_type* next;        // link in the pool
};

// Empties the pool (returning its records to the heap: no holder is left at the start of a run).
void Init_materials();

// A material with one reference; a texture given gains a reference.
material_type* New_material(color_type diffuse, color_type specular, float specular_exponent, color_type ambient,
                            color_type emissive, color_type reflection, color_type refraction,
                            z_texture_type* texture, bool overrides);

// Drops the caller's reference and clears its pointer; the last one pools the material and releases its
// texture.
void Free_material(material_type*& material);
