// Linked into the test programs that run applets: the natives are bound before any test, as the player binds
// them at start-up.
#include "natives/install_natives.h"

namespace {

const bool natives_installed = (Install_natives(), true);

}  // namespace
