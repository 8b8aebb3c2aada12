// Reflected, refracted and shadow rays in traced scenes: each ray is traced from a chosen point in the world and
// its colour compared with what the scene's geometry and materials give, worked out here in double precision.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "ray_picture.h"
#include "raytrace/light_grid.h"
#include "raytrace/scan_rays.h"
#include "raytrace/shader_state.h"
#include "render/lights.h"
#include "render/materials.h"
#include "render/primitives.h"
#include "render/shading_coords.h"
#include "raytrace/surface_colors.h"
#include "raytrace/traverse.h"

namespace {

constexpr color_type kBackground{0.25f, 0.5f, 1.0f};
constexpr color_type kBlack{0, 0, 0};

struct dvec {
  double x, y, z;
  dvec operator+(dvec o) const { return {x + o.x, y + o.y, z + o.z}; }
  dvec operator-(dvec o) const { return {x - o.x, y - o.y, z - o.z}; }
  dvec operator*(double k) const { return {x * k, y * k, z * k}; }
  double dot(dvec o) const { return x * o.x + y * o.y + z * o.z; }
  dvec unit() const { return *this * (1 / std::sqrt(dot(*this))); }
};

struct dcolor {
  double r, g, b;
  dcolor operator+(dcolor o) const { return {r + o.r, g + o.g, b + o.b}; }
  dcolor operator*(dcolor o) const { return {r * o.r, g * o.g, b * o.b}; }
};

dcolor D(color_type c) { return {c.red, c.green, c.blue}; }
vector_type F(dvec v) { return {float(v.x), float(v.y), float(v.z)}; }

// The nearest t > 0 where the ray meets the sphere, and how close it comes to its rim: |distance² - r²| of
// the ray's nearest approach, so that rays grazing the outline can be left out.
struct sphere_hit {
  std::optional<double> t;
  double margin;
};
sphere_hit Meet_sphere(dvec origin, dvec direction, dvec centre, double radius) {
  const dvec o = origin - centre;
  const double b = o.dot(direction), c = o.dot(o) - radius * radius;
  const double disc = b * b - c;
  const double closest = o.dot(o) - b * b;
  sphere_hit hit{std::nullopt, std::fabs(closest - radius * radius)};
  if (disc < 0) return hit;
  const double s = std::sqrt(disc);
  if (-b - s > 1e-9) hit.t = -b - s;
  else if (-b + s > 1e-9) hit.t = -b + s;
  return hit;
}

void Expect_color(color_type got, dcolor want, const char* what, double tolerance = 2e-5) {
  EXPECT_FALSE(std::isnan(got.red) || std::isnan(got.green) || std::isnan(got.blue)) << what;
  EXPECT_NEAR(got.red, want.r, tolerance) << what;
  EXPECT_NEAR(got.green, want.g, tolerance) << what;
  EXPECT_NEAR(got.blue, want.b, tolerance) << what;
}

class SecondaryRays : public RayPicture {
 protected:
  void SetUp() override {
    RayPicture::SetUp();
    Look_at_origin_shaded();
    background_color = kBackground;
    ambient_color = kBlack;
    reflections = refractions = shadows = true;
    max_reflections = max_refractions = 5;
    min_ray_weight_squared = 0;
    was_rendering_ = rendering;
    rendering = true;
    Init_shading();
  }
  void TearDown() override {
    rendering = was_rendering_;
    Init_shading();
    Free_lights();
    for (material_type*& m : materials_) Free_material(m);
    RayPicture::TearDown();
  }

  // A material of the given terms, freed at the end of the test.
  material_type* Material(color_type diffuse, color_type emissive, color_type reflection, color_type refraction) {
    materials_.push_back(New_material(diffuse, kBlack, 0, kBlack, emissive, reflection, refraction, nullptr, false));
    return materials_.back();
  }

  // Opens the frame's root; Add places a primitive with a material in it; Close ends the frame and builds the
  // ray structures.
  void Open() { scene_ = Open_frame(); }
  static void Add(object_inst_type* prim, material_type* m) {
    Push_attributes_stack(model_attr_stack_ptr);
    Set_material_attributes(Top_attributes(model_attr_stack_ptr), m);
    Inst_geom_prim(prim);
    Pop_attributes_stack(model_attr_stack_ptr);
  }
  void Close() {
    Close_frame(scene_);
    Trace_frame();
  }

