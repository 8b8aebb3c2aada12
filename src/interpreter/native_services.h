// The natives as the interpreter calls them: running a row of the native function table, binding the
// engine-bound globals and copying them to and from the engine's state. The natives library fills the table
// at start-up (Install_natives); until then it holds missing_native_services.
#pragma once

#include <cstdint>

struct native_services_type {
  // A run starts: unbinds every engine-bound global, counts the table's rows and resets the natives' state.
  void (*init)();
  // Runs the handler of a row of the native function table.
  void (*exec)(int32_t row);
  // Binds an engine-bound global (numbers 0-24 model kinds, 25-82 render kinds) to a stack index.
  void (*bind)(int32_t number, long stack_index);
  // Between "trans" ("shader_trans") and the top of the model (shader) transformation stack.
  void (*get_trans)();
  void (*put_trans)();
  void (*get_shader_trans)();
  void (*put_shader_trans)();
  // The top of the model (shader) transformation stack into the applet's "trans_stack" ("shader_trans_stack").
  void (*put_trans_stack)();
  void (*put_shader_trans_stack)();
  // Between the attribute globals and the top of the model attribute stack.
  void (*get_attributes)();
  void (*put_attributes)();
  // The picture settings into the engine's state.
  void (*get_picture)();
};

// The table before the natives are installed: a run's start and a native's call end the run with a start-up
// error; binding and copying do nothing.
extern const native_services_type missing_native_services;

extern native_services_type native_services;
