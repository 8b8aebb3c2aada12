// Lights and materials of the vertex-array renderer.
#include "display/array_lights.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>

#include "display/ogl_state.h"
#include "display/surface_drawing.h"
#include "render/z_texture.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/render_traversal.h"

namespace {

// Both the cap on the light slot and the end of the disabling loop in setLights; OpenGL guarantees
// at least this many lights.
constexpr int kArrayLights = 8;

void Light4(GLenum light, GLenum what, float a, float b, float c, float d) {
  const GLfloat v[4] = {a, b, c, d};
  glLightfv(light, what, v);
}

// For GL_POSITION, w 0 makes the vector a direction and w 1 a place; GL_SPOT_DIRECTION reads just
// the first three values.
void Light_vector(GLenum light, GLenum what, vector_type v, float w) { Light4(light, what, v.x, v.y, v.z, w); }

void Light_colour(GLenum light, GLenum what, color_type c) { Light4(light, what, c.red, c.green, c.blue, 1); }

void Attenuation(GLenum light, float constant, float linear, float quadratic) {
  glLightf(light, GL_CONSTANT_ATTENUATION, constant);
  glLightf(light, GL_LINEAR_ATTENUATION, linear);
  glLightf(light, GL_QUADRATIC_ATTENUATION, quadratic);
}

// OpenGL refuses cutoffs outside 0..90 (but 180) and keeps the old one: a wide cone is clamped.
float Spot_cutoff(float spot_angle) { return std::clamp(spot_angle / 2, 0.0f, 90.0f); }

// OpenGL refuses shininess outside 0..128 and keeps the old one; not a number counts as 0.
float Shininess(float exponent) { return exponent > 0 ? std::min(exponent, 128.0f) : 0.0f; }

// Sets every parameter for each kind of light, since the slot may still hold values of another
// kind from an earlier call. OpenGL transforms the position and spot direction by the modelview
// matrix at the time of the call, so world_to_eye must already be applied.
void Load_light(GLenum gl, const light_type* light) {
  glEnable(gl);
  bool distant = light->kind == distant_light_kind;
  bool spot = light->kind == spot_light_kind;
  if (distant)
    Light_vector(gl, GL_POSITION, light->direction, 0);
  else
    Light_vector(gl, GL_POSITION, light->location, 1);
  // Ambient light comes from the light model colour set in setLights, so a light adds none of its
  // own.
  Light4(gl, GL_AMBIENT, 0, 0, 0, 1);
  Light_colour(gl, GL_DIFFUSE, light->intensity);
  Light_colour(gl, GL_SPECULAR, light->intensity);
  if (spot)
    Light_vector(gl, GL_SPOT_DIRECTION, light->direction, 0);
  else
    Light4(gl, GL_SPOT_DIRECTION, 0, 0, -1, 0);
  // The angle is the full cone and OpenGL wants half: 60 gives 30, while 200 gives 100 and is
  // clamped to 90. The value 180 means no cone at all.
  glLightf(gl, GL_SPOT_CUTOFF, spot ? Spot_cutoff(light->spot_angle) : 180.0f);
  // Other lights fade with distance d by 1 / (0.75 + d + 2d²): at d = 1 that is 1 / 3.75, about
  // 0.27.
  if (distant)
    Attenuation(gl, 1, 0, 0);
  else
    Attenuation(gl, 0.75f, 1, 2);
}

// With all its colours zero, light 0 adds nothing even if it is still enabled, which matters
// because setLights never disables it.
void Black_light() {
  for (GLenum what : {GL_POSITION, GL_AMBIENT, GL_DIFFUSE, GL_SPECULAR}) Light4(GL_LIGHT0, what, 0, 0, 0, 0);
  Light4(GL_LIGHT0, GL_SPOT_DIRECTION, 0, 0, 0, 0);
  glLightf(GL_LIGHT0, GL_SPOT_CUTOFF, 0);
  Attenuation(GL_LIGHT0, 1, 0, 0);
}

void Material4(GLenum face, GLenum what, color_type c) {
  const GLfloat v[4] = {c.red, c.green, c.blue, 1};
  glMaterialfv(face, what, v);
}

// The attributes' colour on both faces, without texture-dependent parts.
void Colour_material(const object_attributes_type* a) {
  Material4(GL_FRONT_AND_BACK, GL_AMBIENT, a->color);
  Material4(GL_FRONT_AND_BACK, GL_DIFFUSE, a->color);
  Material4(GL_FRONT_AND_BACK, GL_SPECULAR, color_type{0, 0, 0});
  glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 0);
  Material4(GL_FRONT_AND_BACK, GL_EMISSION, color_type{0, 0, 0});
}

void Material_colours(const material_type* m, GLenum face) {
  Material4(face, GL_AMBIENT, m->ambient);
  Material4(face, GL_DIFFUSE, m->diffuse);
  // Any base to the power 0 is 1, so an exponent of 0 would spread the highlight over the whole
  // lit side; black specular prevents that.
  Material4(face, GL_SPECULAR, m->specular_exponent > 0 ? m->specular : color_type{0, 0, 0});
  glMaterialf(face, GL_SHININESS, Shininess(m->specular_exponent));
  const color_type& e = m->emissive;
  const color_type& r = m->reflection;
  const color_type& b = background_color;
  // Reflection is approximated by adding the background colour scaled by it: emissive 0.1,
  // background 0.5 and reflection 0.4 give 0.3.
  Material4(face, GL_EMISSION, color_type{e.red + b.red * r.red, e.green + b.green * r.green, e.blue + b.blue * r.blue});
}

