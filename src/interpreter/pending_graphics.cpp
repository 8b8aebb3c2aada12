// Least stand-ins for the graphics side of the interpreter (shapes, pictures, anims, the name tables of the
// engine-bound globals and the shape instance cache) until the renderer is built: shape and picture bodies
// run for their effects on the applet's data, and nothing is modelled or drawn; shaders run only while the
// renderer's flag says that a frame is being drawn.
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "interpreter/data_stack.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/interpret.h"
#include "interpreter/native_names.h"
#include "interpreter/shape_cache.h"
#include "interpreter/statements.h"
#include "interpreter/typed_access.h"
#include "natives/native_binding.h"
#include "natives/native_exec.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/stmts.h"
#include "render/render_state.h"

namespace {

// Released code data records, for reuse.
code_data_type* code_data_free_list = nullptr;

// Whether the three entries from stack index s hold scalars.
bool Holds_vector(long s) {
  for (long i = 0; i < 3; i++) {
    data_type entry;
    Get_global_stack(&entry, s + i);
    if (entry.kind != scalar_kind) return false;
  }
  return true;
}

// The statements that follow a shape or picture call: its return statements, then its after statements.
void Run_return_stmts(stmt_type* stmt) {
  Interpret_return_stmts(stmt->method.return_stmts);
  Interpret_return_stmts(stmt->method.after_stmts);
}

}  // namespace

void Init_exec_graphics() {
  object_decl_count = 0;
  picture_decl_count = 0;
  code_data_free_list = nullptr;
}

code_data_type* New_code_data() {
  code_data_type* data = code_data_free_list;
  if (data) {
    code_data_free_list = data->next;
  } else {
    data = static_cast<code_data_type*>(OVMalloc(sizeof(code_data_type)));
    Check_allocation(data, __FILE__, __LINE__);
  }
  *data = code_data_type{};
  data->object_id = object_decl_count;
  data->picture_number = picture_decl_count;
  return data;
}

void Free_code_data(code_data_type** data) {
  OVFree(*data);
  *data = nullptr;
}

void Save_model_context() {}
void Restore_model_context() {}
void Save_shader_inst(stmt_data_type*) {}

void Interpret_object(stmt_type* stmt, code_type* code) {
  Interpret_decls(code->local_decls);
  Interpret_stmts(code->body_stmts);
  Run_return_stmts(stmt);
}

void Interpret_native_object(stmt_type* stmt, code_type* code) {
  Exec_native_method(code->decl->data.native_index);
  Run_return_stmts(stmt);
}

void Open_picture_window(code_data_type*) {}

void Interpret_picture(stmt_type* stmt, code_type* code) {
  if (code->code_data) code->code_data->draw_count++;
  Interpret_object(stmt, code);
}

void Render_picture_window(code_data_type*) {}
void Begin_anim_context() {}
void End_anim_context() {}

bool Shaders_ok() { return rendering; }

vector_type Get_current_color() {
  long index = native_render_data_indices[kNativeColorKind];
  if (index == 0 || !Holds_vector(index)) return vector_type{0.0f, 0.0f, 0.0f};
  return Get_global_vector(index);
}

void Init_native_model() {}
void Init_native_render() {}
void Init_native_system() {}

void Init_params() {}
void Free_method_decl_data(int32_t) {}
