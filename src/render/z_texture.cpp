// Textures and their two lists.
#include "render/z_texture.h"

#include <algorithm>

#include "render/backend.h"
#include "render/backend_window.h"
#include "render/video_settings.h"
#include "host/images.h"

// Keeps textures in step with their images and the backend through two lists that the constructor
// fills and the destructor empties. A texture whose image is not ready at construction waits in
// the second list until UpdateTextures finds it ready or failed; readiness sets changed. Both
// lists hold plain pointers and no references, so a texture must leave them before its memory
// goes.
std::vector<z_texture_type*> z_texture_type::sm_AllTextures;
std::vector<z_texture_type*> z_texture_type::sm_IncompleteTextures;

namespace {

void Unlist(std::vector<z_texture_type*>* list, z_texture_type* texture) {
  // Keeps the order of the rest, and a texture that is not listed changes nothing, so the
  // destructor can call this for both lists without checking.
  list->erase(std::remove(list->begin(), list->end(), texture), list->end());
}

}  // namespace

z_texture_type* z_texture_type::Create(image_type* image, bool interpolate, bool mipmap, bool repeat) {
  return new z_texture_type(image, interpolate, mipmap, repeat);
}

z_texture_type::z_texture_type(image_type* image, bool interpolate, bool mipmap, bool repeat)
    : image(image), interpolate(interpolate), mipmap(mipmap), repeat(repeat) {
  sm_AllTextures.push_back(this);
  // A texture without an image has nothing to wait for: it stays incomplete and is not polled.
  if (!image) return;
  if (image->ImageStatus() == image_ready)
    complete = true;
  else
    sm_IncompleteTextures.push_back(this);
}

z_texture_type::~z_texture_type() {
  Unlist(&sm_AllTextures, this);
  Unlist(&sm_IncompleteTextures, this);
  // The backend copy goes while the image still exists; the image is deleted last.
  backend.Delete_texture(this);
  delete image;
}

texture_status_type z_texture_type::txStatus() const {
  // Tested before the backend's abilities, so a missing image is reported as such even where no
  // textures are drawn.
  if (!image) return texture_no_image;
  if (!g_backend_caps.textures) return texture_no_backend;
  switch (image->ImageStatus()) {
    case image_loading:
      return texture_loading;
    case image_ready:
      return texture_ready;
    case image_rejected:
      return texture_rejected;
    case image_failed:
      return texture_no_image;
  }
  return texture_no_image;
}

int z_texture_type::DownloadStatus() const { return image ? image->DownloadStatus() : 4; }

void z_texture_type::FinishLoading() {
  if (image) image->FinishLoading();
}

void z_texture_type::Update(z_texture_type* texture) {
  if (!texture->image) return;
  switch (texture->image->ImageStatus()) {
    case image_failed:
      texture->complete = false;
      delete texture->image;
      // Cleared so that the destructor does not delete the image again; from here txStatus answers
      // texture_no_image.
      texture->image = nullptr;
      break;
    case image_ready:
      texture->complete = texture->changed = true;
      break;
    case image_loading:
    case image_rejected:
      // Returning skips the Unlist below, so the texture stays listed and the next UpdateTextures
      // looks at it again.
      return;
  }
  Unlist(&sm_IncompleteTextures, texture);
}

void z_texture_type::UpdateTextures() {
  if (sm_IncompleteTextures.empty()) return;
  // Update erases from the list itself, which would invalidate the iterators of a loop running
  // over it.
  std::vector<z_texture_type*> loading = sm_IncompleteTextures;
  for (z_texture_type* texture : loading) Update(texture);
}

void z_texture_type::Cleanup(z_texture_type* texture) { backend.Delete_texture(texture); }

void z_texture_type::CleanupTextures() {
  std::vector<z_texture_type*> all = sm_AllTextures;
  for (z_texture_type* texture : all) Cleanup(texture);
}

void Release_window_texture(backend_window* window) {
  // A nested call for the same window finds null here and releases nothing, so the window's one
  // reference is given up once.
  z_texture_type* released = window->current_texture;
  window->current_texture = nullptr;
  if (released) released->Release();
}