  // The colour traced from an eye at origin along direction, shaded as a primary ray.
  static color_type Trace(dvec origin, dvec direction) {
    eye_point = F(origin);
    const ray_type ray{F(origin), F(direction.unit())};
    const int saved = Shader_states_saved();
    const color_type c = Trace_primary_ray(ray);
    EXPECT_EQ(Shader_states_saved(), saved) << "the shader stack is balanced";
    EXPECT_EQ(reflection_level, 0);
    EXPECT_EQ(refraction_level, 0);
    return c;
  }

  std::vector<material_type*> materials_;
  object_decl_type* scene_ = nullptr;
  bool was_rendering_ = false;
};

// A mirror (reflection 0.5) in the plane z = 0 under an orange sphere that emits its colour, off the middle at
// (0.7, 0.4, 1.5), radius 1, seen from above and in front. Every ray aimed at a grid of floor points meets the
// sphere (orange), or the mirror, which shows half of what the ray mirrored in z meets: the sphere, or the
// background. A flipped or shifted reflection shows the sphere where the background belongs, or the reverse; a
// mirrored ray that met its own mirror again would show black. The mirror is a plane, a square, a disk, and
// the top of a thin block, each reaching beyond the floor points.
TEST_F(SecondaryRays, AMirrorUnderASphereShowsItsReflectionWhereTheMirroredRayMeetsIt) {
  const color_type orange{1, 0.5f, 0.125f}, half{0.5f, 0.5f, 0.5f};
  const dvec centre{0.7, 0.4, 1.5};
  struct {
    const char* name;
    object_inst_type* (*make)();
  } const mirrors[] = {
      {"plane", [] { return Init_plane({0, 0, 0}, {0, 0, 1}); }},
      {"square", [] { return Init_parallelogram({-6, -6, 0}, {12, 0, 0}, {0, 12, 0}); }},
      {"disk", [] { return Init_disk({0, 0, 0}, {0, 0, 1}, 8, 0, 360); }},
      {"block", [] { return Init_block({-6, -6, -0.25f}, {12, 0, 0}, {0, 12, 0}, {0, 0, 0.25f}); }},
  };
  for (const auto& m : mirrors) {
    SCOPED_TRACE(m.name);
    Open();
    Add(m.make(), Material(kBlack, kBlack, half, kBlack));
    Add(Init_sphere(F(centre), 1, 0, 360, -90, 90), Material(kBlack, orange, kBlack, kBlack));
    Close();
    const dvec eye{-0.5, -6, 5};
    int reflected = 0, direct = 0, background = 0;
    for (double x = -3; x <= 3.01; x += 0.25)
      for (double y = -3; y <= 3.01; y += 0.25) {
        const dvec d = (dvec{x, y, 0} - eye).unit();
        const sphere_hit first = Meet_sphere(eye, d, centre, 1);
        dcolor want;
        double margin = first.margin;
        if (first.t) {
          want = D(orange);
          ++direct;
        } else {
          const dvec floor = eye + d * (-eye.z / d.z);
          const sphere_hit mirrored = Meet_sphere(floor, {d.x, d.y, -d.z}, centre, 1);
          margin = std::min(margin, mirrored.margin);
          want = D(half) * (mirrored.t ? D(orange) : D(kBackground));
          (mirrored.t ? reflected : background)++;
        }
        if (margin < 0.05) continue;  // grazing the outline: the float ray may fall either side
        SCOPED_TRACE(testing::Message() << "floor point " << x << ", " << y);
        Expect_color(Trace(eye, d), want, "colour");
      }
    EXPECT_GT(reflected, 20);
    EXPECT_GT(direct, 20);
    EXPECT_GT(background, 20);
  }
}

// Mirrors all round, each reflecting r and emitting e: two facing planes x = ±1, the inside of a sphere of
// radius 3 and the inside of a block 4 wide. A ray from the eye between them bounces until the depth limit, where
// the last surface shows the background times r: with L = max_reflections the first hit shows
// e (1 + r + ... + r^L) + r^(L+1) background. A mirrored ray that met the surface it leaves at once, or passed
// the rest of a curved or closed mirror it leaves, would end sooner. The rays keep clear of the block's edges
// for ten bounces; one runs almost along the planes and meets them far away at a grazing angle.
TEST_F(SecondaryRays, MirrorsAllRoundBounceExactlyToTheDepthLimit) {
  const color_type r{0.75f, 0.5f, 0.25f}, e{0.125f, 0.25f, 0.0625f};
  struct {
    const char* name;
    std::vector<object_inst_type*> (*make)();
  } const rooms[] = {
      {"facing planes",
       [] { return std::vector{Init_plane({-1, 0, 0}, {1, 0, 0}), Init_plane({1, 0, 0}, {-1, 0, 0})}; }},
      {"sphere", [] { return std::vector{Init_sphere({0, -10, 0}, 3, 0, 360, -90, 90)}; }},
      {"block", [] { return std::vector{Init_block({-2, -12, -2}, {4, 0, 0}, {0, 4, 0}, {0, 0, 4})}; }},
  };
  for (const auto& room : rooms) {
    Open();
    for (object_inst_type* mirror : room.make()) Add(mirror, Material(kBlack, e, r, kBlack));
    Close();
    for (int limit : {0, 1, 2, 5, 9}) {
      for (dvec direction : {dvec{0.31, 1, 0.13}, dvec{-0.9, 0.25, -0.37}, dvec{1e-3, 1, 0}}) {
        SCOPED_TRACE(testing::Message() << room.name << ", limit " << limit << ", direction " << direction.x << ", "
                                        << direction.y << ", " << direction.z);
        max_reflections = limit;
        dcolor want{0, 0, 0}, weight{1, 1, 1};
        for (int k = 0; k <= limit; k++) {
          want = want + weight * D(e);
          weight = weight * D(r);
        }
        want = want + weight * D(kBackground);
        Expect_color(Trace({0, -10, 0}, direction), want, "colour");
      }
    }
  }
}

// A glass sphere (refraction t at index 1, nothing else) of radius 1 at the origin, in front of a wall of
// vertical stripes y = 3, each 0.5 wide, emitting alternately red and green. A ray through the sphere passes
// both its surfaces straight on and shows the stripe behind it weighted by t twice; a ray beside it shows the
// stripe itself. With a refraction limit of 1 the sphere's far side traces nothing and shows the background.
TEST_F(SecondaryRays, AGlassSphereShowsTheStripeStraightBehindItWeightedTwice) {
  const color_type t{0.5f, 0.75f, 0.875f}, red{1, 0, 0}, green{0, 1, 0};
  Open();
  for (int k = -8; k < 8; k++)
    Add(Init_parallelogram({k * 0.5f, 3, -4}, {0.5f, 0, 0}, {0, 0, 8}),
        Material(kBlack, k % 2 == 0 ? red : green, kBlack, kBlack));
  Add(Init_sphere({0, 0, 0}, 1, 0, 360, -90, 90), Material(kBlack, kBlack, kBlack, t));
  Close();
  const dvec eye{0.1, -8, 0.2};
  int through = 0;
  for (int limit : {5, 1}) {
    max_refractions = limit;
    for (double x = -2.2; x <= 2.21; x += 0.1)
      for (double z = -1.5; z <= 1.51; z += 0.25) {
        const dvec d = (dvec{x, 3, z} - eye).unit();
        const double stripe = std::floor(x / 0.5);
        if (std::fabs(x / 0.5 - std::round(x / 0.5)) < 0.02) continue;  // on a stripe's edge
        const sphere_hit glass = Meet_sphere(eye, d, {0, 0, 0}, 1);
        if (glass.margin < 0.05) continue;
        const dcolor seen = int(stripe) % 2 == 0 ? D(red) : D(green);
        dcolor want = seen;
        if (glass.t) {
          want = D(t) * D(t) * (limit >= 2 ? seen : D(kBackground));
          ++through;
        }
        SCOPED_TRACE(testing::Message() << "limit " << limit << ", wall point " << x << ", " << z);
        Expect_color(Trace(eye, d), want, "colour");
      }
  }
  EXPECT_GT(through, 40);
}

// A white floor z = 0 lit only by diffuse light, under a light straight above it that casts shadows, with a
// ball of radius 0.5 at (0, 0, 1) that emits blue: opaque, or glass (refraction 0.5), which the built-in
// materials let no light through either. A floor point whose way to the light meets the ball is black; every
// other one shows the light's intensity times the cosine. A point light at height 0.4 lies below the ball, which
// then casts nothing; one at height 3 lies above it.
TEST_F(SecondaryRays, ShadowsFallWhereTheWayToTheLightMeetsABall) {
  const color_type white{1, 1, 1}, blue{0, 0, 1};
  struct {
    const char* name;
    bool distant;
    float height;
    color_type refraction;
  } const cases[] = {
      {"distant, opaque", true, 0, kBlack},
      {"distant, glass", true, 0, {0.5f, 0.5f, 0.5f}},
      {"point above, opaque", false, 3, kBlack},
      {"point above, glass", false, 3, {0.5f, 0.5f, 0.5f}},
      {"point below the ball", false, 0.4f, kBlack},
  };
  const dvec centre{0, 0, 1}, eye{0.2, -6, 4};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Add(Init_plane({0, 0, 0}, {0, 0, 1}), Material(white, kBlack, kBlack, kBlack));
    Add(Init_sphere(F(centre), 0.5f, 0, 360, -90, 90), Material(kBlack, blue, kBlack, c.refraction));
    Close();
    Free_lights();
    if (c.distant)
      Make_distant_light({0, 0, 10}, {0, 0, 1}, 1, white, true);
    else
      Make_point_light({0, 0, c.height}, 1, white, true);
    Make_luxel_space();
    int shadowed = 0, lit = 0;
    for (double x = -1.5; x <= 1.51; x += 0.125)
      for (double y = -1.5; y <= 1.51; y += 0.125) {
        const dvec d = (dvec{x, y, 0} - eye).unit(), p{x, y, 0};
        if (Meet_sphere(eye, d, centre, 0.5).t || Meet_sphere(eye, d, centre, 0.5).margin < 0.05) continue;
        const dvec light = c.distant ? dvec{0, 0, 1} : (dvec{0, 0, c.height} - p).unit();
        const dvec to_light = dvec{0, 0, c.height} - p;
        const double distance = c.distant ? 1e30 : std::sqrt(to_light.dot(to_light));
        const sphere_hit way = Meet_sphere(p, light, centre, 0.5);
        if (way.margin < 0.05) continue;
        const bool blocked = way.t && *way.t < distance;
        const double intensity = light_list->intensity.red / (c.distant ? 1 : distance * distance);
        const double lambert = blocked ? 0 : light.z * intensity;
        (blocked ? shadowed : lit)++;
        SCOPED_TRACE(testing::Message() << "floor point " << x << ", " << y);
        Expect_color(Trace(eye, d), {lambert, lambert, lambert}, "colour", 1e-4);
      }
    if (c.height == 0.4f)
      EXPECT_EQ(shadowed, 0);
    else
      EXPECT_GT(shadowed, 10);
    EXPECT_GT(lit, 100);
  }
}

