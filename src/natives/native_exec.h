// The dispatch of native methods and the binding of engine-bound globals, as the interpreter calls them.
#pragma once

#include <cstdint>

// The number of rows of g_NativeMethods before its end row; counted by Init_exec_native.
extern int32_t s_cNumNativeMethods;

// Unbinds every engine-bound global and counts the rows of the native function table. Called once per run
// before any declaration runs.
void Init_exec_native();

// Runs the handler of a row; a row outside the table is error type 21 (a newer player is needed).
void Exec_native_method(int32_t row);

// Binds an engine-bound global: numbers 0-24 name model kinds, 25-82 render kinds (number - 25); any other
// number is error type 21.
void Set_native_data_index(int32_t number, long stack_index);
