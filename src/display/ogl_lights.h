// The OpenGL backend's lights: lights made from the scene's lights, switched on while a lit material is
// active, the window's light set, the light numbers in use, and backend slots 30 to 33.
//
// The light numbers are shared with the vertex-array renderer's lights, which is safe only while a window's
// material set never holds a lit material (nothing adds one). Engine thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/vector.h"

struct light_type;
enum surface_shading_type : int32_t;

// A light as the backend draws it.
class OVLight {
 public:
  // What kind of light.
  enum Type : int32_t {
    kSpot = 0,         // position, direction, cutoff and exponent
    kPoint = 1,        // position
    kDirectional = 2,  // direction only
  };
  virtual ~OVLight() = default;
  virtual void Enable() = 0;
  virtual void Disable() = 0;
  virtual void Draw() = 0;

  // Takes the scene light's kind, place, direction and scaled colour.
  void Set(light_type* light);

  Type type = kPoint;                 // the kind
  vector_type position = {0, 0, 0};   // where it stands
  vector_type direction = {0, 0, 0};  // where it shines; toward the light for a directional one
  color_type diffuse = {0, 0, 0};     // the scene light's colour times its intensity factor
  color_type specular = {0, 0, 0};    // the same
  float spot_cutoff = 0;              // half the cone in degrees, within 0..90
  float spot_exponent = 1;            // 1
  float constant_attenuation = 1;     // 1, 0, 0: no falloff
  float linear_attenuation = 0;
  float quadratic_attenuation = 0;
};

// A light sent to OpenGL under a light number while enabled.
class OGLLight : public OVLight {
 public:
  explicit OGLLight(light_type* light) { Set(light); }
  ~OGLLight() override { Disable(); }
  void Enable() override;
  void Disable() override;
  // Draws the light's direction as a line from the origin, or its position as a point.
  void Draw() override;

  bool enabled = false;  // sent to OpenGL
  int32_t number = -1;   // its light number while enabled
};

// The lights of a window, up to a capacity. It deletes the lights it forgets: nothing else holds them.
class OVLightSet {
 public:
  explicit OVLightSet(int32_t capacity) : capacity_(capacity) {}
  ~OVLightSet();
  OVLightSet(const OVLightSet&) = delete;
  OVLightSet& operator=(const OVLightSet&) = delete;

  // Adds a light; false when the set is full (the caller keeps it then).
  bool AddLight(OVLight* light);
  // Removes a light (the last takes its place); false when absent.
  bool RemoveLight(OVLight* light);
  void EnableAllLights();
  void DisableAllLights();
  // Disables and deletes every light.
  void Clear();
  void Draw();
  int32_t Count() const { return int32_t(lights_.size()); }

 private:
  int32_t capacity_;              // most lights held
  std::vector<OVLight*> lights_;  // in order added
};

// Which OpenGL light numbers are in use, process-wide.
class OGLLightingState {
 public:
  static OGLLightingState& instance();
  // The lowest free number, marked in use; -1 when none is free.
  int32_t GetLight();
  // Frees a number.
  void RelinquishLight(int32_t number);
  // Every number free.
  void Reset();

 private:
  static constexpr int32_t kMaxLights = 32;  // more than any GL_MAX_LIGHTS seen
  bool in_use_[kMaxLights] = {};             // per light number
};

// Slots 30 to 33 on the current window.
void Set_ogl_light_model(surface_shading_type shading);
void Set_ogl_ambient_light(const color_type* color);
void Add_ogl_light(light_type* light);
void Clear_ogl_lights();
