// The OpenGL backend's lights and backend slots 30 to 33.
#include "display/ogl_lights.h"

#include <GL/gl.h>

#include <algorithm>

#include "render/backend_window.h"
#include "display/ogl_materials.h"
#include "display/ogl_state.h"
#include "render/video_settings.h"
#include "render/lights.h"

namespace {

// OpenGL accepts spot cutoffs of 0 to 90 degrees, or exactly 180 for a light that shines all
// round; spots are kept to the first range.
constexpr float kMaxSpotCutoff = 90;
// Length of the line Draw shows for a directional light: a unit direction (0, 0, 1) is drawn from
// the origin to (0, 0, 10).
constexpr float kDirectionLength = 10;

// For GL_POSITION, w chooses the kind of light: 0 makes v a direction toward a light at infinity,
// 1 makes it a place. GL_SPOT_DIRECTION reads only the first three values, so w does not matter
// there.
void Send_light_vector(GLenum light, GLenum which, const vector_type& v, float w) {
  const GLfloat value[4] = {v.x, v.y, v.z, w};
  glLightfv(light, which, value);
}

void Send_light_color(GLenum light, GLenum which, const color_type& c) {
  const GLfloat value[4] = {c.red, c.green, c.blue, 1};
  glLightfv(light, which, value);
}

}  // namespace

// Fills only the fields the kind uses; the others keep what they held before. A spot_angle of 60
// gives a cutoff of 30, while 200 gives 100, which is clamped to 90. Nothing is sent to OpenGL
// here, so an enabled light shows new values only after Disable and Enable.
void OVLight::Set(light_type* light) {
  diffuse = specular = light->intensity;
  const vector_type zero = {0, 0, 0};
  switch (light->kind) {
    case distant_light_kind:
      type = kDirectional;
      direction = Get_light_direction(light, &zero);
      break;
    case point_light_kind:
      type = kPoint;
      position = light->location;
      break;
    case spot_light_kind:
      type = kSpot;
      position = light->location;
      direction = Get_light_direction(light, &zero);
      // OpenGL's cutoff is half the cone; a cone wider than a hemisphere is a hemisphere.
      spot_cutoff = std::clamp(light->spot_angle / 2, 0.0f, kMaxSpotCutoff);
      break;
  }
  spot_exponent = 1;
  constant_attenuation = 1;
  linear_attenuation = quadratic_attenuation = 0;
}

// OpenGL transforms the position and the spot direction by the modelview matrix current at this
// call, so the matrix must be in place before the lights are enabled.
void OGLLight::Enable() {
  if (enabled) return;
  number = OGLLightingState::instance().GetLight();
  // With no free number the light stays disabled and goes unseen; a later Enable tries again.
  if (number < 0) return;
  GLenum light = GLenum(GL_LIGHT0 + number);
  glEnable(light);
  if (type == kDirectional)
    Send_light_vector(light, GL_POSITION, direction, 0);
  else
    Send_light_vector(light, GL_POSITION, position, 1);
  Send_light_color(light, GL_DIFFUSE, diffuse);
  Send_light_color(light, GL_SPECULAR, specular);
  // Ambient light comes from the light model alone, so it does not grow with the number of lights.
  const GLfloat no_ambient[4] = {0, 0, 0, 0};
  glLightfv(light, GL_AMBIENT, no_ambient);
  glLightf(light, GL_CONSTANT_ATTENUATION, constant_attenuation);
  glLightf(light, GL_LINEAR_ATTENUATION, linear_attenuation);
  glLightf(light, GL_QUADRATIC_ATTENUATION, quadratic_attenuation);
  // Other kinds send no spot values. GL_SPOT_CUTOFF belongs to the light number and outlasts
  // glDisable.
  if (type == kSpot) {
    Send_light_vector(light, GL_SPOT_DIRECTION, direction, 0);
    glLightf(light, GL_SPOT_EXPONENT, spot_exponent);
    glLightf(light, GL_SPOT_CUTOFF, spot_cutoff);
  }
  enabled = true;
}

