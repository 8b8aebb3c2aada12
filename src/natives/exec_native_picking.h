// The picking natives: whether a shape with a selection id is under the mouse (answered from the last
// OpenGL picking pass, registering the id for the next one) and whether anything is drawn at a screen point
// (read from the window's depth buffer). Both write the distance from the eye, -1 when not touched. Without
// an OpenGL window (the software rasteriser) both answer false.
#pragma once

#include <cstdint>

// The OpenGL calls of the picking natives, behind a seam that tests replace.
class CPickingGL {
 public:
  virtual ~CPickingGL() = default;
  // Whether the current window draws through OpenGL with its context.
  virtual bool Ready();
  // The depth (0..1) of pixel (x, y) of the current window's depth buffer, y from the bottom.
  virtual float Read_depth(int32_t x, int32_t y);

  // The seam in use; the real one unless a test installed another.
  static CPickingGL& Current();
  // Installs gl (null: the real one); returns the previous one.
  static CPickingGL* Install(CPickingGL* gl);
};

// Layer tests: register id for the next picking pass of the layer and answer from the last one; when id
// was selected, *distance becomes its distance from the eye, else it is left as it was.
bool IsNormalShapeTouched(int32_t id, float* distance);
bool IsOverlayShapeTouched(int32_t id, float* distance);
bool IsUnderlayShapeTouched(int32_t id, float* distance);

// "is_shape_touched"(id, [layer], out distance) and "is_any_shape_touched"(point, out distance).
void Eval_is_shape_touched();
void Eval_is_any_shape_touched();
