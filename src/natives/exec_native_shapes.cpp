// The primitive, light and transform natives.
#include "natives/exec_native_shapes.h"

#include <cmath>

#include "foundation/transform.h"
#include "interpreter/native_names.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "interpreter/native_binding.h"
#include "natives/native_copies.h"
#include "interpreter/native_object.h"
#include "render/attributes.h"
#include "render/kind_colors.h"
#include "render/primitives.h"
#include "render/scene_objects.h"

namespace {

constexpr float kFaintest = 0.000001f;   // a light dimmer than this is given kDimmest
constexpr float kDimmest = 0.0001f;

// The parameters of a native, read in order from the first.
class Params {
 public:
  // Each read moves counter_ on, so the order of the calls is the parameter order and a skipped
  // read would shift every later one.
  vector_type V() { return Get_vector_param(&counter_); }
  float S() { return Get_scalar_param(&counter_); }
  color_type C() { return Get_color_param(&counter_); }
  bool B() { return Get_boolean_param(&counter_); }

 private:
  long counter_ = 1;
};

// Null is stored as well, so a shape that could not be built does not leave the instance of an
// earlier call in place.
void Leave(object_inst_type* inst) { native_object_inst_ptr = inst; }

// Zero and negative values fall below the limit too and become kDimmest; exactly kFaintest passes
// unchanged.
float Light_brightness(float brightness) { return brightness < kFaintest ? kDimmest : brightness; }

// The light's colour becomes the current colour attribute, through a copy of the current attributes as a
// new attribute record is made (a selection of 1 becomes its picking id).
void Set_light_color(color_type color) {
  object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
  object_attributes_type attributes(*top);
  // The colour goes into the copy, which then replaces the top record whole. Writing to the top
  // record directly would skip the copying, and with it the change of a selection of 1.
  Set_color_attributes(&attributes, color);
  *top = attributes;
}

// The inverse of the transformation one level below the top, or false at level 0.
bool Found_frame_below(trans_type* inverse) {
  const trans_stack_type* stack = model_trans_stack_ptr;
  // This keeps the index below from reaching -1: height 3 inverts levels[2], height 0 has nothing
  // to invert. On false the inverse is left unwritten, so callers may use it only after true.
  if (stack->height < 1) return false;
  Inverse_trans(inverse, &stack->levels[stack->height - 1]);
  return true;
}

}  // namespace

// The shape builders are passed no colour, so callers run this before the Init call of their kind.
void Copy_default_color(int32_t model_kind, color_type* color) {
  int32_t s = native_model_data_indices[model_kind];
  // Index 0 marks an unbound kind and is ruled out first; the global is read as a colour only once
  // it is known to hold one.
  if (s != 0 && Found_color(s)) *color = Get_global_color(s);
}

void Exec_sphere() {
  Params p;
  vector_type centre = p.V();
  // Declarators in one statement are initialised left to right, which keeps the reads in parameter
  // order. Reading inside the argument list of Init_sphere would leave that order to the compiler.
  float radius = p.S(), lon1 = p.S(), lon2 = p.S(), lat1 = p.S(), lat2 = p.S();
  Copy_default_color(sphere_color_data, &sphere_color);
  Leave(Init_sphere(centre, radius, lon1, lon2, lat1, lat2));
}

void Exec_cylinder() {
  Params p;
  vector_type end1 = p.V(), end2 = p.V();
  float radius = p.S(), lon1 = p.S(), lon2 = p.S();
  Copy_default_color(cylinder_color_data, &cylinder_color);
  Leave(Init_cylinder(end1, end2, radius, lon1, lon2));
}

void Exec_cone() {
  Params p;
  vector_type end1 = p.V(), end2 = p.V();
  float r1 = p.S(), r2 = p.S(), lon1 = p.S(), lon2 = p.S();
  Copy_default_color(cone_color_data, &cone_color);
  Leave(Init_cone(end1, end2, r1, r2, lon1, lon2));
}

void Exec_paraboloid() {
  Params p;
  vector_type top = p.V(), base = p.V();
  float radius = p.S(), lon1 = p.S(), lon2 = p.S();
  Copy_default_color(paraboloid_color_data, &paraboloid_color);
  Leave(Init_paraboloid(top, base, radius, lon1, lon2));
}

void Exec_hyperboloid1() {
  Params p;
  vector_type end1 = p.V(), end2 = p.V();
  float r1 = p.S(), r2 = p.S(), lon1 = p.S(), lon2 = p.S();
  Copy_default_color(hyperboloid1_color_data, &hyperboloid1_color);
  Leave(Init_hyperboloid1(end1, end2, r1, r2, lon1, lon2));
}

void Exec_hyperboloid2() {
  Params p;
  vector_type end1 = p.V(), end2 = p.V();
  float radius = p.S(), shape = p.S(), lon1 = p.S(), lon2 = p.S();
  Copy_default_color(hyperboloid2_color_data, &hyperboloid2_color);
  Leave(Init_hyperboloid2(end1, end2, radius, shape, lon1, lon2));
}

