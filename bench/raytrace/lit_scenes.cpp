// The lit benchmark scenes of the ray tracer.
#include "lit_scenes.h"

#include <cmath>
#include <cstdint>
#include <sstream>
#include <utility>

#include "povray_peer.h"
#include "render/attributes.h"
#include "render/camera.h"
#include "render/kind_colors.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

// Builds the benchmark scenes as plain lit_scene data from seeded numbers, then turns the same
// data into two forms. Declare_lit_scene hands it to the renderer through Declare_group and
// Shape_instance; Lit_scene_pov writes it as povray text through Write_pov_group and Pov_shape.
// Both paths read the same lit_shape fields, so a new kind or a changed meaning of a field has to
// go into both switches. Declaring also sets the renderer's global eye, ambient and background
// values.
constexpr float kPi = 3.14159265f;
constexpr float kLightDistance = 1e5f;  // where povray's parallel lights stand, beyond every scene

// A fixed sequence of numbers, the same on every machine.
class random_numbers {
 public:
  explicit random_numbers(uint32_t seed) : state_(seed) {}
  float Uniform(float low, float high) {
    // The unsigned product wraps at 2^32, which is well defined. Only the upper 24 bits are used,
    // as a float holds them exactly: a state of 0x80000000 gives 2^23 / 2^24, the middle of the
    // range.
    state_ = state_ * 1664525u + 1013904223u;
    return low + (high - low) * float(state_ >> 8) / float(1u << 24);
  }
  // Draws points in a cube and throws away those outside the unit ball; with the cube's corners
  // kept, diagonal directions would be more frequent. The lower limit keeps the division away from
  // zero.
  vector_type Direction() {
    for (;;) {
      vector_type v{Uniform(-1, 1), Uniform(-1, 1), Uniform(-1, 1)};
      const float length = Vector_length(v);
      if (length > 0.1f && length <= 1) return v * (1 / length);
    }
  }
  vector_type In_box(float half) { return {Uniform(-half, half), Uniform(-half, half), Uniform(-half, half)}; }
  color_type Color() { return {Uniform(0.3f, 1), Uniform(0.3f, 1), Uniform(0.3f, 1)}; }

 private:
  // Every draw moves this on, so adding or removing one changes the later numbers of that scene.
  uint32_t state_;
};

// Two unit vectors perpendicular to the unit vector n and to each other.
void Perpendiculars(vector_type n, vector_type* u, vector_type* v) {
  *u = Normalize(Cross_product(n, std::fabs(n.x) < 0.6f ? vector_type{1, 0, 0} : vector_type{0, 1, 0}));
  *v = Cross_product(n, *u);
}

// Turned by yaw about z, then tilted by pitch about x, scaled and moved.
trans_type Placement(vector_type origin, float yaw, float pitch, float scale) {
  const float cy = std::cos(yaw), sy = std::sin(yaw), cp = std::cos(pitch), sp = std::sin(pitch);
  // Yaw gives w, pitch then turns w, and the scale comes last. With yaw 90°, pitch 0 and scale 1
  // the x axis becomes (0, 1, 0).
  auto turned = [&](vector_type v) {
    const vector_type w{cy * v.x - sy * v.y, sy * v.x + cy * v.y, v.z};
    return vector_type{w.x, cp * w.y - sp * w.z, sp * w.y + cp * w.z} * scale;
  };
  return {origin, turned({1, 0, 0}), turned({0, 1, 0}), turned({0, 0, 1})};
}

lit_shape Sphere(vector_type centre, float radius, color_type color) {
  lit_shape s;
  s.kind = lit_sphere;
  s.a = centre;
  s.r1 = radius;
  s.color = color;
  return s;
}

lit_shape Torus(vector_type centre, vector_type normal, float radius, float tube, color_type color) {
  lit_shape s;
  s.kind = lit_torus;
  s.a = centre;
  s.b = Normalize(normal);
  s.r1 = radius;
  s.r2 = tube;
  s.color = color;
  return s;
}

