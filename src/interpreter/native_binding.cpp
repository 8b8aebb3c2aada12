// The binding of engine-bound globals to their stack indices.
#include "interpreter/native_binding.h"

#include <algorithm>
#include <iterator>

#include "render/video_settings.h"
#include "foundation/errors.h"
#include "host/standard_arguments.h"
#include "interpreter/native_params.h"
#include "interpreter/typed_access.h"
#include "program/addrs.h"

int32_t native_model_data_indices[kNativeModelKinds];
int32_t native_render_data_indices[kNativeRenderKinds];

namespace {

// The withdrawn render kinds and the one that no global has.
constexpr int32_t kObsoleteLogoKind = 14;
constexpr int32_t kObsoleteFrameKind = 15;
constexpr int32_t kUnusedRenderKind = 24;

// The first binding of "width" or "height" gives the default window size, unless an option gave it.
void Take_default_size(int32_t* size, long stack_index) {
  int32_t value = 0;
  if (*size == 0 && Found_integer(&value, Stack_index_to_addr(static_cast<int32_t>(stack_index)))) *size = value;
}

// Writes a value into the global bound to a render kind, if one is.
void Set_bound_integer(int32_t kind, int32_t value) {
  int32_t index = native_render_data_indices[kind];
  if (index != 0) Set_global_integer(index, value);
}

}  // namespace

void Init_assign_native_model() {
  std::fill(std::begin(native_model_data_indices), std::end(native_model_data_indices), 0);
}

void Init_assign_native_render() {
  std::fill(std::begin(native_render_data_indices), std::end(native_render_data_indices), 0);
}

void Set_native_model_data_index(int32_t kind, long stack_index) {
  if (kind < 0 || kind >= kNativeModelKinds) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "native model data kind %d", kind);
    return;
  }
  native_model_data_indices[kind] = static_cast<int32_t>(stack_index);
}

void Set_native_render_data_index(int32_t kind, long stack_index) {
  if (kind == kObsoleteLogoKind) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Ahhh!!!  Not the logo!");
    return;
  }
  if (kind == kObsoleteFrameKind) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Ahhh!!!  Not the frame!");
    return;
  }
  if (kind < 0 || kind >= kNativeRenderKinds || kind == kUnusedRenderKind) {
    OVError(kErrBadCase, 0, __FILE__, __LINE__, "native render data kind %d", kind);
    return;
  }
  native_render_data_indices[kind] = static_cast<int32_t>(stack_index);
  if (kind == kNativeWidthKind) Take_default_size(&g_h_size, stack_index);
  if (kind == kNativeHeightKind) Take_default_size(&g_v_size, stack_index);
}

void ProcessStandardArguments() {
  if (s_StandardArguments.width_set) Set_bound_integer(kNativeWidthKind, s_StandardArguments.width);
  if (s_StandardArguments.height_set) Set_bound_integer(kNativeHeightKind, s_StandardArguments.height);
}
