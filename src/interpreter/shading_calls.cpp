// The renderers' applet calls, answered by running statements and reading and writing bound globals.
#include "interpreter/shading_calls.h"

#include "interpreter/native_binding.h"
#include "interpreter/native_names.h"
#include "interpreter/operand_stack.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "render/applet_calls.h"

namespace {

// The shader statement must leave a colour on the operand stack, since the pop takes its result
// from there.
color_type Run_shader(stmt_type* shader) {
  Interpret_stmt(shader);
  return Pop_color_operand();
}

// Swaps the caller's colour with the bound global, so a second call with the same variable puts
// the earlier value back. Index 0 means nothing is bound: the result is false and the caller's
// colour stays as it was.
bool Exchange_ambient(color_type* color) {
  int32_t index = native_render_data_indices[ambient_data];
  if (index == 0) return false;
  color_type bound = Get_global_color(index);
  Set_global_color(index, *color);
  *color = bound;
  return true;
}

void Store_window_size(int32_t width, int32_t height, int32_t h_center, int32_t v_center) {
  const int32_t values[] = {width, height, h_center, v_center};
  const native_render_data_kind_type kinds[] = {width_data, height_data, h_center_data, v_center_data};
  // Values and kinds pair by position; an unbound kind is skipped without stopping the others.
  for (int i = 0; i < 4; i++)
    if (int32_t s = native_render_data_indices[kinds[i]]) Set_global_integer(s, values[i]);
}

}  // namespace

void Install_applet_calls() { applet_calls = {Run_shader, Exchange_ambient, Store_window_size}; }
