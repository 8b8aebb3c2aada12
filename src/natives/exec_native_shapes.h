// The primitive, light and transform natives, and the hand-off that every shape native shares: each reads
// its parameters from the call's frame, copies the applet's default colour for its kind into the engine's,
// builds one scene instance and leaves it (or null for a degenerate shape) in native_object_inst_ptr for
// the interpreter to add. Shape natives push nothing; the transform queries push their answer.
#pragma once

#include <cstdint>

#include "foundation/vector.h"

// Copies the applet's colour global of a model colour kind (sphere_color_data ...) into the engine's colour
// for that kind. An unbound kind, or a bound global that holds no colour, leaves the engine's as it is.
void Copy_default_color(int32_t model_kind, color_type* color);

void Exec_sphere();
void Exec_cylinder();
void Exec_cone();
void Exec_paraboloid();
void Exec_hyperboloid1();
void Exec_hyperboloid2();
void Exec_plane();
void Exec_disk();
void Exec_ring();
void Exec_triangle();
void Exec_parallelogram();
void Exec_torus();
void Exec_block();
void Exec_shaded_triangle();
void Exec_clipping_plane();

// Lights: a brightness below 0.000001 becomes 0.0001; the light's colour becomes the colour attribute of the
// current attributes for the rest of their scope.
void Exec_distant_light();
void Exec_point_light();
void Exec_spot_light();

// "trans_level": the model transformation stack's level count less 1.
void Eval_trans_level();
// "transform_point", "transform_vector": the point or vector in the frame one level below the top of the
// model transformation stack; unchanged at level 0.
void Eval_transform_point();
void Eval_transform_vector();
