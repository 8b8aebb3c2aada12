// The scene generator. Objects are given a place and a size in the world first; each is then hung into the
// group tree at some depth (sharing groups now and then), and its own transformation is chosen so that,
// through all its groups' transformations, its centre lands on its place at about its size while keeping
// the groups' shears and uneven scales. Lights and clipping planes are hung into the tree the same way; the
// camera looks at the objects from one of five kinds of places. Seeds from kFirstSeedOfEveryKind on also make
// colour scenes, flat groups, shared edges, far objects and near objects before far walls.
#include "scene_generator.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>
#include <vector>

#include "scene_random.h"
#include "scene_sets.h"
#include "scene_shapes.h"

namespace picture_diff {

namespace {

constexpr int kMaxDepth = 40;
constexpr double kDegrees = 180 / M_PI;

// The seeds below keep the mixed scenes that they were checked and shrunk with.
constexpr uint32_t kFirstSeedOfEveryKind = 3000;

// outer after inner.
trans_type Compose(const trans_type& outer, const trans_type& inner) {
  trans_type t = inner;
  Transform_trans(&t, &outer);
  return t;
}

trans_type Inverse(const trans_type& t) {
  trans_type inverse;
  Inverse_trans(&inverse, &t);
  return inverse;
}

vector_type Apply(const trans_type& t, vector_type p) {
  Transform_point(&p, &t);
  return p;
}

// The linear part of t applied to a direction.
vector_type Apply_linear(const trans_type& t, vector_type d) { return t.x_axis * d.x + t.y_axis * d.y + t.z_axis * d.z; }

vector_type Unit(vector_type v) {
  NormalizeInPlace(&v);
  return v;
}

double Determinant(const trans_type& t) { return Dot_product(t.x_axis, Cross_product(t.y_axis, t.z_axis)); }

// v turned by angle about the unit axis k.
vector_type Rotate(vector_type v, vector_type k, double angle) {
  double c = std::cos(angle), s = std::sin(angle);
  return v * float(c) + Cross_product(k, v) * float(s) + k * float(Dot_product(k, v) * (1 - c));
}

// A random linear map: a rotation, then a scale (uneven, uniform or near 1), and a shear now and then.
trans_type Random_linear(random_type* random, bool strong) {
  vector_type k = random->Direction();
  double angle = random->Uniform(0, 2 * M_PI);
  trans_type t = {{0, 0, 0}, Rotate({1, 0, 0}, k, angle), Rotate({0, 1, 0}, k, angle), Rotate({0, 0, 1}, k, angle)};
  double scale[3];
  bool uneven = strong && random->Chance(0.5);
  double uniform = strong ? random->Uniform(0.6, 1.6) : 1;
  for (double& s : scale) s = uneven ? random->Uniform(0.4, 2.2) : strong ? uniform : random->Uniform(0.85, 1.18);
  t.x_axis *= float(scale[0]);
  t.y_axis *= float(scale[1]);
  t.z_axis *= float(scale[2]);
  if (random->Chance(strong ? 0.25 : 0.1)) {
    vector_type* axes[3] = {&t.x_axis, &t.y_axis, &t.z_axis};
    int from = random->Integer(0, 2), to = (from + random->Integer(1, 2)) % 3;
    *axes[to] += *axes[from] * float(random->Uniform(-0.6, 0.6));
  }
  return t;
}

// A random linear map of determinant 1.
trans_type Random_shape_linear(random_type* random) {
  trans_type t = Random_linear(random, random->Chance(0.5));
  float norm = float(1 / std::cbrt(std::fabs(Determinant(t))));
  return {{0, 0, 0}, t.x_axis * norm, t.y_axis * norm, t.z_axis * norm};
}

double Round(double value, double step) { return std::round(value / step) * step; }

// A random colour of some saturation.
void Random_color(random_type* random, double (&color)[3]) {
  for (double& c : color) c = Round(random->Uniform(0.15, 1), 0.01);
}

// A colour, or a material of its own colour: matte, shiny, transparent, a mirror or glowing; only matte when
// `plain`, so that every renderer lights it by the same diffuse rule.
appearance_type Random_appearance(random_type* random, bool plain) {
  appearance_type look;
  look.has_color = random->Chance(0.85);
  Random_color(random, look.color);
  if (!random->Chance(0.3)) return look;
  look.has_material = true;
  material_type& m = look.material;
  Random_color(random, m.color);
  for (int c = 0; c < 3; c++) m.diffuse[c] = m.ambient[c] = m.color[c];
  if (plain) return look;
  const double kMaterialWeights[] = {1, 1, 1, 1, 0.5};  // matte, shiny, transparent, mirror, glowing
  double k = Round(random->Uniform(0.25, 0.7), 0.05);
  switch (random->Weighted(kMaterialWeights)) {
    case 1:
      for (double& s : m.specular) s = 0.6;
      m.specular_exponent = Round(random->Uniform(5, 60), 1);
      break;
    case 2:
      for (double& t : m.refraction) t = k;
      break;
    case 3:
      for (double& r : m.reflection) r = k;
      break;
    case 4:
      for (int c = 0; c < 3; c++) m.emissive[c] = Round(m.color[c] * 0.5, 0.01);
      break;
    default:
      break;
  }
  return look;
}

// The colour scenes' kinds: face-shaded shapes of flat faces (and curved ones now and then) under distant
// lights; pixel-shaded shapes without many-cornered smooth faces under any lights; or pixel-shaded flat shapes
// under any lights casting shadows, whose rays the z-buffer starts on the surfaces that the ray tracer meets.
enum color_rules_type : int { flat_colors, lit_colors, shadow_colors };

const shape_kind_type kFlatColorKinds[] = {triangle_shape, parallelogram_shape, block_shape, polygon_shape,
                                           disk_shape,     ring_shape,          mesh_shape,  triangle_shape,
                                           parallelogram_shape, block_shape,    sphere_shape, cylinder_shape,
                                           cone_shape,     torus_shape};
const shape_kind_type kLitColorKinds[] = {sphere_shape,       cylinder_shape,      cone_shape,   paraboloid_shape,
                                          hyperboloid1_shape, hyperboloid2_shape,  torus_shape,  ring_shape,
                                          disk_shape,         triangle_shape,      shaded_triangle_shape,
                                          parallelogram_shape, block_shape,        polygon_shape};
const shape_kind_type kShadowColorKinds[] = {triangle_shape, shaded_triangle_shape, parallelogram_shape, block_shape,
                                             polygon_shape,  disk_shape,            ring_shape};

// An object of the scene while the tree is built: where it goes and the path of groups that holds it.
struct object_type {
  shape_kind_type kind;
  vector_type place;         // its centre in the world
  double size;               // about its radius in the world
  std::vector<int> path;     // member indices from the root to its group
  trans_type frame;          // its group's transformation to the world
  int member;                // its index among its group's members
};

// An extra node (light or clipping plane) to be put into a group once the tree stands.
struct pending_type {
  double position;           // 0..1: where among the group's members
  node_type node;
};

class generator_type {
 public:
  explicit generator_type(uint32_t seed) : random_(seed) { scene_.seed = seed; }

