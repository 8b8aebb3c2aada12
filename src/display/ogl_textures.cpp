// The OpenGL side of textures.
#include "display/ogl_textures.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <vector>

#include "render/backend_window.h"
#include "display/ogl_materials.h"
#include "display/ogl_state.h"
#include "display/ogl_transport.h"
#include "render/video_settings.h"
#include "render/z_texture.h"
#include "host/host_window.h"
#include "host/imagelib.h"
#include "host/images.h"
#include "render/materials.h"

namespace {

// A power of two has a single bit set, so n & (n - 1) clears it: 8 & 7 is 0, but 12 & 11 is 8.
// Zero would pass that test and is excluded first.
bool Power_of_two(int64_t n) { return n > 0 && (n & (n - 1)) == 0; }

GLint Min_filter(const z_texture_type& t) {
  bool mipmapped = t.mipmap && g_use_mipmap;
  if (t.interpolate) return mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
  return mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
}

// Acts on the texture bound at the time. OpenGL keeps these values in the texture object, so they
// are sent once, on creation. The magnifying filter has no mipmap forms.
void Set_parameters(const z_texture_type& t) {
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t.interpolate ? GL_LINEAR : GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Min_filter(t));
  GLint wrap = t.repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

bool Image_ready(const z_texture_type& t) { return t.image->ImageStatus() == image_ready; }

// Replaces the texture's image by one of power-of-two sides within the maximum size, when needed.
void Fit_image(z_texture_type* t, int64_t max_size) {
  const image_type& source = t->image->Effective();
  int64_t width = Ogl_texture_side(source.width, max_size), height = Ogl_texture_side(source.height, max_size);
  if (width == source.width && height == source.height) return;
  // The texture keeps its unfitted image when the new size is out of range.
  if (!Picture_size_in_range(width, height)) return;
  auto* fitted = new image_type(int(width), int(height));
  if (source.HaveAlpha()) fitted->AddAlpha();
  // Scaling has to come before the delete, as source may belong to the old image and must not be
  // read after it.
  Rescale_image(fitted, t->image);
  delete t->image;
  t->image = fitted;
  // Cleared because the flags described the old pixels; Rgba_bytes sets them again from the
  // rescaled alpha.
  t->transparent = t->ogl_transparent = false;
}

// The image's pixels as RGBA bytes; marks the texture transparent when an alpha byte is below 255.
std::vector<uint8_t> Rgba_bytes(z_texture_type* t, const image_type& image) {
  // Pixel 2, for example, moves from bytes 6 to 8 into bytes 8 to 10, with its alpha in byte 11.
  // The flags are only ever set here, not cleared, so one pixel below 255 is enough.
  size_t pixels = size_t(image.width) * size_t(image.height);
  std::vector<uint8_t> bytes(pixels * 4);
  for (size_t i = 0; i < pixels; i++) {
    std::copy_n(image.pixels + i * 3, 3, bytes.data() + i * 4);
    bytes[i * 4 + 3] = image.alpha[i];
    if (image.alpha[i] != 255) t->transparent = t->ogl_transparent = true;
  }
  return bytes;
}

// Sends the whole image: as a new level 0 (whole) or over the existing one.
void Upload(z_texture_type* t, bool whole) {
  // Works on the bound texture. An image without pixels is skipped, leaving the texture object as
  // it was.
  const image_type& image = t->image->Effective();
  if (!image.pixels || image.width < 1 || image.height < 1) return;
  // Declared out here because bytes may point into it until the upload below is done.
  std::vector<uint8_t> rgba;
  if (image.alpha) rgba = Rgba_bytes(t, image);
  const void* bytes = image.alpha ? static_cast<const void*>(rgba.data()) : image.pixels;
  GLenum format = image.alpha ? GL_RGBA : GL_RGB;
  GLint components = image.alpha ? 4 : 3;
  // Mipmaps wait until the image has loaded, so the repeated uploads of a partial image send level
  // 0 alone. This call builds every level, level 0 included, so whole does not matter to it.
  if (t->mipmap && Image_ready(*t) && g_use_mipmap) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, components, image.width, image.height, format, GL_UNSIGNED_BYTE, bytes);
  } else if (whole) {
    glTexImage2D(GL_TEXTURE_2D, 0, components, image.width, image.height, 0, format, GL_UNSIGNED_BYTE, bytes);
  } else {
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, format, GL_UNSIGNED_BYTE, bytes);
  }
}

