// The bodies of shape and picture calls: the object a call builds or finds in the shape instance cache, and
// its instancing into the caller's open object.
//
// A shape's body starts from unit transformations and default attributes; whatever it does to them, the
// caller's context is back once the object is closed. The call's return and after statements run in the
// caller's context: after statements see the frame of the object's extent box.
#include <string>

#include "foundation/errors.h"
#include "interpreter/exec_graphics.h"
#include "interpreter/interpret.h"
#include "interpreter/shape_cache.h"
#include "interpreter/statements.h"
#include "modeller/extents.h"
#include "interpreter/native_services.h"
#include "interpreter/native_object.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/stmts.h"
#include "render/object_identity.h"
#include "render/scene_objects.h"

namespace {

trans_type& Model_top() { return model_trans_stack_ptr->levels[model_trans_stack_ptr->height]; }

int32_t Object_id(const code_type* code) { return code->code_data ? code->code_data->object_id : 0; }

// The object that a shape built earlier from the same parameter values; never one for a picture.
object_decl_type* Cached_object(const code_type* code) {
  switch (code->kind) {
    case shape:
      return Find_method_inst_data(Object_id(code), code->params_size);
    case picture:
      return nullptr;
    case verb:
    case question:
    case constructor:
    case destructor:
    case shader:
    case anim:
      break;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "code kind %d", static_cast<int>(code->kind));
  return nullptr;
}

// Runs the body in a new object, from unit transformations and default attributes, and caches the object
// when its parameters are plain values.
object_decl_type* Build_object(code_type* code) {
  int32_t id = Object_id(code);
  native_services.put_trans_stack();
  native_services.put_shader_trans_stack();
  Begin_model_context();
  Init_model_context();
  object_decl_type* object = New_object();
  std::string name;
  if (Found_code_debug_name(code, &name)) Name_object(name.c_str());
  param_type* params = Get_params(code->params_size);
  Interpret_decls(code->local_decls);
  Interpret_stmts(code->body_stmts);
  object->method_id = id;
  if (id == 0 || Found_externalities(params)) {
    Free_params(&params);
  } else {
    Add_method_inst_data(params, object, id);
  }
  End_object();
  End_model_context();
  object->method_id_again = id;
  return object;
}

// Instances the object with the model transformation after the call's after statements acted in the frame
// of its extent box: unchanged, the object lies as without them. The object is held meanwhile: a picture or
// query that the statements run ends a group, which would free it as nothing reaches it yet.
void Instance_in_box_frame(stmt_type* stmt, object_decl_type* object) {
  trans_type model = Model_top();
  trans_type cube_to_box;
  Extent_box_trans(&cube_to_box, object->extent_box);
  trans_type box = cube_to_box;
  Transform_trans(&box, &model);
  Model_top() = box;
  native_services.put_trans();
  native_services.put_shader_trans();
  Hold_object(object->id);
  Interpret_return_stmts(stmt->method.return_stmts);
  Interpret_return_stmts(stmt->method.after_stmts);
  Release_held_object();
  native_services.get_trans();
  native_services.get_shader_trans();
  trans_type moved = Model_top();
  if (Equal_trans(&moved, &box)) {
    Inst_geom_object(object, model);
    return;
  }
  trans_type placed;
  Inverse_trans(&placed, &cube_to_box);
  Transform_trans(&placed, &moved);
  Inst_geom_object(object, placed);
}

}  // namespace

bool Found_code_debug_name(const code_type* code, std::string* name) {
  const decl_attributes_type* attributes = code->decl ? Get_decl_attributes(code->decl) : nullptr;
  if (!attributes) return false;
  Get_decl_attributes_name(name, attributes);
  return true;
}

void Interpret_object(stmt_type* stmt, code_type* code) {
  Get_model_context();
  object_decl_type* object = Cached_object(code);
  if (!object) object = Build_object(code);
  if (stmt->method.after_stmts) {
    Instance_in_box_frame(stmt, object);
    return;
  }
  Inst_geom_object(object, Model_top());
  Interpret_return_stmts(stmt->method.return_stmts);
}

// A light native makes its colour parameter the current colour. The light takes that colour, whatever the
// applet's "color" holds, and so do the shapes that follow it in its caller's scope.
void Interpret_native_object(stmt_type* stmt, code_type* code) {
  native_object_inst_ptr = nullptr;
  native_services.exec(code->decl->data.native_index);
  object_inst_type* inst = native_object_inst_ptr;  // the statements may place native shapes of their own
  native_object_inst_ptr = nullptr;
  bool light = inst && Is_light(inst->kind);
  color_type light_color = Top_attributes(model_attr_stack_ptr)->color;
  Interpret_return_stmts(stmt->method.return_stmts);
  Interpret_return_stmts(stmt->method.after_stmts);
  Get_model_context();
  if (light) {
    Set_color_attributes(Top_attributes(model_attr_stack_ptr), light_color);
    Set_saved_color(light_color);
  }
  Inst_geom_prim(inst);
}
