// The dispatch of native methods and the binding of engine-bound globals.
#include "natives/native_exec.h"

#include "foundation/errors.h"
#include "natives/native_binding.h"
#include "natives/native_methods.h"

int32_t s_cNumNativeMethods = 0;

namespace {

// The detail of error type 21: the applet names a native that this player does not have.
constexpr const char* kNewerPlayerDetail =
    "Please visit http://www.orvantium.example/player/download to download and install the latest player.";

}  // namespace

void Init_exec_native() {
  Init_assign_native_model();
  Init_assign_native_render();
  int32_t rows = 0;
  while (g_NativeMethods[rows].name) rows++;
  s_cNumNativeMethods = rows;
}

void Exec_native_method(int32_t row) {
  if (row < 0 || row >= s_cNumNativeMethods) {
    OVError(kErrNewerPlayer, 0, __FILE__, __LINE__, "%s", kNewerPlayerDetail);
    return;
  }
  const NativeMethod& method = g_NativeMethods[row];
  if (!method.handler) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "The native %s is not built yet.", method.name);
    return;
  }
  method.handler();
}

void Set_native_data_index(int32_t number, long stack_index) {
  if (number >= 0 && number < kNativeModelKinds) {
    Set_native_model_data_index(number, stack_index);
  } else if (number >= kNativeModelKinds && number < kNativeModelKinds + kNativeRenderKinds) {
    Set_native_render_data_index(number - kNativeModelKinds, stack_index);
  } else {
    OVError(kErrNewerPlayer, 0, __FILE__, __LINE__, "%s", kNewerPlayerDetail);
  }
}
