// The natives as the interpreter calls them.
#include "interpreter/native_services.h"

#include "foundation/errors.h"

namespace {

// Stands in for the natives until they are installed: starting a run or calling a native reports a
// start-up error, while binding and copying quietly do nothing.
void Report_missing_natives() {
  OVError(kErrStartup, 0, __FILE__, __LINE__, "The natives are not installed.");
}

void Exec_missing_native(int32_t) { Report_missing_natives(); }
void Bind_nothing(int32_t, long) {}
void Copy_nothing() {}

}  // namespace

constexpr native_services_type missing_native_services = {
    .init = Report_missing_natives,
    .exec = Exec_missing_native,
    .bind = Bind_nothing,
    .get_trans = Copy_nothing,
    .put_trans = Copy_nothing,
    .get_shader_trans = Copy_nothing,
    .put_shader_trans = Copy_nothing,
    .put_trans_stack = Copy_nothing,
    .put_shader_trans_stack = Copy_nothing,
    .get_attributes = Copy_nothing,
    .put_attributes = Copy_nothing,
    .get_picture = Copy_nothing};

// A modifiable copy, so that filling it in leaves the constant table as it was.
native_services_type native_services = missing_native_services;
