// Textures as the backends and materials see them.
#pragma once

#include <cstdint>

class image_type;

// A texture over an image, shared by the materials that hold it.
struct z_texture_type {
  image_type* image = nullptr;  // the image drawn, or null
  bool complete = false;        // the image is ready for drawing
  bool changed = false;         // the backend copy must be refreshed from the image
  uint32_t backend_data = 0;    // the OpenGL texture name, 0 when there is none
  bool transparent = false;     // alpha values below 255 were found (the software rasteriser: an alpha plane)
  bool interpolate = false;     // linear filtering
  bool mipmap = false;          // mipmapped
  bool repeat = false;          // repeated rather than clamped texture coordinates
  int32_t references = 0;       // the holders

  // A holder more.
  void AddRef();

  // A holder less.
  void Release();

  // Releases every texture's backend copy; the textures survive.
  static void CleanupTextures();
  // Completes the textures whose images have loaded; none is listed as loading yet.
  static void UpdateTextures();
};
