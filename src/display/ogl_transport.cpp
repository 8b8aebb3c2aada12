// The OpenGL rasteriser's entry: until OpenGL drawing is built it never prepares, so the software rasteriser
// serves every window.
#include "display/ogl_transport.h"

bool Prepare_transport_ogl() { return false; }

bool Close_transport_ogl(bool) { return false; }

bool Open_ogl_window(backend_window*) { return false; }