// A shape of any of the six kinds, about unit size around centre.
lit_shape Mixed_shape(random_numbers* random, vector_type centre) {
  lit_shape s;
  // A draw of 4.7 gives 4, lit_torus. The remainder stays within 0 to 5, so lit_plane, which is 6,
  // is not chosen.
  s.kind = lit_shape_kind(int(random->Uniform(0, 6)) % 6);
  s.color = random->Color();
  s.a = centre;
  const vector_type axis = random->Direction();
  switch (s.kind) {
    case lit_sphere:
      s.r1 = random->Uniform(0.3f, 0.55f);
      break;
    case lit_block: {
      vector_type u, v;
      Perpendiculars(axis, &u, &v);
      s.frame = {centre, u * random->Uniform(0.2f, 0.45f), v * random->Uniform(0.2f, 0.45f),
                 axis * random->Uniform(0.2f, 0.45f)};
      break;
    }
    case lit_cylinder:
    case lit_cone: {
      const float half = random->Uniform(0.3f, 0.7f);
      s.a = centre - axis * half;
      s.b = centre + axis * half;
      s.r1 = s.kind == lit_cylinder ? random->Uniform(0.15f, 0.35f) : random->Uniform(0.3f, 0.45f);
      s.r2 = s.kind == lit_cylinder ? s.r1 : random->Uniform(0, 0.2f);
      break;
    }
    case lit_torus:
      return Torus(centre, axis, random->Uniform(0.35f, 0.55f), random->Uniform(0.08f, 0.18f), s.color);
    case lit_disk:
      s.b = axis;
      s.r1 = random->Uniform(0.3f, 0.6f);
      break;
    case lit_plane:
      break;
  }
  return s;
}

// columns × rows groups of count mixed shapes each, standing side by side facing the eye, every group turned
// its own way.
std::vector<lit_group> Mixed_groups(random_numbers* random, int columns, int rows, int count, float spacing) {
  std::vector<lit_group> groups;
  for (int row = 0; row < rows; row++)
    for (int column = 0; column < columns; column++) {
      // Centres the columns on x = 0: four columns 3 apart stand at -4.5, -1.5, 1.5 and 4.5. Rows
      // go up in z.
      const vector_type origin{(column - (columns - 1) / 2.0f) * spacing, 0, 1.6f + row * spacing};
      lit_group group;
      group.place =
          Placement(origin, random->Uniform(0, 2 * kPi), random->Uniform(-0.4f, 0.4f), random->Uniform(0.9f, 1.1f));
      for (int n = 0; n < count; n++) group.shapes.push_back(Mixed_shape(random, random->In_box(spacing * 0.38f)));
      groups.push_back(group);
    }
  return groups;
}

// With the ambient 0.2 of the scenes that use them, the intensities add up to 1, so the lighting
// model gives no point more than its shape's own colour.
std::vector<lit_light> Two_lights() { return {{{-0.5f, -0.6f, 0.62f}, 0.5f}, {{0.7f, -0.3f, 0.65f}, 0.3f}}; }

// One group in the world's own frame.
lit_group Unplaced(std::vector<lit_shape> shapes) { return {unit_trans, std::move(shapes), {}}; }

// The plane's point a keeps its default, the origin, so spheres of radius 0.5 at height 0.5 just
// touch it. Centres 1.25 apart leave gaps of 0.25.
lit_scene Spheres_on_a_plane() {
  random_numbers random(1);
  lit_shape plane;
  plane.kind = lit_plane;
  plane.b = {0, 0, 1};
  plane.color = {0.8f, 0.8f, 0.8f};
  std::vector<lit_shape> shapes = {plane};
  for (int i = 0; i < 8; i++)
    for (int j = 0; j < 8; j++)
      shapes.push_back(Sphere({(i - 3.5f) * 1.25f, (j - 3.5f) * 1.25f, 0.5f}, 0.5f, random.Color()));
  return {"64 spheres on a plane, 1 light", {0, -11, 7.5f}, {0, 0.5f, 0},
          {Unplaced(shapes)}, {{{-0.45f, -0.55f, 0.7f}, 0.8f}}, 0.2f};
}

lit_scene Mixed_shapes() {
  random_numbers random(2);
  return {"80 mixed shapes in groups, 2 lights", {0, -14, 6.5f}, {0, 0, 3.1f},
          Mixed_groups(&random, 4, 2, 10, 3.0f), Two_lights(), 0.2f};
}

lit_scene Tori() {
  random_numbers random(3);
  std::vector<lit_shape> tori;
  for (int row = 0; row < 5; row++)
    for (int column = 0; column < 8; column++) {
      const vector_type centre{(column - 3.5f) * 1.4f, random.Uniform(-0.8f, 0.8f), 1.2f + row * 1.6f};
      tori.push_back(Torus(centre, random.Direction(), random.Uniform(0.45f, 0.65f), random.Uniform(0.12f, 0.25f),
                           random.Color()));
    }
  return {"40 tori, 2 lights", {0, -13, 6.5f}, {0, 0, 4.6f}, {Unplaced(tori)}, Two_lights(), 0.2f};
}

