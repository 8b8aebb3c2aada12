// What a scene holds: the kinds, lights, materials, transformations and depths it uses. The coverage test
// counts it over many seeds; the table of accepted differences asks it whether a difference may show.
#pragma once

#include "scene.h"

namespace picture_diff {

struct census_type {
  int shapes = 0;                              // primitives
  bool shape_kind[shape_kinds] = {};           // which kinds
  bool cut_sweep = false;                      // a swept primitive cut short of a whole turn
  bool warped_face = false;                    // a mesh face whose corners do not lie in one plane
  bool light_kind[light_kinds] = {};           // which light kinds
  bool colored_light = false;                  // a light that is not white
  bool shadow_light = false;                   // a light that casts shadows
  int clips = 0;                               // clipping planes
  int depth = 0;                               // the deepest group nesting of a primitive
  bool uneven_scale = false;                   // a transformation that stretches one axis more than another
  bool shear = false;                          // a transformation whose axes are not at right angles
  bool material = false;                       // any material
  bool specular = false, transparent = false, reflective = false, emissive = false;  // material terms
};

census_type Census(const scene_type& scene);

// Whether a look is plain diffuse: no highlights, transparency or mirrors.
bool Plain_look(const appearance_type& look);

}  // namespace picture_diff
