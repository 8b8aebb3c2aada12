// The renderer's state that the interpreter reads.
#pragma once

// Set by the picture driver while it draws a frame: applet shaders run only then.
extern bool rendering;
