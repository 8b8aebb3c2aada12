// Linked into the test programs that open windows: the software rasteriser is installed before any test, as
// the programs install it at start-up.
#include "raster/t3d_backend.h"

namespace {

const bool t3d_installed = (Install_t3d_rasterizer(), true);

}  // namespace
