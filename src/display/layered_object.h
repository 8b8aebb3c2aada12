// One surface queued for a layer pass: the record of the overlay and underlay queues (the passes that
// draw them are not built yet).
#pragma once

#include "foundation/transform.h"
#include "render/attributes.h"

struct surface_type;

struct LayeredObject {
  surface_type* surface = nullptr;        // not owned; its arrays are filled
  trans_type transformation{};            // object-to-eye when queued
  object_attributes_type attributes;      // the node's own copy; its draw layer is the sort key
  LayeredObject* next = nullptr;          // the next queued object
};
