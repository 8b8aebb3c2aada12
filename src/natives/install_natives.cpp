// Binds the natives into the layers below that call them.
#include "natives/install_natives.h"

#include "interpreter/native_services.h"
#include "natives/bullet_engine.h"
#include "natives/exec_native_physics.h"
#include "natives/exec_native_xml.h"
#include "natives/native_copies.h"
#include "natives/native_exec.h"
#include "render/frame_physics.h"

namespace {

// Serves as the interpreter's init service, so one call prepares the general, XML and physics
// natives in that order. The XML step also drops the handlers left by the previous run.
void Init_natives_run() {
  Init_exec_native();
  Init_exec_native_xml();
  Init_exec_native_physics();
}

}  // namespace

// Only stores function pointers; no native runs here. Both tables are assigned whole, so an entry
// set earlier does not survive a second call.
void Install_natives() {
  native_services = {.init = Init_natives_run,
                     .exec = Exec_native_method,
                     .bind = Set_native_data_index,
                     .get_trans = Get_trans_data,
                     .put_trans = Put_trans_data,
                     .get_shader_trans = Get_shader_trans_data,
                     .put_shader_trans = Put_shader_trans_data,
                     .put_trans_stack = Put_trans_stack_data,
                     .put_shader_trans_stack = Put_shader_trans_stack_data,
                     .get_attributes = Get_attributes_data,
                     .put_attributes = Put_attributes_data,
                     .get_picture = Get_picture_data};
  // Both entries are plain function pointers to class functions, so no engine object is passed
  // along.
  frame_physics = {.step = CBulletEngine::run, .draw = CBulletEngine::render};
}
