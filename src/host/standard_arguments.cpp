// The standard command-line options that reach the applet.
#include "host/standard_arguments.h"

#include "interpreter/typed_access.h"
#include "interpreter/native_binding.h"

STANDARD_ARGUMENTS s_StandardArguments;

namespace {

// Writes a value into the global bound to a render kind, if one is.
void Set_bound_integer(int32_t kind, int32_t value) {
  int32_t index = native_render_data_indices[kind];
  if (index != 0) Set_global_integer(index, value);
}

}  // namespace

void Init_standard_arguments() { s_StandardArguments = STANDARD_ARGUMENTS{}; }

void ProcessStandardArguments() {
  if (s_StandardArguments.width_set) Set_bound_integer(kNativeWidthKind, s_StandardArguments.width);
  if (s_StandardArguments.height_set) Set_bound_integer(kNativeHeightKind, s_StandardArguments.height);
}
