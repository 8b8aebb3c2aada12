// Textures as materials hold them: a reference count that holders raise and lower.
#pragma once

#include <cstdint>

// A texture shared by the materials that hold it.
struct z_texture_type {
  int32_t references = 0;  // the holders

  // A holder more.
  void AddRef();

  // A holder less.
  void Release();
};
