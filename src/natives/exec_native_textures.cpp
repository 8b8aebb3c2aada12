// The texture natives.
#include "natives/exec_native_textures.h"

#include "render/z_texture.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/exec_native_images.h"
#include "interpreter/native_object.h"
#include "host/images.h"

namespace {

// What the status natives answer for an object without a texture.
constexpr int32_t kNoTextureStatus = 2;
// The two defaults differ, 2 for the status and 4 for the download status, so they must not be
// interchanged.
constexpr int32_t kNoTextureDownloadStatus = 4;

// The texture of parameter 1, or null.
z_texture_type* Texture_param(long* counter) {
  return static_cast<z_texture_type*>(Get_native_object(Get_memref_param(counter), &texture_object_class));
}

}  // namespace

void Exec_new_texture() {
  long counter = 1;
  int32_t object = Get_memref_param(&counter);
  int32_t image_object = Get_memref_param(&counter);
  bool first = Get_boolean_param(&counter);
  bool second = Get_boolean_param(&counter);
  bool third = Get_boolean_param(&counter);
  // A nil image object gives a texture object without a texture: field 2 becomes 0, and the status
  // natives then answer their defaults.
  if (image_object == 0) {
    Set_memref_integer(object, kNativeObjectField, 0);
    return;
  }
  // The texture gets a heap copy of its own, so the applet's image object keeps its image. The
  // pointer is handed to Create and must not be used or deleted here afterwards.
  image_type* copy = new image_type(*Get_image_object(image_object));
  Set_native_object(object, z_texture_type::Create(copy, first, second, third), &texture_object_class);
}

void Exec_free_texture() {
  long counter = 1;
  // Release_native_object takes the texture away from the object and returns it, or null when
  // there is none. The reference that the object held is then dropped by Release.
  auto* texture = static_cast<z_texture_type*>(Release_native_object(Get_memref_param(&counter), &texture_object_class));
  if (texture) texture->Release();
}

void Eval_texture_status() {
  long counter = 1;
  z_texture_type* texture = Texture_param(&counter);
  Push_integer_operand(texture ? int32_t(texture->txStatus()) : kNoTextureStatus);
}

void Exec_texture_finish_loading() {
  long counter = 1;
  if (z_texture_type* texture = Texture_param(&counter)) texture->FinishLoading();
}

void Eval_texture_download_status() {
  long counter = 1;
  z_texture_type* texture = Texture_param(&counter);
  Push_integer_operand(texture ? texture->DownloadStatus() : kNoTextureDownloadStatus);
}
