// Linked into the test programs that open windows or draw: the display library is bound before any test, as
// the programs bind it at start-up.
#include "display/install_display.h"

namespace {

const bool display_installed = (Install_display(), true);

}  // namespace