  scene_type Scene() {
    Choose_kind();
    Choose_picture();
    switch (scene_.kind) {
      case mixed_scene:
      case color_scene:
        Choose_objects();
        for (object_type& object : objects_) Hang_shape(&object);
        Choose_camera();
        break;
      case flat_group_scene:
        Flat_groups();
        break;
      case shared_edge_scene:
        Shared_edges();
        break;
      case far_scene:
        Far_objects();
        break;
      case near_far_scene:
        Near_and_far();
        break;
      case scene_kinds:
        break;
    }
    Choose_lights();
    if (scene_.kind == mixed_scene || scene_.kind == flat_group_scene) Choose_clips();
    Put_pending(&scene_.root, {});
    return scene_;
  }

 private:
  // The scene's kind, and now and then a large picture; seeds before kFirstSeedOfEveryKind are mixed scenes.
  void Choose_kind() {
    if (scene_.seed < kFirstSeedOfEveryKind) return;
    const double kKindWeights[] = {4, 1.4, 1.2, 1.2, 0.8, 0.8};
    scene_.kind = scene_kind_type(random_.Weighted(kKindWeights));
    if (!random_.Chance(0.1)) return;
    scene_.picture.width = 512;
    scene_.picture.height = 384;
  }
  void Choose_picture() {
    picture_type& p = scene_.picture;
    const double kModeWeights[] = {1, 1, 1, 4, 1};
    p.render_mode = render_mode_type(random_.Weighted(kModeWeights));
    p.shading = shading_type(random_.Integer(0, shadings - 1));
    const int kFacets[] = {4, 8, 12, 16, 24, 32};
    p.facets = random_.Chance(0.4) ? 32 : kFacets[random_.Integer(0, 5)];
    p.right_handed = random_.Chance(0.7);
    for (double& a : p.ambient) a = Round(random_.Uniform(0.05, 0.3), 0.01);
    p.shadows = random_.Chance(0.25);
    p.reflections = random_.Chance(0.15);
    p.refractions = random_.Chance(0.15);
    const double kCameraWeights[] = {6, 1.5, 1.5, 1.5, 1.5};
    p.camera = camera_kind_type(random_.Weighted(kCameraWeights));
    if (scene_.kind == color_scene) Color_picture();
  }