lit_scene Clipped_flat_shapes() {
  random_numbers random(4);
  lit_scene scene{"150 mixed shapes, 4 clipped groups, unlit", {0, -11.5f, 5.5f}, {0, 0, 3.4f},
                  Mixed_groups(&random, 3, 2, 25, 3.6f), {}, 1.0f};
  // Clips the first four of the six groups, each in its own frame and near its middle. These draws
  // come after those of the shapes, so the clips do not alter the shapes.
  for (int n = 0; n < 4; n++) scene.groups[size_t(n)].clips.push_back({random.In_box(0.3f), random.Direction()});
  return scene;
}

object_inst_type* Shape_instance(const lit_shape& s) {
  switch (s.kind) {
    case lit_sphere:
      return Init_sphere(s.a, s.r1, 0, 360, -90, 90);
    case lit_block: {
      const trans_type& f = s.frame;
      // The frame holds the centre and half edges; the call gets a corner and whole edges. A half
      // edge of 0.3 becomes an edge of 0.6.
      return Init_block(f.origin - f.x_axis - f.y_axis - f.z_axis, f.x_axis * 2, f.y_axis * 2, f.z_axis * 2);
    }
    case lit_cylinder:
      return Init_cylinder(s.a, s.b, s.r1, 0, 360);
    case lit_cone:
      return Init_cone(s.a, s.b, s.r1, s.r2, 0, 360);
    case lit_torus:
      // The call gets the ring's inner and outer radii, not its middle and tube: 0.5 and 0.1
      // become 0.4 and 0.6.
      return Init_torus(s.a, s.b, s.r1 - s.r2, s.r1 + s.r2, 0, 360, 0, 360);
    case lit_disk:
      return Init_disk(s.a, s.b, s.r1, 0, 360);
    case lit_plane:
      return Init_plane(s.a, s.b);
  }
  return nullptr;
}

// The instance takes its colour from the top of the model's attribute stack.
void Declare_in_color(object_inst_type* inst, color_type color) {
  // Overwrites the top entry without restoring it, so the colour stays there afterwards. It has to
  // be set before the instance is made.
  Set_color_attributes(Top_attributes(model_attr_stack_ptr), color);
  Inst_geom_prim(inst);
}

// The eye at eye, upright, looking at target: eye_trans takes the world to the eye's frame (x to the right,
// y ahead, z up).
void Look_at(vector_type eye, vector_type target) {
  // The view must not be straight up or down: ahead would be parallel to z_vector and the cross
  // product zero.
  const vector_type ahead = Normalize(target - eye), right = Normalize(Cross_product(ahead, z_vector));
  const vector_type up = Cross_product(right, ahead);
  // These are the world's axes seen in the eye's frame, the transpose of right, ahead and up. The
  // origin below is chosen so that eye itself maps to zero.
  const vector_type x{right.x, ahead.x, up.x}, y{right.y, ahead.y, up.y}, z{right.z, ahead.z, up.z};
  eye_trans = {-(x * eye.x + y * eye.y + z * eye.z), x, y, z};
  eye_point = eye;
}

void Declare_group(const lit_group& group) {
  // Clips and shapes are declared in the group's frame; the finished object is then placed once,
  // so they move together.
  object_decl_type* decl = New_object();
  for (const lit_clip& clip : group.clips) Inst_geom_prim(Init_clipping_plane(clip.point, clip.normal));
  for (const lit_shape& shape : group.shapes) Declare_in_color(Shape_instance(shape), shape.color);
  End_object();
  Inst_geom_object(decl, group.place);
}

// povray's numbers of our vector, in its left-handed, y-up frame, without brackets.
std::string Pov_numbers(vector_type v) {
  std::ostringstream text;
  text << v.x << ", " << v.z << ", " << v.y;
  return text.str();
}

// povray's matrix of a frame: its local (x, y, z) are ours (x, z, y), as its world is.
std::string Pov_matrix(const trans_type& t) {
  // Both the order of the axes and the numbers within each are swapped, so the unit frame comes
  // out as povray's identity matrix.
  return " matrix <" + Pov_numbers(t.x_axis) + ", " + Pov_numbers(t.z_axis) + ", " + Pov_numbers(t.y_axis) + ", " +
         Pov_numbers(t.origin) + ">";
}

std::string Pov_color(color_type c) {
  std::ostringstream text;
  text << "rgb <" << c.red << ", " << c.green << ", " << c.blue << '>';
  return text.str();
}

