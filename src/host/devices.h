// The start-up of the input devices and frame state: a least version, kept as a step of the renderer's
// start-up until the input state is built.
#pragma once

// Does nothing yet.
void Init_devices();
