// Frames of the scene model turned into the ray tracer's copy: objects of primitives, placed objects, and the
// ray object structures built as a traced picture builds them.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "raytrace/intersect.h"
#include "raytrace/light_grid.h"
#include "raytrace/octree.h"
#include "raytrace/ray_scene.h"
#include "raytrace/traverse.h"
#include "raytrace/unit_lists.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/render_state.h"
#include "render/scene_objects.h"
#include "render/view_builder.h"

class RayFrames : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_object_units();
    Init_state_vars();
    Init_anim();
    Init_preview();
    Init_precalc();
    Init_intersect();
    Init_walk_voxels();
    facets = 0;
    min_object_complexity = 5;
  }
  void TearDown() override { Init_precalc(); }

 public:
  // A placement of a declared object.
  using Placed = std::pair<object_decl_type*, trans_type>;

  // An object of the given primitives (or placed objects).
  static object_decl_type* Object(std::initializer_list<object_inst_type*> prims,
                                  std::initializer_list<Placed> placed = {}) {
    object_decl_type* decl = New_object();
    for (object_inst_type* prim : prims) Inst_geom_prim(prim);
    for (const Placed& p : placed) Inst_geom_object(p.first, p.second);
    End_object();
    return decl;
  }

  // One frame: a new scene object placing the objects; its ray copy and octrees are built.
  static object_decl_type* Frame(std::initializer_list<Placed> placed) {
    Begin_object_group(1);
    object_decl_type* scene = Object({}, placed);
    Inst_geom_object(scene, unit_trans);
    End_object_group();
    Make_precalc();
    Make_voxel_space(raytracing_decls_ptr, &unit_trans);
    Next_object_group();
    return scene;
  }

  static trans_type Moved(vector_type by) {
    trans_type t = unit_trans;
    t.origin = by;
    return t;
  }

  static float Trace(vector_type from, vector_type direction, hierarchical_object_type* hit) {
    Init_hierarchical_obj(hit);
    return Primary_ray_intersection(To_ray(&from, &direction), 1e-6f, 1e38f, hit);
  }
};
