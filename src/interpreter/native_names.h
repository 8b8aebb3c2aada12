// The name tables of the engine-bound globals and the coordinate kinds of the mouse natives.
#pragma once

// Make the name tables of the model and render kinds.
void Init_native_model();
void Init_native_render();

// Fills the coordinate kinds of the mouse natives.
void Init_native_system();
