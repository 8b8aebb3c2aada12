// The binding of engine-bound globals: for each model and render kind, the stack index of the applet global
// that holds it.
#pragma once

#include <cstdint>

// The number of model kinds (0-24) and of render kinds (0-57); a declaration's native-data number names
// model kind n below 25 and render kind n - 25 above.
constexpr int32_t kNativeModelKinds = 25;
constexpr int32_t kNativeRenderKinds = 58;

// The render kinds that the engine reads outside the copies of the picture data.
constexpr int32_t kNativeWidthKind = 8;         // "width": the picture's width in pixels
constexpr int32_t kNativeHeightKind = 9;        // "height": the picture's height in pixels
constexpr int32_t kNativeFrameNumberKind = 20;  // "frame_number": the frame being drawn
constexpr int32_t kNativeColorKind = 22;        // "color": the current colour

// The bound stack index of each kind; 0 while unbound (no global has stack index 0).
extern int32_t native_model_data_indices[kNativeModelKinds];
extern int32_t native_render_data_indices[kNativeRenderKinds];

// Unbind every model kind, or every render kind.
void Init_assign_native_model();
void Init_assign_native_render();

// Binds a model kind; a kind outside 0-24 is error type 17.
void Set_native_model_data_index(int32_t kind, long stack_index);

// Binds a render kind; the withdrawn kinds 14 and 15 are error type 10, kind 24 and kinds outside 0-57
// error type 17.
void Set_native_render_data_index(int32_t kind, long stack_index);

// Writes a given -width and -height into the applet's engine-bound width and height globals, when the
// applet has bound them. The first method call of a run applies it.
void ProcessStandardArguments();