  // A shaded picture by the colour rules chosen: face shading under distant lights, or pixel shading under
  // any lights, with shadows on flat shapes; no mirrors or glass, and the camera outside, near or far.
  void Color_picture() {
    picture_type& p = scene_.picture;
    const double kRuleWeights[] = {4.5, 3, 2.5};
    color_rules_ = color_rules_type(random_.Weighted(kRuleWeights));
    p.render_mode = shaded_mode;
    p.shading = color_rules_ == flat_colors ? face_shading : pixel_shading;
    p.shadows = color_rules_ == shadow_colors;
    p.reflections = p.refractions = false;
    if (p.camera == grazing_camera || p.camera == inside_camera) p.camera = outside_camera;
  }

  shape_kind_type Random_kind() {
    if (scene_.kind == color_scene && color_rules_ == flat_colors)
      return kFlatColorKinds[random_.Integer(0, int(std::size(kFlatColorKinds)) - 1)];
    if (scene_.kind == color_scene && color_rules_ == lit_colors)
      return kLitColorKinds[random_.Integer(0, int(std::size(kLitColorKinds)) - 1)];
    if (scene_.kind == color_scene)
      return kShadowColorKinds[random_.Integer(0, int(std::size(kShadowColorKinds)) - 1)];
    for (;;) {
      shape_kind_type kind = shape_kind_type(random_.Integer(0, shape_kinds - 1));
      if (kind != plane_shape || random_.Chance(0.3)) return kind;
    }
  }

  int Random_depth() {
    const double kDepthWeights[] = {35, 25, 15, 15, 7, 3};
    switch (random_.Weighted(kDepthWeights)) {
      case 0:
        return 0;
      case 1:
        return 1;
      case 2:
        return 2;
      case 3:
        return random_.Integer(3, 5);
      case 4:
        return random_.Integer(6, 12);
      default:
        return random_.Integer(13, kMaxDepth);
    }
  }

