// The primitives the probe can build: their names, parameters and defaults.
#pragma once

#include "modeller/b_rep.h"

// Most parameters a primitive takes (the shaded triangle's three normals).
constexpr int kMaxProbeParameters = 9;

// One kind of primitive.
struct probe_primitive {
  const char* name;                       // the kind as given on the command line
  int parameter_count;                    // numbers it takes
  float defaults[kMaxProbeParameters];    // values of the numbers not given
  const char* parameters;                 // their names, for the usage text
  surface_type* (*build)(const float* parameters);  // the modeller's builder
};

// The primitive of that name, or null.
const probe_primitive* Find_probe_primitive(const char* name);

// Prints one usage line per primitive to standard error.
void Print_probe_primitives();
