// The trimmed-NURBS client table: the kit's four operations as start-up binds them for the natives.
#pragma once

#include <cstdint>

#include "host/component_client.h"
#include "modeller/trimmed_nurbs.h"

// The four entries, in this order; all null while the kit is not bound.
struct TrimmedNurbsTable {
  TessellateTrimmedNurbsProc tesselate_trimmed_nurbs;  // tessellate a trimmed surface
  CreateNurbsCurveProc create_nurbs_curve;             // create a curve
  EvaluateNurbsCurveProc evaluate_nurbs_curve;         // evaluate a curve
  DestroyNurbsCurveProc destroy_nurbs_curve;           // destroy a curve
};

extern TrimmedNurbsTable trimmed_nurbs;  // the client table; an empty entry means "not loaded"

// Clears the table, calls load("trimmed_nurbs", 1, 1) (its result is not looked at) and fills the table with
// the linked kit's operations. Answers true.
bool trimmed_nurbs_client_init(ComponentLoadProc load, ComponentUnloadProc unload, ComponentGetProcProc getProc);

// The exit handler "trimmed_nurbs_client_shutdown": clears the table.
void trimmed_nurbs_client_shutdown(void* data);

// Binds the client table with the component loader's entries; registers "trimmed_nurbs_client_shutdown".
void InitTrimmedNURBSLoad();

// The load function of the linked kit: hands it the host's service table. Answers 0 (no library loaded).
void* nurbs_component_load(const char* name, int32_t reserved, int32_t interfaceVersion);
