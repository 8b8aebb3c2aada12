// The NURBS natives: an untrimmed NURBS surface tessellated by the modeller, a trimmed NURBS surface
// tessellated by the trimmed-NURBS kit through the client table `trimmed_nurbs`, and NURBS curve objects held
// by the kit. Curve objects keep the id of their kit curve in field 2 (class "NURBS curve"); 0 means none.
#pragma once

#include "modeller/trimmed_nurbs.h"

class CMesh;
struct mesh_type;

// The class of the kit curves that curve objects hold; a curve left at the end of a run is destroyed.
extern const struct engine_object_class_type nurbs_curve_class;

// The user record of the trimmed tessellation's callback.
struct trimmed_triangle_sink_type {
  CMesh* mesh;  // where the triangles go
  bool flip;    // keep the kit's normals and reverse the winding, instead of negating the normals
};

// The tessellation's callback: one triangle into the sink's CMesh (user is a trimmed_triangle_sink_type).
void AddTriangle(CallbackTriangle* triangle, void* user);

// Copies a cooked CMesh into a scene mesh: vertices (zero normal when normals are ignored, the position as
// texture point when textures are ignored, zero back texture point), edges, and each triangle t1 t2 t3 as
// the face -t1, -t3, -t2.
void Copy_cooked_mesh(const CMesh& cmesh, bool ignore_texture, bool ignore_normals, mesh_type* mesh);

void Exec_NURBS_mesh();
void Exec_trimmed_NURBS_mesh();
void Exec_new_NURBS_curve();
void Exec_evaluate_NURBS_curve();
void Exec_free_NURBS_curve();
