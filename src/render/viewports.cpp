// Viewports: the view pyramid of a perspective projection.
#include "render/viewports.h"

#include "foundation/errors.h"
#include "foundation/memory.h"

viewport_type* current_viewport_ptr = nullptr;

namespace {

// Fills a perspective viewport: the half-extents at depth 1 are those of the screen box grown by half a
// pixel, divided by the eye distance.
void Make_perspective_viewport(viewport_type* viewport, const projection_type* projection) {
  double distance = projection->eye_distance[1];
  float h = float((projection->width + 0.5) * 0.5 / projection->aspect_ratio / distance);
  float v = float((projection->height + 0.5) * 0.5 / distance);
  viewport->kind = perspective;
  viewport->pyramid = To_view_pyramid(h, v);
  viewport->clip_pyramid = viewport->pyramid;
}

}  // namespace

void Init_viewports() { Free_viewport(&current_viewport_ptr); }

viewport_type* New_viewport(projection_type* projection) {
  if (!Check_perspective(projection->kind)) return nullptr;
  auto* viewport = static_cast<viewport_type*>(OVMalloc(sizeof(viewport_type)));
  Check_allocation(viewport, __FILE__, __LINE__);
  Make_perspective_viewport(viewport, projection);
  return viewport;
}

pyramid_type To_view_pyramid(float h, float v) {
  return To_pyramid(zero_vector, {-h, 1.0f, -v}, {h, 1.0f, -v}, {-h, 1.0f, v}, {h, 1.0f, v});
}

void Free_viewport(viewport_type** viewport) {
  OVFree(*viewport);
  *viewport = nullptr;
}
