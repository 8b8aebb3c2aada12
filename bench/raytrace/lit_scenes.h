// The lit benchmark scenes of the ray tracer: shapes in placed groups, distant lights casting shadows and
// clipping planes, each declared for the ray tracer and written for povray with the same lighting (the
// Lambertian model: colour × (Σ max(0, n · L) × light + ambient), no specular term).
#pragma once

#include <string>
#include <vector>

#include "foundation/transform.h"
#include "foundation/vector.h"

enum lit_shape_kind { lit_sphere, lit_block, lit_cylinder, lit_cone, lit_torus, lit_disk, lit_plane };

// One shape in its group's frame. Sphere: centre a, radius r1. Block: the cube from -1 to 1 placed by
// frame. Cylinder and cone (open): ends a and b, radii r1 at a and r2 at b. Torus: centre a, unit normal b,
// radii r1 (to the tube's middle) and r2 (the tube's). Disk: centre a, normal b, radius r1. Plane: through
// a, normal b.
struct lit_shape {
  lit_shape_kind kind = lit_sphere;
  vector_type a{}, b{};
  float r1 = 0, r2 = 0;
  trans_type frame{};
  color_type color{};
};

// A clipping plane through point: it cuts away the side its normal points to.
struct lit_clip {
  vector_type point, normal;
};

// Shapes and clipping planes in a frame of their own, placed in the world.
struct lit_group {
  trans_type place{};
  std::vector<lit_shape> shapes;
  std::vector<lit_clip> clips;
};

// A distant light: the direction towards it and its intensity (white).
struct lit_light {
  vector_type towards;
  float intensity;
};

struct lit_scene {
  std::string name;
  vector_type eye, target;  // seen from eye looking at target, upright
  std::vector<lit_group> groups;
  std::vector<lit_light> lights;  // all of them cast shadows
  float ambient = 0;              // the ambient light, white
};

// The four benchmark scenes, each filling the sphere grid's view: 64 spheres on a plane with one light, 80 mixed
// shapes in groups with two, 40 tori with two, and 150 mixed shapes in groups, four of them clipped, unlit
// (their flat colours under an ambient light of 1).
std::vector<lit_scene> Lit_scenes();

// Nothing at all: the cost of a picture's pixels apart from its scene.
lit_scene Empty_lit_scene();

// The colour behind every scene.
inline constexpr color_type kLitBackground{0.2f, 0.4f, 0.6f};

// Declares the scene as a frame's object group (its lights white) and sets the eye and the ambient and
// background colours.
void Declare_lit_scene(const lit_scene& scene);

// The same scene for povray, seen through eye_to_world at size.
std::string Lit_scene_pov(const lit_scene& scene, const trans_type& eye_to_world, pixel_type size);