void Create_texture_object(z_texture_type* t) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  t->backend_data = name;
  Set_parameters(*t);
  // Makes Set_ogl_material go on to Refresh_texture_object, and do so at each later use until the
  // image is ready.
  if (!Image_ready(*t)) t->changed = true;
  // Rows are tightly packed. A row of two RGB pixels is 6 bytes, but OpenGL's default alignment of
  // 4 would step 8 bytes to the next one.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  // If the query fails this stays 0, which Ogl_texture_side takes as no maximum.
  GLint max_size = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_size);
  Fit_image(t, max_size);
  Upload(t, true);
}

// The flag is cleared only once the image is ready, so a loading image is uploaded again each time
// its material is set. The object keeps its name and its parameters.
void Refresh_texture_object(z_texture_type* t) {
  if (Image_ready(*t)) t->changed = false;
  glBindTexture(GL_TEXTURE_2D, t->backend_data);
  Upload(t, false);
}

}  // namespace

// With a maximum of 256, a side of 300 grows to 512 and is halved to 256; with 2048 it stays at
// 512. A side of 0 gives 1.
int64_t Ogl_texture_side(int64_t side, int64_t max_size) {
  if (Power_of_two(side) && (max_size == 0 || side <= max_size)) return side;
  int64_t fitted = 1;
  while (fitted < side) fitted *= 2;
  while (max_size > 0 && fitted > max_size) fitted /= 2;
  return fitted;
}

void Set_ogl_material(material_type* material, bool lit) {
  backend_window* window = current_window_ptr;
  if (!window) return;
  z_texture_type* texture = material ? material->texture : nullptr;
  if (!texture || !texture->complete || !texture->image || !ogl_caps[0]) {
    Release_window_texture(window);
    return;
  }
  // The texture is already current and its image has not changed, so neither the texture object
  // nor the reference needs work.
  if (texture == window->current_texture && !texture->changed) {
    texture->transparent = texture->ogl_transparent;
    window->material_set->SetCurrent(material, lit);
    return;
  }
  // Creation comes first because it may set changed, which the next line tests.
  if (texture->backend_data == 0) Create_texture_object(texture);
  if (texture->changed) Refresh_texture_object(texture);
  texture->transparent = texture->ogl_transparent;
  // The new reference is taken before the old one is released, because both may be the same
  // texture, whose last reference could otherwise go. The window then owns the reference added
  // here.
  texture->AddRef();
  Release_window_texture(window);
  window->current_texture = texture;
}

void Delete_ogl_texture(z_texture_type* texture) {
  backend_window* window = current_window_ptr;
  if (!window) return;
  // Without a valid context there is no texture object to delete through OpenGL, so the name is
  // left alone.
  if (Is_context_valid() && texture->backend_data != 0) {
    if (glGetError() != GL_NO_ERROR) glEnd();
    GLuint name = texture->backend_data;
    glDeleteTextures(1, &name);
    glFinish();
    texture->backend_data = 0;
  }
  // Last: the window's reference may be the texture's last one.
  if (texture == window->current_texture) backend.Set_material(nullptr, false);
}

// Only the names are cleared and nothing is deleted through OpenGL. A zero backend_data is what
// makes Set_ogl_material create a new object.
void Forget_ogl_texture_names() {
  for (z_texture_type* texture : z_texture_type::sm_AllTextures) texture->backend_data = 0;
}

// Both images must already have their buffers; the destination's size decides the scale. Fit_image
// adds an alpha plane to the destination beforehand when the source has one.
void Rescale_image(image_type* destination, const image_type* source) {
  const image_type& from = source->Effective();
  const image_type& to = destination->Effective();
  imagelib_scale(from.width, from.height, from.pixels, from.alpha, to.width, to.height, to.pixels, to.alpha);
}
