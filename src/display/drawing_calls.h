// A record of the drawing services that are not built yet: their least versions note each call (its name,
// the surface or record it concerns and one value) so that tests can check what a traversal asked for.
#pragma once

#include <cstdint>
#include <vector>

// One call.
struct drawing_call_type {
  const char* name;     // the service's name
  const void* subject;  // the surface or record it concerns, or null
  int32_t value;        // its main flag or number, 0 when it has none
};

// Forgets the record and starts recording (tests); until then nothing is recorded, so a running player's
// frames never grow it.
void Init_drawing_calls();

// Appends a call while recording.
void Record_drawing_call(const char* name, const void* subject, int32_t value);

// The calls since Init_drawing_calls.
const std::vector<drawing_call_type>& Drawing_calls();
