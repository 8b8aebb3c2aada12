// The dispatch of native methods, the binding of engine-bound globals and the applet-version gates.
#include "natives/native_exec.h"

#include "foundation/errors.h"
#include "natives/exec_native_collision.h"
#include "natives/exec_native_render.h"
#include "interpreter/native_binding.h"
#include "natives/native_methods.h"
#include "program/applet_tags.h"

int32_t s_cNumNativeMethods = 0;

namespace {

// The detail of error type 21: the applet names a native or a bound global that this player does not have.
constexpr const char* kNewerPlayerDetail =
    "Please visit http://www.orvantium.example/player/download to download and install the latest player.";

// The detail of error type 14: the applet relies on behaviour that this player no longer has.
constexpr const char* kOldStudioDetail =
    "This applet was produced by an old copy of Orvantium Studio. Please visit "
    "http://www.orvantium.example/studio for the latest Studio upgrade.";

}  // namespace

void Init_exec_native() {
  Init_assign_native_model();
  Init_assign_native_render();
  Init_exec_native_render();
  Init_exec_native_collision();
  int32_t rows = 0;
  while (g_NativeMethods[rows].name) rows++;
  s_cNumNativeMethods = rows;
}

void Exec_native_method(int32_t row) {
  if (row < 0 || row >= s_cNumNativeMethods) {
    OVError(kErrNewerPlayer, 0, __FILE__, __LINE__, "%s", kNewerPlayerDetail);
    return;
  }
  g_NativeMethods[row].handler();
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

void Obsolete_invalid_native_func() {
  OVError(kErrInternal, 0, __FILE__, __LINE__,
          "Obsolete and invalid native function called!  This is an invalid OVVM file.");
}

bool Applet_version_at_least(unsigned version) {
  return g_AppletTagData.GetMinAbsolutePlayerVersion() >= version;
}

void Require_applet_version(unsigned version) {
  if (!Applet_version_at_least(version)) OVError(kErrUnsupportedVersion, 0, __FILE__, __LINE__, "%s", kOldStudioDetail);
}