  // The objects' kinds, places and sizes; a grazing camera needs a large flat object first, an inside camera
  // a large closed one.
  void Choose_objects() {
    int count = random_.Integer(1, 12);
    for (int i = 0; i < count; i++) {
      object_type object{Random_kind(), random_.In_ball(2.2), random_.Uniform(0.35, 1.2), {}, unit_trans, 0};
      objects_.push_back(object);
    }
    object_type& first = objects_.front();
    if (scene_.picture.camera == grazing_camera) {
      const shape_kind_type kFlat[] = {plane_shape, parallelogram_shape, disk_shape, polygon_shape};
      first.kind = kFlat[random_.Integer(0, 3)];
      first.size = random_.Uniform(3, 8);
    } else if (scene_.picture.camera == inside_camera) {
      first.kind = random_.Chance(0.5) ? sphere_shape : block_shape;
      first.size = random_.Uniform(1.5, 3);
    }
  }

  node_type& At(const std::vector<int>& path) {
    node_type* node = &scene_.root;
    for (int index : path) node = &node->members[size_t(index)];
    return *node;
  }

  // Walks down `depth` levels from the root, into an existing group now and then, else into a new one, and
  // hangs the object's primitive there.
  void Hang_shape(object_type* object) {
    int depth = object == &objects_.front() && scene_.picture.camera != outside_camera ? random_.Integer(0, 2)
                                                                                       : Random_depth();
    Walk_down(object, depth);
    node_type shape = New_node(shape_node);
    shape.shape = Make_shape(object->kind, &random_);
    if (scene_.kind == color_scene && object->kind == mesh_shape) shape.shape.arguments[5] = Boolean_argument(false);
    shape.shape.appearance = Random_appearance(&random_, scene_.kind == color_scene);
    shape.trans = Random_shape_linear(&random_);
    float size = float(object->size / std::cbrt(std::fabs(Determinant(object->frame))));
    shape.trans.x_axis *= size;
    shape.trans.y_axis *= size;
    shape.trans.z_axis *= size;
    shape.trans.origin = Apply(Inverse(object->frame), object->place);
    At(object->path).members.push_back(shape);
    object->member = int(At(object->path).members.size()) - 1;
  }

  // Hangs a node `depth` levels down with the transformation that places it in the world by `world`; the
  // object it makes stands for it when lights and clipping planes are placed.
  void Hang_node(node_type node, const trans_type& world, int depth, double size) {
    object_type object{polygon_shape, world.origin, size, {}, unit_trans, 0};
    Walk_down(&object, depth);
    node.trans = Compose(Inverse(object.frame), world);
    At(object.path).members.push_back(std::move(node));
    object.member = int(At(object.path).members.size()) - 1;
    objects_.push_back(object);
  }

  void Walk_down(object_type* object, int depth) {
    for (int level = 1; level <= depth; level++) {
      node_type& group = At(object->path);
      std::vector<int> subgroups;
      for (size_t i = 0; i < group.members.size(); i++)
        if (group.members[i].kind == group_node) subgroups.push_back(int(i));
      int index;
      if (!subgroups.empty() && random_.Chance(0.5)) {
        index = subgroups[size_t(random_.Integer(0, int(subgroups.size()) - 1))];
      } else {
        node_type added = New_node(group_node);
        added.trans = Random_linear(&random_, level <= 3 ? random_.Chance(0.5) : random_.Chance(0.1));
        added.trans.origin = random_.In_ball(level <= 3 ? 1.5 : 0.3);
        if (random_.Chance(0.2)) {
          added.appearance.has_color = true;
          Random_color(&random_, added.appearance.color);
        }
        group.members.push_back(added);
        index = int(group.members.size()) - 1;
        group_paths_.push_back(object->path);
        group_paths_.back().push_back(index);
      }
      object->path.push_back(index);
      object->frame = Compose(object->frame, At(object->path).trans);
    }
  }

  // The transformation from a group's frame to the world.
  trans_type Frame(const std::vector<int>& path) {
    trans_type frame = unit_trans;
    std::vector<int> walked;
    for (int index : path) {
      walked.push_back(index);
      frame = Compose(frame, At(walked).trans);
    }
    return frame;
  }

  vector_type Centre() const {
    vector_type sum = {0, 0, 0};
    for (const object_type& object : objects_) sum += object.place;
    return sum * float(1.0 / objects_.size());
  }

