// The OpenGL backend's materials and the window's material set.
#include "display/ogl_materials.h"

#include <GL/gl.h>

#include <algorithm>

#include "render/backend_window.h"
#include "display/ogl_lights.h"
#include "display/ogl_state.h"
#include "render/video_settings.h"
#include "render/z_texture.h"
#include "modeller/b_rep.h"
#include "render/materials.h"

namespace {

// OpenGL accepts a GL_SHININESS of 0 to 128 and rejects larger values with an error.
constexpr float kMaxShininess = 128;

void Copy_color(float* to, const color_type& from) {
  to[0] = from.red;
  to[1] = from.green;
  to[2] = from.blue;
}

// Exact equality: an unordered value equals nothing.
bool Same_color(const color_type& a, const color_type& b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Sends one of the material's colours with alpha 1.
void Send_color(GLenum which, const float* color) {
  const GLfloat rgba[4] = {color[0], color[1], color[2], 1};
  glMaterialfv(GL_FRONT_AND_BACK, which, rgba);
}

// The texture must already have its texture object in backend_data. A transparent texture blends
// and leaves the depth buffer alone, so that surfaces drawn later behind it are not hidden by it.
void Use_texture(const z_texture_type* texture) {
  Set_gl_texturing(true);
  glBindTexture(GL_TEXTURE_2D, texture->backend_data);
  Set_gl_blending(texture->transparent);
  Set_gl_depth_write(!texture->transparent);
}

OVLightSet* Window_lights() { return current_window_ptr ? current_window_ptr->light_set : nullptr; }

}  // namespace

// Hold comes last because it takes references on whatever the two pointers then hold. Without a
// material both stay null and the colours zero.
OVMaterial::OVMaterial(material_type* m, bool is_lit) : material(m), lit(is_lit) {
  if (m) {
    texture = m->texture;
    Copy_color(ambient, m->ambient);
    Copy_color(diffuse, m->diffuse);
    Copy_color(specular, m->specular);
    shininess = m->specular_exponent;
  }
  Hold();
}

// The member initialisers have already made both pointers null, so the Drop inside the assignment
// releases nothing.
OVMaterial::OVMaterial(const OVMaterial& other) { *this = other; }

OVMaterial& OVMaterial::operator=(const OVMaterial& other) {
  if (this == &other) return *this;
  // Dropping first cannot free what is about to be taken, even when both sides share a material,
  // because other holds references of its own.
  Drop();
  indices = other.indices;
  material = other.material;
  texture = other.texture;
  std::copy_n(other.ambient, 3, ambient);
  std::copy_n(other.diffuse, 3, diffuse);
  std::copy_n(other.specular, 3, specular);
  shininess = other.shininess;
  lit = other.lit;
  Hold();
  return *this;
}

OVMaterial::~OVMaterial() { Drop(); }

void OVMaterial::Hold() {
  if (material) material->references++;
  if (texture) texture->AddRef();
}

// Nulling the pointers makes a second Drop harmless and keeps Hold and Drop in pairs.
void OVMaterial::Drop() {
  if (texture) texture->Release();
  if (material) Free_material(material);
  texture = nullptr;
  material = nullptr;
}

// A null m matches any entry made without a material, whatever its lit flag. Unlit entries need
// only the same texture, so materials that differ in colour alone share one batch. Lit ones also
// compare colours and exponent, read from the held source material as it is now, not from the
// copies made at construction.
bool OVMaterial::Is(const material_type* m, bool is_lit) const {
  if (!m) return material == nullptr;
  if (!material || m->texture != texture || is_lit != lit) return false;
  if (!lit) return true;
  const material_type& own = *material;
  return Same_color(own.diffuse, m->diffuse) && Same_color(own.specular, m->specular) &&
         Same_color(own.ambient, m->ambient) && own.specular_exponent == m->specular_exponent;
}

bool OVMaterial::IsTransparent() const { return texture && texture->transparent; }

OGLMaterial::OGLMaterial(material_type* m, bool is_lit) : OVMaterial(m, is_lit), shading(smooth_shading) {
  // An exponent of 10 becomes 40, while 40 would become 160 and is held at 128.
  shininess = std::min(shininess * 4, kMaxShininess);
}

// Sets the whole state once, then does nothing until DeActivate clears the flag. Deactivate the
// previous material before activating another, since its flag would otherwise make its own next
// Activate skip the work.
void OGLMaterial::Activate() {
  if (activated) return;
  if (texture) {
    Use_texture(texture);
  } else {
    Set_gl_texturing(false);
    // A transparent texture used earlier may have left depth writes off and blending on.
    Set_gl_depth_write(true);
    Set_gl_blending(false);
  }
  OVLightSet* lights = Window_lights();
  if (lit) {
    Send_color(GL_AMBIENT, ambient);
    Send_color(GL_DIFFUSE, diffuse);
    Send_color(GL_SPECULAR, specular);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    Set_gl_lighting(true);
    // Sends each light's position through the modelview matrix current at this moment.
    if (lights) lights->EnableAllLights();
    glShadeModel(shading == smooth_shading ? GL_SMOOTH : GL_FLAT);
  } else {
    // Also gives the light numbers back to OGLLightingState.
    if (lights) lights->DisableAllLights();
    Set_gl_lighting(false);
  }
  activated = true;
}

// Undoes the lighting only. Texture, blending and depth writes stay as they are, since the next
// Activate sets them whichever way it needs.
void OGLMaterial::DeActivate() {
  activated = false;
  if (lit && lighting_enabled) Set_gl_lighting(false);
}

OVMaterialSet::~OVMaterialSet() {
  for (OVMaterial* material : materials) delete material;
}

// Takes the first match in the order added. It only chooses; activating the material is left to
// the caller.
bool OVMaterialSet::SetCurrent(const material_type* material, bool lit) {
  for (OVMaterial* candidate : materials) {
    if (!candidate->Is(material, lit)) continue;
    current = candidate;
    return true;
  }
  return false;
}
