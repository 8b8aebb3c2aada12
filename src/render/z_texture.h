// Textures as the backends and materials see them: a reference-counted wrapper over an image with three
// drawing options, turned into a backend texture object on first use. Every live texture is listed in
// creation order, and those whose image is still loading in a second list that the picture driver polls
// once per frame. Engine thread only; the image itself loads on the resource loader's threads.
#pragma once

#include <cstdint>
#include <vector>

#include "host/ref_counted_object.h"

struct backend_window;
class image_type;

// What txStatus answers (4 is never given).
enum texture_status_type : int32_t {
  texture_no_backend = 1,  // the current backend draws no textures
  texture_no_image = 2,    // no image: never given, or its load failed
  texture_loading = 3,     // the image is still loading
  texture_ready = 5,       // the image is ready
  texture_rejected = 6,    // the image's digest did not match
};

class z_texture_type : public OVRefCountedObject {
 public:
  image_type* image = nullptr;  // owned; null after a failed load
  bool complete = false;        // the image is ready for drawing
  bool changed = false;         // the backend copy must be refreshed from the image
  uint32_t backend_data = 0;    // the OpenGL texture name, 0 when there is none
  bool transparent = false;     // alpha values below 255 were found (the software rasteriser: an alpha plane)
  bool interpolate = false;     // linear filtering
  bool mipmap = false;          // mipmapped
  bool repeat = false;          // repeated rather than clamped texture coordinates
  // OpenGL's own finding of alpha values below 255, put back into transparent whenever OpenGL uses the
  // texture: the software rasteriser's finding differs (an alpha plane of 255 is opaque to OpenGL).
  bool ogl_transparent = false;

  static std::vector<z_texture_type*> sm_AllTextures;         // every live texture, in creation order
  static std::vector<z_texture_type*> sm_IncompleteTextures;  // the textures whose image is loading

  // A texture with one reference.
  static z_texture_type* Create(image_type* image, bool interpolate, bool mipmap, bool repeat);

  // Lists the texture; an image that is ready makes it complete at once, else it is listed as loading.
  explicit z_texture_type(image_type* image = nullptr, bool interpolate = false, bool mipmap = false,
                          bool repeat = false);
  // Unlists the texture, deletes its backend copy and its image.
  ~z_texture_type() override;

  texture_status_type txStatus() const;
  // The image's download status; 4 without an image.
  int DownloadStatus() const;
  // Blocks until the image has finished loading.
  void FinishLoading();

  // Follows the image's load: a failure drops the image, readiness completes the texture and marks it
  // changed; either way it leaves the loading list.
  static void Update(z_texture_type* texture);
  // Updates every texture listed as loading (on a copy of the list).
  static void UpdateTextures();
  // Deletes the backend copy of one texture, or of every texture; the textures survive.
  static void Cleanup(z_texture_type* texture);
  static void CleanupTextures();
};

// The window lets go of its current texture: the pointer is cleared first, since its reference may be the last
// and the texture's end asks the current window to let go of it again.
void Release_window_texture(backend_window* window);