// The number goes back to the shared pool, so the next Enable may get another one and has to send
// every value again. The destructor calls this too, so deleting an enabled light needs its context
// current.
void OGLLight::Disable() {
  if (!enabled) return;
  glDisable(GLenum(GL_LIGHT0 + number));
  OGLLightingState::instance().RelinquishLight(number);
  number = -1;
  enabled = false;
}

// Uses the immediate calls and the current matrices. Both branches leave a glBegin open for the
// shared glEnd.
void OGLLight::Draw() {
  OGL3D(false);
  glColor3f(diffuse.red, diffuse.green, diffuse.blue);
  if (type == kDirectional) {
    glBegin(GL_LINES);
    glVertex3f(0, 0, 0);
    glVertex3f(direction.x * kDirectionLength, direction.y * kDirectionLength, direction.z * kDirectionLength);
  } else {
    glBegin(GL_POINTS);
    glVertex3f(position.x, position.y, position.z);
  }
  glEnd();
}

OVLightSet::~OVLightSet() { Clear(); }

// On success the set owns the light and will delete it.
bool OVLightSet::AddLight(OVLight* light) {
  if (Count() >= capacity_) return false;
  lights_.push_back(light);
  return true;
}

// The light is neither disabled nor deleted, so ownership returns to the caller. Moving the last
// light into the gap avoids shifting the rest but changes their order: removing A from A, B, C
// leaves C, B.
bool OVLightSet::RemoveLight(OVLight* light) {
  auto found = std::find(lights_.begin(), lights_.end(), light);
  if (found == lights_.end()) return false;
  *found = lights_.back();
  lights_.pop_back();
  return true;
}

void OVLightSet::EnableAllLights() {
  for (OVLight* light : lights_) light->Enable();
}

void OVLightSet::DisableAllLights() {
  for (OVLight* light : lights_) light->Disable();
}

// Deleting an OGLLight disables it first, which also frees its light number.
void OVLightSet::Clear() {
  for (OVLight* light : lights_) delete light;
  lights_.clear();
}

void OVLightSet::Draw() {
  for (OVLight* light : lights_) light->Draw();
}

OGLLightingState& OGLLightingState::instance() {
  static OGLLightingState state;
  return state;
}

// If 0 and 2 are in use, this marks and returns 1.
int32_t OGLLightingState::GetLight() {
  for (int32_t n = 0; n < kMaxLights; n++) {
    if (in_use_[n]) continue;
    in_use_[n] = true;
    return n;
  }
  return -1;
}

// A number out of range, such as the -1 of a light that was never enabled, is ignored.
void OGLLightingState::RelinquishLight(int32_t number) {
  if (number >= 0 && number < kMaxLights) in_use_[number] = false;
}

// Clears the marks only: no light is disabled, and an enabled light still holds its number.
void OGLLightingState::Reset() { std::fill(std::begin(in_use_), std::end(in_use_), false); }

// Stores the shading for the next Activate that does its work; a material already activated keeps
// its present shade model until it is deactivated.
void Set_ogl_light_model(surface_shading_type shading) {
  if (!current_window_ptr) return;
  auto* material = static_cast<OGLMaterial*>(current_window_ptr->material_set->current);
  if (material) material->shading = shading;
}

// Belongs to the context rather than to a window, so unlike its neighbours it does not look at the
// current window.
void Set_ogl_ambient_light(const color_type* color) {
  const GLfloat ambient[4] = {color->red, color->green, color->blue, 1};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
}

void Add_ogl_light(light_type* light) {
  if (!current_window_ptr) return;
  auto* made = new OGLLight(light);
  // A full set refuses the light and leaves it with the caller, so it is deleted here.
  if (!current_window_ptr->light_set->AddLight(made)) delete made;
}

void Clear_ogl_lights() {
  if (current_window_ptr) current_window_ptr->light_set->Clear();
}
