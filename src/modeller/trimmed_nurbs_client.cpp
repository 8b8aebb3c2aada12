// The trimmed-NURBS client table: the kit's four operations as start-up binds them for the natives.
#include "modeller/trimmed_nurbs_client.h"

#include "foundation/errors.h"
#include "foundation/exit.h"
#include "host/component_load.h"

// Binds the linked kit's four functions into one global table: InitTrimmedNURBSLoad passes
// nurbs_component_load, which hands the kit the host's table before the entries are filled, and
// registers the exit handler that empties them.
TrimmedNurbsTable trimmed_nurbs = {};

bool trimmed_nurbs_client_init(ComponentLoadProc load, ComponentUnloadProc, ComponentGetProcProc) {
  trimmed_nurbs = {};
  // nurbs_component_load answers null even when it has done its work, so the result cannot serve
  // as a success test.
  load("trimmed_nurbs", 1, 1);
  trimmed_nurbs = {trimmed_nurbs_tesselate_trimmed_nurbs, trimmed_nurbs_create_nurbs_curve,
                   trimmed_nurbs_evaluate_nurbs_curve, trimmed_nurbs_destroy_nurbs_curve};
  return true;
}

void trimmed_nurbs_client_shutdown(void*) { trimmed_nurbs = {}; }

void* nurbs_component_load(const char*, int32_t, int32_t) {
  nurbs_component_client_init(Component_host_table());
  return nullptr;
}

void InitTrimmedNURBSLoad() {
  if (!trimmed_nurbs_client_init(nurbs_component_load, component_unload, component_get_proc)) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "Could not load trimmed nurbs library");
  }
  OVAtExit(trimmed_nurbs_client_shutdown, nullptr, "trimmed_nurbs_client_shutdown");
}
