// Textures as the backends see them.
#pragma once

// A texture over an image.
struct z_texture_type {
  bool transparent;  // the image has alpha values below 255

  // Releases every texture's backend copy; the textures survive.
  static void CleanupTextures();
};