  // Keeps the view off the vertical, where the camera's up direction is undefined.
  void Look(vector_type eye, vector_type lookat) {
    vector_type d = lookat - eye;
    if (Vector_length(d) < 1e-3f) d = {1, 0, 0};
    if (std::fabs(d.z) > 0.9f * Vector_length(d)) d = Unit({d.x + 0.5f, d.y + 0.5f, d.z * 0.3f});
    scene_.picture.eye = eye;
    scene_.picture.lookat = eye + d;
  }

  void Choose_camera() {
    picture_type& p = scene_.picture;
    vector_type centre = Centre();
    vector_type away = random_.Direction();
    away.z *= 0.6f;
    away = Unit(away);
    p.field_of_view = Round(random_.Uniform(30, 55), 1);
    const object_type& first = objects_.front();
    switch (p.camera) {
      case outside_camera:
        Look(centre + away * float(random_.Uniform(7, 14)), centre + random_.In_ball(0.5));
        break;
      case near_camera:
        p.field_of_view = Round(random_.Uniform(50, 80), 1);
        Look(centre + away * float(random_.Uniform(1.5, 3.5)), centre);
        break;
      case far_camera: {
        double distance = random_.Uniform(60, 400);
        p.field_of_view = Round(2 * std::atan(3.5 / distance) * kDegrees * random_.Uniform(0.8, 1.3), 0.01);
        Look(centre + away * float(distance), centre);
        break;
      }
      case grazing_camera:
        Graze(first);
        break;
      case inside_camera:
        Look(first.place + random_.In_ball(0.2), objects_.size() > 1 ? objects_.back().place : first.place + away);
        break;
      case camera_kinds:
        break;
    }
  }

  // Just above the flat first object, looking along it.
  void Graze(const object_type& flat) {
    const node_type& shape = At(flat.path).members[size_t(flat.member)];
    trans_type world = Compose(flat.frame, shape.trans);
    vector_type normal = Unit(Cross_product(Apply_linear(world, Flat_edge(shape, 0)), Apply_linear(world, Flat_edge(shape, 1))));
    vector_type along = Cross_product(normal, {0, 0, 1});
    along = Vector_length(along) < 0.2f ? vector_type{1, 0, 0} : Unit(along);
    vector_type height = normal * float(random_.Uniform(0.03, 0.4));
    vector_type eye = flat.place + height - along * float(flat.size * random_.Uniform(0.3, 0.9));
    Look(eye, flat.place + height * float(random_.Uniform(0, 1)) + along * float(random_.Uniform(1, 4)));
  }

  // Two directions in the plane of a flat shape's arguments.
  static vector_type Flat_edge(const node_type& shape, int which) {
    const std::vector<argument_type>& a = shape.shape.arguments;
    auto vector_of = [&a](size_t i) {
      return vector_type{float(a[i].numbers[0]), float(a[i].numbers[1]), float(a[i].numbers[2])};
    };
    switch (shape.shape.kind) {
      case parallelogram_shape:
        return vector_of(1 + size_t(which));
      case polygon_shape:
        return which ? vector_type{0, 1, 0} : vector_type{1, 0, 0};
      default: {  // plane and disk: the normal is the second argument
        vector_type normal = Unit(vector_of(1)), edge = Unit(Cross_product(normal, {0.6f, 0.3f, 0.74f}));
        return which ? Cross_product(normal, edge) : edge;
      }
    }
  }

  // A direction of view at most 50 degrees off the horizontal.
  vector_type View_direction() {
    double azimuth = random_.Uniform(0, 2 * M_PI), elevation = random_.Uniform(-0.87, 0.87);
    return {float(std::cos(azimuth) * std::cos(elevation)), float(std::sin(azimuth) * std::cos(elevation)),
            float(std::sin(elevation))};
  }

