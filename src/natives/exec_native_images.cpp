// The image natives.
#include "natives/exec_native_images.h"

#include <cmath>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "interpreter/engine_objects.h"
#include "interpreter/native_params.h"
#include "interpreter/operand_stack.h"
#include "interpreter/typed_access.h"
#include "natives/native_digests.h"
#include "natives/native_exec.h"
#include "interpreter/native_object.h"
#include "host/images.h"

namespace {

// Applets newer than this pass digests, the required flag and the coordinate mode.
constexpr unsigned kDigestVersion = 2;

// The coordinate modes of "image get_color".
enum color_mode_type : int32_t {
  kPixelCoordinates = 1,     // x and y name a pixel
  kFractionCoordinates = 2,  // x and y are fractions of the width and height
};

void Destroy_image(void* object) { delete static_cast<image_type*>(object); }

// The image of parameter 1.
image_type* Image_param(long* counter) { return Get_image_object(Get_memref_param(counter)); }

// A coordinate truncated toward zero; -1 (outside every image) when it is out of range or not a number.
int32_t Pixel_coordinate(float value) {
  // The comparison is negated so that a NaN, which fails every comparison, also gives -1. It must
  // come before the cast, because converting a NaN or an out-of-range float to an integer is
  // undefined. Truncation takes 2.9 to 2, and -0.5 to 0 rather than to -1.
  if (!(std::fabs(value) < float(kMaxImageSide))) return -1;
  return int32_t(value);
}

color_type Color_of(pixel_color_type pixel) {
  // Each channel value is an index into one table shared by red, green and blue.
  const auto& table = pixel_color_to_color_array;
  return {table[pixel.red], table[pixel.green], table[pixel.blue]};
}

}  // namespace

// The address of this record marks an object as an image: creation, lookup and release must all
// pass this same one.
const engine_object_class_type image_object_class = {"image", Destroy_image};

image_type* Get_image_object(int32_t object) {
  return static_cast<image_type*>(Get_engine_object(Native_object_id(object), &image_object_class));
}

void Exec_new_image() {
  long counter = 1;
  int32_t object = Get_memref_param(&counter);
  std::string name;
  Get_string_param(&name, &counter);
  std::vector<std::string> digests;
  bool required = true;
  // Parameters are read in order through the counter, so these two may be read only when the
  // applet passes them. Version 2 keeps an empty digest list and required true; version 3 reads
  // both.
  if (Applet_version_at_least(kDigestVersion + 1)) {
    digests = Get_digest_list_param(&counter, "image new");
    required = Get_boolean_param(&counter);
  }
  Set_native_object(object, new image_type(name.c_str(), true, required, &digests), &image_object_class);
}

void Eval_get_color_image() {
  long counter = 1;
  const image_type* image = Image_param(&counter);
  float x = Get_scalar_param(&counter);
  float y = Get_scalar_param(&counter);
  if (Applet_version_at_least(kDigestVersion + 1)) {
    int32_t mode = Get_integer_param(&counter);
    // Fractions are scaled to pixels here, so both modes share the lookup below: x = 0.5 on an
    // image 200 wide becomes 100.
    if (mode == kFractionCoordinates) {
      x *= float(image->Effective().width);
      y *= float(image->Effective().height);
    } else if (mode != kPixelCoordinates) {
      OVError(kErrInternal, 0, __FILE__, __LINE__, "Bad value passed to Exec_get_color_image.");
      return;
    }
  }
  // This flag follows the optional mode, so it is parameter 4 for version 2 and parameter 5 from
  // version 3 on.
  bool interpolate = Get_boolean_param(&counter);
  // Interpolation gets the coordinates with their fractional part; the plain lookup gets them
  // truncated to whole pixels.
  pixel_color_type pixel = interpolate ? image->InterpolateColor(x, y)
                                       : image->GetColor({Pixel_coordinate(x), Pixel_coordinate(y)});
  Push_color_operand(Color_of(pixel));
}

void Exec_free_image() {
  long counter = 1;
  delete static_cast<image_type*>(Release_native_object(Get_memref_param(&counter), &image_object_class));
}

void Eval_image_get_dimensions() {
  long counter = 1;
  // These are the same sizes that scale fractions in Eval_get_color_image, so an applet can
  // convert between the two modes with them.
  const image_type& image = Image_param(&counter)->Effective();
  Push_vector_operand({float(image.width), float(image.height), 0});
}

void Eval_image_download_status() {
  long counter = 1;
  Push_integer_operand(Image_param(&counter)->DownloadStatus());
}

void Exec_image_finish_loading() {
  long counter = 1;
  Image_param(&counter)->FinishLoading();
}