// A separate specular colour is added after texturing, so the texture does not tint or darken
// highlights.
void Colour_control(bool separate) {
  glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, separate ? GL_SEPARATE_SPECULAR_COLOR : GL_SINGLE_COLOR);
}

void Bind_texture(GLuint name) {
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, name);
}

GLuint Texture_name(const material_type* m) { return m->texture ? GLuint(m->texture->backend_data) : 0; }

// The material for a face selector: front and back takes the material, else the back material.
material_type* Material_for(const object_attributes_type* a, unsigned long face) {
  if (face == GL_FRONT_AND_BACK) return a->material ? a->material : a->back_material;
  return face == GL_BACK ? a->back_material : a->material;
}

// Calls normal once per face selector that needs setting. The back argument matters just for two
// materials with textures outside wireframe, where each side takes its own draw.
template <class Normal>
void Two_material_rules(const object_attributes_type* a, bool back, Normal normal) {
  if (!HasTwoMaterials(*a)) {
    normal(a, GL_FRONT_AND_BACK);
    return;
  }
  // OpenGL keeps front and back material parameters apart, so one draw can show both. A bound
  // texture serves both faces, hence the culled passes below.
  if (HasTwoMaterialsNoTextures(*a) || a->render_mode == wireframe) {
    normal(a, GL_FRONT);
    normal(a, GL_BACK);
    return;
  }
  // Culling is left on at return because the caller's draw, which needs it, comes afterwards.
  glEnable(GL_CULL_FACE);
  if (!back) {
    glCullFace(GL_BACK);
    normal(a, GL_FRONT);
    return;
  }
  glCullFace(GL_FRONT);
  glFrontFace(GL_CCW);
  normal(a, GL_BACK);
}

}  // namespace

void setLights() {
  Set_gl_lighting(true, true);
  const GLfloat ambient[4] = {ambient_color.red, ambient_color.green, ambient_color.blue, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glMatrixMode(GL_MODELVIEW);
  // The matrix is pushed so that world_to_eye applies to the lights alone and the caller's
  // modelview comes back.
  glPushMatrix();
  Mult_trans_matrix(world_to_eye);
  int used = 0;
  for (const light_type* light = light_list; light; light = light->next) {
    int i = std::min(used, kArrayLights - 1);
    Load_light(GL_LIGHT0 + GLenum(i), light);
    used = std::min(used + 1, kArrayLights);
  }
  if (!light_list) Black_light();
  // Three lights leave used at 3, so 3 to 7 are disabled. With an empty list the loop starts at 1,
  // leaving light 0 to Black_light.
  for (int i = std::max(used, 1); i < kArrayLights; i++) glDisable(GL_LIGHT0 + GLenum(i));
  glPopMatrix();
}

void applyMaterial(const object_attributes_type* attributes, bool back) {
  if (shadows)
    applyMaterial_NonShaderShadow(attributes, back);
  else
    applyMaterial_NoShadow(attributes, back);
}

void applyMaterial_NoShadow(const object_attributes_type* attributes, bool back) {
  Two_material_rules(attributes, back, applyMaterial_NoShadow_Normal);
}

void applyMaterial_NonShaderShadow(const object_attributes_type* attributes, bool back) {
  Two_material_rules(attributes, back, applyMaterial_NonShaderShadow_Normal);
}

void applyMaterial_NoShadow_Normal(const object_attributes_type* attributes, unsigned long face) {
  material_type* m = Material_for(attributes, face);
  if (!m) {
    Set_gl_texturing(false);
    Colour_material(attributes);
    return;
  }
  bool textured = m->texture && enableTextures;
  // Without a texture the old binding stays, harmless because texturing is switched off next.
  if (textured) Bind_texture(Texture_name(m));
  Set_gl_texturing(textured);
  Colour_control(textured);
  Material_colours(m, GLenum(face));
}

void applyMaterial_NonShaderShadow_Normal(const object_attributes_type* attributes, unsigned long face) {
  // The object's own shadow setting replaces the global one for this call; there must be no return
  // before the restore at the end.
  bool saved = shadows;
  if (attributes->is_set[shadows_attribute]) shadows = attributes->shadows;
  material_type* m = Material_for(attributes, face);
  if (!m || !m->texture) {
    // With shadows on, a surface without a texture binds texture 0 and leaves the texturing switch
    // alone; otherwise texturing is turned off.
    if (shadows)
      Bind_texture(0);
    else
      Set_gl_texturing(false);
  } else {
    Set_gl_texturing(enableTextures);
    Bind_texture(enableTextures ? Texture_name(m) : 0);
  }
  if (m) {
    Colour_control(m->texture != nullptr);
    Material_colours(m, GLenum(face));
  } else {
    Colour_material(attributes);
  }
  shadows = saved;
}

// Reads the front material alone: if it is null, the attributes' colour is used even when a back
// material exists.
void applyMaterial_Toolbar(const object_attributes_type* attributes) {
  material_type* m = attributes->material;
  if (!m) {
    Bind_texture(0);
    Set_gl_texturing(false);
    Colour_material(attributes);
    return;
  }
  if (m->texture) Bind_texture(Texture_name(m));
  Set_gl_texturing(m->texture != nullptr);
  Colour_control(m->texture != nullptr);
  Material_colours(m, GL_FRONT_AND_BACK);
}