  // The camera at eye looking along forward, and the world directions that run right and up on its screen.
  void View(vector_type eye, vector_type forward, double distance, vector_type* right, vector_type* up) {
    scene_.picture.eye = eye;
    scene_.picture.lookat = eye + forward * float(distance);
    *right = Unit(Cross_product(forward, {0, 0, 1}));
    *up = Cross_product(*right, forward);
  }

  // The eye's distance from the picture in pixels: at distance t from the eye a pixel is t / Focal() wide.
  double Focal() const {
    const picture_type& p = scene_.picture;
    return std::hypot(p.width, p.height) * 0.5 / std::tan(p.field_of_view / 2 / kDegrees);
  }

  // A camera and what it sees.
  struct view_type {
    vector_type eye, forward, right, up;  // right and up: the world directions of the screen's
    double distance, focal;               // to the point looked at; the eye's distance from the picture in pixels
  };

  // A field of view of `low` to `high` degrees, and a camera `near` to `far` from a point of the unit ball
  // looking at it along a random direction, or at that point looking that far.
  view_type Random_view(double low, double high, double near, double far, bool from_point) {
    scene_.picture.field_of_view = Round(random_.Uniform(low, high), 1);
    view_type view;
    vector_type point = random_.In_ball(1);
    view.forward = View_direction();
    view.distance = random_.Uniform(near, far);
    view.eye = from_point ? point : point - view.forward * float(view.distance);
    View(view.eye, view.forward, view.distance, &view.right, &view.up);
    view.focal = Focal();
    return view;
  }

  // The point seen `depth` from the eye through the picture's point h, v pixels right and up of its centre.
  static vector_type Seen(const view_type& view, double h, double v, double depth) {
    return view.eye + view.forward * float(depth) + view.right * float(h * depth / view.focal) +
           view.up * float(v * depth / view.focal);
  }

  shape_kind_type Bounded_kind() {
    for (;;) {
      shape_kind_type kind = Random_kind();
      if (kind != plane_shape) return kind;
    }
  }

  void Add_object(shape_kind_type kind, vector_type place, double size) {
    objects_.push_back({kind, place, size, {}, unit_trans, 0});
    Hang_shape(&objects_.back());
  }

  // One to four flat groups, each a few pixels across or larger than the view, and a few other objects.
  void Flat_groups() {
    picture_type& p = scene_.picture;
    p.camera = outside_camera;
    view_type view = Random_view(30, 55, 6, 14, false);
    for (int n = random_.Integer(1, 4); n > 0; n--) {
      double depth = view.distance * random_.Uniform(0.5, 1.6);
      double h = random_.Uniform(-0.4, 0.4) * p.width, v = random_.Uniform(-0.4, 0.4) * p.height;
      double across = random_.Chance(0.5) ? random_.Uniform(3, 30) : random_.Uniform(0.6, 4) * p.width;
      float size = float(across / 2 * depth / view.focal);
      trans_type world = Random_shape_linear(&random_);
      world = {Seen(view, h, v, depth), world.x_axis * size, world.y_axis * size, world.z_axis * size};
      Hang_node(Make_flat_group(&random_, random_.Integer(0, 2)), world, Random_depth(), size);
    }
    for (int n = random_.Integer(0, 3); n > 0; n--)
      Add_object(Random_kind(), Seen(view, 0, 0, view.distance) + random_.In_ball(2.2), random_.Uniform(0.35, 1.2));
  }

