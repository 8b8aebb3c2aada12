// The dispatch of native methods, the binding of engine-bound globals, and the applet-version gates that
// natives share.
#pragma once

#include <cstdint>

// The number of rows of g_NativeMethods before its end row; counted by Init_exec_native.
extern int32_t s_cNumNativeMethods;

// Unbinds every engine-bound global and counts the rows of the native function table. Called once per run
// before any declaration runs.
void Init_exec_native();

// Runs the handler of a row; a row outside the table is error type 21 (a newer player is needed), a row of
// a family this player lacks error type 10.
void Exec_native_method(int32_t row);

// Binds an engine-bound global: numbers 0-24 name model kinds, 25-82 render kinds (number - 25); any other
// number is error type 21.
void Set_native_data_index(int32_t number, long stack_index);

// The handler of the withdrawn rows: error type 10, whatever was passed.
void Obsolete_invalid_native_func();

// Whether the applet's minimum absolute player version is at least version (13 when the applet sets none).
bool Applet_version_at_least(unsigned version);

// Stops an applet older than version with error type 14; returns only when the applet is new enough.
void Require_applet_version(unsigned version);
