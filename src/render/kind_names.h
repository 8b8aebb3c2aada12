// The printed names of the viewing enumerations: one lookup for every kind-to-name function.
#pragma once

#include <cstddef>
#include <cstring>

#include "foundation/errors.h"

// Copies the name of kind into buffer and returns it; a kind outside the table is an impossible case and
// leaves the buffer empty.
template <size_t N>
char* Copy_kind_name(char* buffer, const char* const (&names)[N], int kind) {
  buffer[0] = '\0';
  if (kind >= 0 && size_t(kind) < N)
    std::strcpy(buffer, names[kind]);
  else
    OVError(kErrBadCase, kind, __FILE__, __LINE__, nullptr);
  return buffer;
}