  // One to three sets of shared edges on the view's axis, mostly in a picture of odd width and height, where
  // the axis meets the centre of a pixel.
  void Shared_edges() {
    picture_type& p = scene_.picture;
    p.camera = outside_camera;
    bool large = p.width > 128;
    if (random_.Chance(0.8)) {
      p.width = large ? 511 + 2 * random_.Integer(0, 1) : 2 * random_.Integer(60, 70) + 1;
      p.height = large ? 383 + 2 * random_.Integer(0, 1) : 2 * random_.Integer(44, 52) + 1;
    }
    view_type view = Random_view(30, 55, 5, 12, false);
    for (int n = random_.Integer(1, 3), i = 0; i < n; i++) {
      double depth = i == 0 ? view.distance : view.distance * random_.Uniform(1.1, 2.5);
      double per_unit = (random_.Chance(0.5) ? 32 : 64) * (large ? 4 : 1);  // pixels per unit of the set
      float scale = float(per_unit * depth / view.focal);
      trans_type world = {Seen(view, 0, 0, depth), view.right * scale, view.up * scale, view.forward * scale};
      Hang_node(Make_shared_edge_set(&random_, 1 / per_unit), world, random_.Integer(0, 2), scale);
    }
  }

  // One to four objects, a torus first more often than not, seen from a thousand to thirty thousand times
  // the first one's size through a view that takes them all in.
  void Far_objects() {
    picture_type& p = scene_.picture;
    p.camera = far_camera;
    for (int n = random_.Integer(1, 4), i = 0; i < n; i++)
      Add_object(i == 0 && random_.Chance(0.6) ? torus_shape : Bounded_kind(), random_.In_ball(i == 0 ? 0.5 : 1.8),
                 random_.Uniform(0.35, 1.2));
    vector_type centre = Centre();
    double extent = 0;
    for (const object_type& object : objects_)
      extent = std::max(extent, Vector_length(object.place - centre) + 1.5 * object.size);
    double distance = objects_.front().size * random_.Uniform(1000, 30000);
    p.field_of_view = Round(2 * std::atan(extent / distance) * kDegrees * random_.Uniform(0.8, 1.5), 1e-6);
    vector_type forward = View_direction(), right, up;
    View(centre - forward * float(distance), forward, distance, &right, &up);
  }

  // A wall two hundred to five thousand away that fills much of the view (a flat group, or a large block,
  // sphere or disk), a few objects by it, and a small object near the eye.
  void Near_and_far() {
    picture_type& p = scene_.picture;
    p.camera = near_camera;
    view_type view = Random_view(40, 70, 200, 5000, true);
    float wall = float(view.distance * std::tan(p.field_of_view / 2 / kDegrees) * random_.Uniform(0.6, 2.5));
    vector_type place = Seen(view, 0, 0, view.distance) + (view.right * float(random_.Uniform(-0.3, 0.3)) +
                                                           view.up * float(random_.Uniform(-0.3, 0.3))) * wall;
    if (random_.Chance(0.7)) {
      vector_type k = random_.Direction();
      double angle = random_.Uniform(-0.7, 0.7);
      trans_type world = {place, Rotate(view.right, k, angle) * wall, Rotate(view.up, k, angle) * wall,
                          Rotate(view.forward, k, angle) * wall};
      Hang_node(Make_flat_group(&random_, 2), world, random_.Integer(0, 2), wall);
    } else {
      const shape_kind_type kWalls[] = {block_shape, sphere_shape, parallelogram_shape, disk_shape};
      Add_object(kWalls[random_.Integer(0, 3)], place, wall);
    }
    for (int n = random_.Integer(0, 2); n > 0; n--)
      Add_object(Bounded_kind(), place + random_.In_ball(0.5f * wall) - view.forward * (0.2f * wall),
                 wall * random_.Uniform(0.05, 0.2));
    double near = random_.Uniform(0.05, 2);
    Add_object(Bounded_kind(), Seen(view, random_.Uniform(-0.3, 0.3) * p.width, random_.Uniform(-0.3, 0.3) * p.height, near),
               near * random_.Uniform(0.05, 0.25));
  }

  // A group for a light or a clipping plane: the root mostly, else any group.
  std::vector<int> Some_group(double root_chance) {
    if (group_paths_.empty() || random_.Chance(root_chance)) return {};
    return group_paths_[size_t(random_.Integer(0, int(group_paths_.size()) - 1))];
  }

