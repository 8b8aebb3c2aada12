// The records of the render traversal's queues: translucent and toolbar surfaces drawn after the opaque
// ones, and surfaces on a draw layer drawn in overlay and underlay passes of their own.
#pragma once

#include <vector>

#include "foundation/transform.h"
#include "modeller/clipping.h"
#include "render/attributes.h"

struct surface_type;

// One queued translucent surface.
struct alphaSurfaces {
  surface_type* surface = nullptr;           // not owned
  trans_type transformation{};               // object-to-eye when queued
  object_attributes_type attributes;         // the node's own copy
  std::vector<clipping_plane_type> planes;   // a copy of the clipping-plane list in force, in list order
  alphaSurfaces* next = nullptr;             // the next queued surface
};

// One queued surface.
struct LayeredObject {
  surface_type* surface = nullptr;        // not owned; its arrays are filled
  trans_type transformation{};            // object-to-eye when queued
  object_attributes_type attributes;      // the node's own copy; its draw layer is the sort key
  LayeredObject* next = nullptr;          // the next queued object
};