// A white block and a white disk, each alone and lit only by diffuse light from a distant light towards (-1, -2,
// -1) that casts shadows, shaded by the material model at points a little beneath a lit face, as a z-buffer's
// interpolated point may lie: the shadow ray leaves the surface it shades and does not meet it again, so each
// point shows the light's intensity times the cosine.
TEST_F(SecondaryRays, AShadowRayFromASurfaceItShadesSkipsThatSurface) {
  const color_type white{1, 1, 1};
  const dvec light = dvec{-1, -2, -1}.unit(), eye{0.3, -10, 0.2}, seen{0.3, -1, 0.2}, normal{0, -1, 0};
  const struct {
    const char* name;
    object_inst_type* (*shape)();  // with a face at y = -1 turned to the eye
  } cases[] = {
      {"block", [] { return Init_block({-1, -1, -1}, {2, 0, 0}, {0, 2, 0}, {0, 0, 2}); }},
      {"disk", [] { return Init_disk({0, -1, 0}, {0, -1, 0}, 1.5f, 0, 360); }},
  };
  const lighting_mode_type mode = Get_lighting_mode();
  Set_lighting_mode(unoriented_lighting);  // the normal given, as the z-buffer gives it
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open();
    Add(c.shape(), Material(white, kBlack, kBlack, kBlack));
    Close();
    Free_lights();
    Make_distant_light(F(light * 10), F(light), 1, white, true);
    Make_luxel_space();
    const double lambert = light.dot(normal) * light_list->intensity.red;
    const dvec d = (seen - eye).unit();
    hierarchical_object_type hit;
    Init_hierarchical_obj(&hit);
    EXPECT_LT(Primary_ray_intersection({F(eye), F(d)}, 1e-6f, 1e30f, &hit), 1e30f) << "the face is seen";
    for (double below : {1e-5, 1e-4, 1e-3}) {
      SCOPED_TRACE(testing::Message() << below << " beneath the face");
      vector_type p = F(seen - normal * below), n = F(normal), v = F(d);
      Inval_coords();
      Set_location(&p, world_coords);
      Set_normal(&n, world_coords);
      Set_direction(&v, world_coords);
      Set_lighting_point(&p);
      Expect_color(Eval_material_color(&p, &n, &v, &Converted_attributes(hit), &hit), {lambert, lambert, lambert},
                   "colour", 1e-4);
    }
  }
  Set_lighting_mode(mode);
}

}  // namespace