// The shape's own description in povray, ending with its own placement where it has one.
std::string Pov_shape(const lit_shape& s) {
  std::ostringstream text;
  switch (s.kind) {
    case lit_sphere:
      text << "sphere { " << Pov_vector(s.a) << ", " << s.r1;
      break;
    case lit_block:
      text << "box { <-1, -1, -1>, <1, 1, 1>" << Pov_matrix(s.frame);
      break;
    case lit_cylinder:
      text << "cylinder { " << Pov_vector(s.a) << ", " << Pov_vector(s.b) << ", " << s.r1 << " open";
      break;
    case lit_cone:
      text << "cone { " << Pov_vector(s.a) << ", " << s.r1 << ", " << Pov_vector(s.b) << ", " << s.r2 << " open";
      break;
    case lit_torus: {
      vector_type u, v;
      Perpendiculars(s.b, &u, &v);
      // povray's torus lies around its local y axis, which is our z, so the normal goes in as the
      // frame's z axis. Any perpendicular u and v will do, as the ring is round.
      text << "torus { " << s.r1 << ", " << s.r2 << Pov_matrix({s.a, u, v, s.b});
      break;
    }
    case lit_disk:
      text << "disc { " << Pov_vector(s.a) << ", " << Pov_vector(s.b) << ", " << s.r1;
      break;
    case lit_plane:
      // povray wants the distance from the origin along the unit normal: a = (0, 0, 2) with b =
      // (0, 0, 4) gives 2.
      text << "plane { " << Pov_vector(s.b) << ", " << Dot_product(s.a, Normalize(s.b));
      break;
  }
  // The brace is left open so that Write_pov_group can add clipping and placement before closing
  // it.
  text << " pigment { " << Pov_color(s.color) << " }";
  return text.str();
}

bool Is_unit(const trans_type& t) {
  return t.origin == zero_vector && t.x_axis == x_vector && t.y_axis == y_vector && t.z_axis == z_vector;
}

void Write_pov_group(const lit_group& group, std::ostringstream* text) {
  std::string clipping;
  if (!group.clips.empty()) {
    // povray keeps the inside of a clipping plane, the side away from its normal, so the normals
    // need no reversing.
    clipping = " clipped_by {";
    for (const lit_clip& clip : group.clips)
      clipping += " plane { <" + Pov_numbers(Normalize(clip.normal)) + ">, " +
                  std::to_string(Dot_product(clip.point, Normalize(clip.normal))) + " }";
    clipping += " }";
  }
  const std::string placing = Is_unit(group.place) ? "" : Pov_matrix(group.place);
  // The order matters, as povray applies a matrix to what is written before it. The shape's own
  // matrix precedes the clipping and leaves it alone; the group's matrix follows and moves shape
  // and clipping together.
  for (const lit_shape& shape : group.shapes) *text << Pov_shape(shape) << clipping << placing << " }\n";
}

}  // namespace

std::vector<lit_scene> Lit_scenes() { return {Spheres_on_a_plane(), Mixed_shapes(), Tori(), Clipped_flat_shapes()}; }

lit_scene Empty_lit_scene() { return {"empty", {0, -10, 5}, {0, 0, 5}, {}, {}, 0}; }

void Declare_lit_scene(const lit_scene& scene) {
  Look_at(scene.eye, scene.target);
  ambient_color = {scene.ambient, scene.ambient, scene.ambient};
  background_color = kLitBackground;
  Begin_object_group(1);
  // The groups' objects are declared while the root is still open, so each New_object needs its
  // End_object in nested order.
  object_decl_type* root = New_object();
  for (const lit_group& group : scene.groups) Declare_group(group);
  for (const lit_light& light : scene.lights)
    Declare_in_color(Init_distant_light(light.towards, light.intensity, true), white_color);
  End_object();
  Inst_geom_object(root, unit_trans);
  End_object_group();
}

// Pov_camera reads the current projection, so that has to be set up before this call.
std::string Lit_scene_pov(const lit_scene& scene, const trans_type& eye_to_world, pixel_type size) {
  std::ostringstream text;
  text << "#version 3.7;\nglobal_settings { assumed_gamma 1.0 ambient_light rgb 1 }\n"
       << "#default { finish { ambient " << scene.ambient << " diffuse 1 specular 0 phong 0 } }\n"
       << "background { " << Pov_color(kLitBackground) << " }\n"
       << Pov_camera(eye_to_world, size);
  // Normalizing first puts every light equally far away: towards (0, 0, 1) is written as <0,
  // 100000, 0>. Being parallel, its rays have one direction everywhere.
  for (const lit_light& light : scene.lights)
    text << "light_source { " << Pov_vector(Normalize(light.towards) * kLightDistance) << " color rgb "
         << light.intensity << " parallel point_at <0, 0, 0> }\n";
  for (const lit_group& group : scene.groups) Write_pov_group(group, &text);
  return text.str();
}
