// The interpreter's answers to the renderers' applet calls (render/applet_calls.h): running a shader, the
// bound ambient colour and the bound window size.
#pragma once

// Installs the interpreter's calls in the renderers' table.
void Install_applet_calls();
