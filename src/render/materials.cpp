// Reference-counted materials and their pool.
#include "render/materials.h"

namespace {

material_type* s_Pool = nullptr;  // released materials

}  // namespace

void Init_materials() {
  while (material_type* m = s_Pool) {
    s_Pool = m->next;
    delete m;
  }
}

material_type* New_material(color_type diffuse, color_type specular, float specular_exponent, color_type ambient,
                            color_type emissive, color_type reflection, color_type refraction,
                            z_texture_type* texture, bool overrides) {
  material_type* m = s_Pool;
  if (m) {
    // The pool head must move on before the assignment below, which overwrites every field of the
    // reused record, its next link included.
    s_Pool = m->next;
  } else {
    m = new material_type;
  }
  *m = material_type{diffuse,    specular, specular_exponent, ambient, emissive, reflection,
                     refraction, texture,  overrides,         1,       nullptr};
  if (texture) texture->AddRef();
  return m;
}

void Free_material(material_type*& material) {
  material_type* m = material;
  material = nullptr;
  // With two holders, the first call lowers the count from 2 to 1 and stops here; the second
  // reaches 0 and pools the record. A null pointer does nothing, so repeating the call on a
  // cleared variable is harmless.
  if (!m || --m->references > 0) return;
  if (m->texture) m->texture->Release();
  m->texture = nullptr;
  m->next = s_Pool;
  s_Pool = m;
}
