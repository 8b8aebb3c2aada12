// The scene lights on the backend, and the backend-lit surface path that no backend takes.
#include "render/backend_lighting.h"

#include "render/backend.h"
#include "foundation/errors.h"
#include "render/lights.h"
#include "render/render_state.h"

void Setup_backend_lighting() {
  if (!Is_lightlist_dirty()) return;
  backend.Clear_lights();
  for (light_type* light = light_list; light; light = light->next) backend.Add_light(light);
  backend.Set_ambient_light(&ambient_color);
  Unmark_lightlist_dirty();
}

void Backend_shade_surface(surface_type*, outline_kind_type, trans_stack_type*, bool, bool) {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "no backend lights surfaces");
}