  void Pend(const std::vector<int>& path, node_type node) {
    pending_[path].push_back({random_.Uniform(0, 1), std::move(node)});
  }

  void Choose_lights() {
    int count = random_.Integer(1, 3);
    vector_type centre = Centre(), eye = scene_.picture.eye;
    for (int i = 0; i < count; i++) {
      node_type node = New_node(light_node);
      light_type& light = node.light;
      const double kLightWeights[] = {4.5, 3, 2.5};
      light.kind = light_kind_type(random_.Weighted(kLightWeights));
      if (scene_.kind == color_scene && color_rules_ == flat_colors) light.kind = distant_light;
      if (!random_.Chance(0.6)) Random_color(&random_, light.color);
      light.shadows = random_.Chance(0.3) || (scene_.kind == color_scene && scene_.picture.shadows && i == 0);
      light.spot_angle = Round(random_.Uniform(30, 120), 1);
      vector_type towards = Unit(Unit(eye - centre) * 0.6f + random_.Direction() * 0.8f);
      vector_type place = centre + towards * float(random_.Uniform(4, 8));
      std::vector<int> path = Some_group(0.75);
      trans_type frame = Frame(path);
      trans_type back = Inverse(frame);
      vector_type world_direction = light.kind == distant_light ? towards : Unit(centre - place);
      light.direction = Unit(Apply_linear(back, world_direction));
      double norm = std::sqrt(Dot_product(frame.x_axis, frame.x_axis) + Dot_product(frame.y_axis, frame.y_axis) +
                              Dot_product(frame.z_axis, frame.z_axis));
      // Point and spot lights fall off with the square of the distance and shine with the square of their
      // brightness: a brightness of about the distance lights the objects as a distant light does.
      double brightness = random_.Uniform(0.6, 1.2);
      if (light.kind != distant_light) brightness *= Vector_length(place - centre);
      light.brightness = Round(brightness * std::sqrt(3.0) / norm, 0.001);
      if (light.kind != distant_light) node.trans.origin = Apply(back, place);
      Pend(path, node);
    }
  }

  // 0 to 7 clipping planes, each in some group through a point near one of the objects.
  void Choose_clips() {
    if (random_.Chance(0.55)) return;
    int count = random_.Integer(1, 7);
    for (int i = 0; i < count; i++) {
      std::vector<int> path = Some_group(0.3);
      std::vector<const object_type*> inside;
      for (const object_type& object : objects_)
        if (object.path.size() >= path.size() && std::equal(path.begin(), path.end(), object.path.begin()))
          inside.push_back(&object);
      const object_type* near = inside[size_t(random_.Integer(0, int(inside.size()) - 1))];
      node_type node = New_node(clip_node);
      vector_type point = near->place + random_.In_ball(near->size * 0.6);
      node.clip.origin = Apply(Inverse(Frame(path)), point);
      node.clip.normal = random_.Direction();
      Pend(path, node);
    }
  }

  // Puts the pending lights and planes into their groups, deepest first, so that no path moves before use.
  void Put_pending(node_type* group, std::vector<int> path) {
    for (size_t i = 0; i < group->members.size(); i++) {
      if (group->members[i].kind != group_node) continue;
      path.push_back(int(i));
      Put_pending(&group->members[i], path);
      path.pop_back();
    }
    auto found = pending_.find(path);
    if (found == pending_.end()) return;
    for (pending_type& item : found->second) {
      size_t at = size_t(item.position * double(group->members.size() + 1));
      group->members.insert(group->members.begin() + long(std::min(at, group->members.size())), std::move(item.node));
    }
  }

  random_type random_;
  scene_type scene_;
  color_rules_type color_rules_ = flat_colors;
  std::vector<object_type> objects_;
  std::vector<std::vector<int>> group_paths_;
  std::map<std::vector<int>, std::vector<pending_type>> pending_;
};

}  // namespace

scene_type Generate_scene(uint32_t seed) { return generator_type(seed).Scene(); }

}  // namespace picture_diff