void Exec_plane() {
  Params p;
  vector_type origin = p.V(), normal = p.V();
  Copy_default_color(plane_color_data, &plane_color);
  Leave(Init_plane(origin, normal));
}

void Exec_disk() {
  Params p;
  vector_type centre = p.V(), normal = p.V();
  float radius = p.S(), lon1 = p.S(), lon2 = p.S();
  Copy_default_color(disk_color_data, &disk_color);
  Leave(Init_disk(centre, normal, radius, lon1, lon2));
}

void Exec_ring() {
  Params p;
  vector_type centre = p.V(), normal = p.V();
  float inner = p.S(), outer = p.S(), lon1 = p.S(), lon2 = p.S();
  Copy_default_color(ring_color_data, &ring_color);
  Leave(Init_ring(centre, normal, inner, outer, lon1, lon2));
}

void Exec_triangle() {
  Params p;
  vector_type v1 = p.V(), v2 = p.V(), v3 = p.V();
  Copy_default_color(triangle_color_data, &triangle_color);
  Leave(Init_triangle(v1, v2, v3));
}

void Exec_parallelogram() {
  Params p;
  vector_type vertex = p.V(), side1 = p.V(), side2 = p.V();
  Copy_default_color(parallelogram_color_data, &parallelogram_color);
  Leave(Init_parallelogram(vertex, side1, side2));
}

void Exec_torus() {
  Params p;
  vector_type centre = p.V(), normal = p.V();
  // Six scalars of one type follow each other here, so a swapped pair would compile and only show
  // as a wrong shape.
  float inner = p.S(), outer = p.S(), lon1 = p.S(), lon2 = p.S(), tube1 = p.S(), tube2 = p.S();
  Copy_default_color(torus_color_data, &torus_color);
  Leave(Init_torus(centre, normal, inner, outer, lon1, lon2, tube1, tube2));
}

void Exec_block() {
  Params p;
  vector_type vertex = p.V(), side1 = p.V(), side2 = p.V(), side3 = p.V();
  Copy_default_color(block_color_data, &block_color);
  Leave(Init_block(vertex, side1, side2, side3));
}

void Exec_shaded_triangle() {
  Params p;
  // The three vertices come first and then the three normals, not in vertex and normal pairs.
  vector_type v1 = p.V(), v2 = p.V(), v3 = p.V(), n1 = p.V(), n2 = p.V(), n3 = p.V();
  Copy_default_color(shaded_triangle_color_data, &shaded_triangle_color);
  Leave(Init_shaded_triangle(v1, v2, v3, n1, n2, n3));
}

// No default colour is copied for this kind, unlike the shapes above.
void Exec_clipping_plane() {
  Params p;
  vector_type origin = p.V(), normal = p.V();
  Leave(Init_clipping_plane(origin, normal));
}

void Exec_distant_light() {
  Params p;
  vector_type direction = p.V();
  float brightness = Light_brightness(p.S());
  color_type color = p.C();
  bool shadows = p.B();
  // Init_distant_light is passed no colour; it travels through the current attributes, so it is
  // set before the light is built.
  Set_light_color(color);
  Leave(Init_distant_light(direction, brightness, shadows));
}

void Exec_point_light() {
  Params p;
  float brightness = Light_brightness(p.S());
  color_type color = p.C();
  bool shadows = p.B();
  Set_light_color(color);
  Leave(Init_point_light(brightness, shadows));
}

void Exec_spot_light() {
  Params p;
  vector_type direction = p.V();
  // Only the brightness is adjusted; the angle is handed on as read.
  float brightness = Light_brightness(p.S());
  float angle = p.S();
  color_type color = p.C();
  bool shadows = p.B();
  Set_light_color(color);
  Leave(Init_spot_light(direction, brightness, angle, shadows));
}

void Eval_trans_level() { Push_integer_operand(model_trans_stack_ptr->height - 1); }

void Eval_transform_point() {
  // A temporary reader is enough for a single parameter, since each new one starts at parameter 1.
  vector_type point = Params().V();
  trans_type inverse;
  if (Found_frame_below(&inverse)) Transform_point(&point, &inverse);
  Push_vector_operand(point);
}

void Eval_transform_vector() {
  vector_type v = Params().V();
  trans_type inverse;
  // Only the axes of the inverse are applied, so a shift of the frame's origin leaves a vector
  // alone. If the frame doubles x, the inverse has x_axis (0.5, 0, 0) and (4, 1, 0) becomes (2, 1,
  // 0).
  if (Found_frame_below(&inverse)) v = inverse.x_axis * v.x + inverse.y_axis * v.y + inverse.z_axis * v.z;
  Push_vector_operand(v);
}
