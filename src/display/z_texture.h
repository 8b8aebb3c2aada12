// Textures as the backends and materials see them.
#pragma once

#include <cstdint>

// A texture over an image, shared by the materials that hold it.
struct z_texture_type {
  bool transparent = false;  // the image has alpha values below 255
  int32_t references = 0;    // the holders

  // A holder more.
  void AddRef();

  // A holder less.
  void Release();

  // Releases every texture's backend copy; the textures survive.
  static void CleanupTextures();
};
