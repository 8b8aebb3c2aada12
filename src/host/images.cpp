// Images: local bytes or a shared download, detached on modification.
#include "host/images.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "foundation/errors.h"
#include "foundation/exit.h"
#include "foundation/memory.h"
#include "host/resource_loader.h"

namespace {

// Backs an image either with its own zero-filled byte arrays or with a counted reference to a
// download. Colour and alpha queries go through Effective, which picks the download's decoded
// image once there is one. Giving an image an alpha plane it lacks, or dropping one, first goes
// through PrepForModification, which swaps the reference for a private copy. The fields are raw
// pointers, so each constructor runs Clear before anything can reach Destroy.
uint8_t* Allocate_bytes(int64_t count) {
  if (count == 0) return nullptr;
  auto* block = static_cast<uint8_t*>(OVCalloc(size_t(count), 1));
  Check_allocation(block, __FILE__, __LINE__);
  return block;
}

uint8_t* Copy_of(const uint8_t* bytes, int64_t count) {
  // Null stays null, so a copy of an image without alpha has no alpha either.
  if (bytes == nullptr) return nullptr;
  uint8_t* copy = Allocate_bytes(count);
  if (copy != nullptr) std::memcpy(copy, bytes, size_t(count));
  return copy;
}

// One side is widened first, so the product is computed in 64 bits even before the size limits
// have been checked.
int64_t Pixel_count(const image_type& image) { return int64_t(image.width) * image.height; }

// x truncated toward zero, far outside any image when it is not finite.
int64_t Truncated(float x) {
  if (!std::isfinite(x)) return -(int64_t(1) << 40);
  // Clamped before the cast because converting a value beyond the range of int64_t is undefined.
  // The bound also leaves room for the caller to add 1.
  return int64_t(std::clamp(double(x), -1e12, 1e12));
}

}  // namespace

image_type::image_type(int width, int height) {
  Clear();
  SetSizeElems(width, height);
  Allocate_pixels();
}

image_type::image_type(pixel_type size) : image_type(size.h, size.v) {}

image_type::image_type(const char* name, bool, bool required, std::vector<std::string>* digests) {
  Clear();
  resource = ResourceLoader::Instance()->LoadImageAsync(name, true, required, digests);
}

image_type::image_type(const image_type& other) {
  // Assignment starts by destroying the old contents, so the fields must already be cleared or it
  // would free garbage pointers.
  Clear();
  *this = other;
}

image_type& image_type::operator=(const image_type& other) {
  if (this == &other) return *this;
  // Giving up this image's reference first is harmless even when both share one resource, since
  // other still holds its own.
  Destroy();
  if (other.resource != nullptr) {
    other.resource->AddRef();
    resource = other.resource;
  } else {
    Copy_bytes(other);
  }
  return *this;
}

image_type::~image_type() { Destroy(); }

void image_type::Clear() {
  width = height = max_h = max_v = 0;
  pixels = alpha = nullptr;
  resource = nullptr;
}

void image_type::Destroy() {
  if (resource != nullptr) resource->Release();
  OVFree(pixels);
  OVFree(alpha);
  pixels = alpha = nullptr;
  resource = nullptr;
}

void image_type::SetSizeElems(int new_width, int new_height) {
  width = std::max(new_width, 0);
  height = std::max(new_height, 0);
  // An empty image and one a single column wide both get 0 here, so max_h cannot tell them apart.
  max_h = std::max(width - 1, 0);
  max_v = std::max(height - 1, 0);
}

void image_type::Allocate_pixels() {
  if (width > kMaxImageSide || height > kMaxImageSide || Pixel_count(*this) > kMaxImagePixels) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "image size out of range.");
    OVExit(-1);
  }
  // The block comes zeroed, which is what makes a new image black. With a side of 0 nothing is
  // allocated and pixels stays null.
  pixels = Allocate_bytes(Pixel_count(*this) * 3);
}

void image_type::Copy_bytes(const image_type& other) {
  SetSizeElems(other.width, other.height);
  pixels = Copy_of(other.pixels, Pixel_count(other) * 3);
  alpha = Copy_of(other.alpha, Pixel_count(other));
}

void image_type::FinishLoading() {
  ResourceLoader::Instance()->Enable(true);
  if (resource != nullptr) resource->BlockUntilDone();
}

int image_type::DownloadStatus() const { return resource == nullptr ? 2 : resource->dlStatus(); }

image_status_type image_type::ImageStatus() const {
  if (resource == nullptr) return image_ready;
  switch (resource->dlStatus()) {
    case 1: return image_loading;
    case 2: return image_ready;
    case 3: return image_rejected;
    default: return image_failed;
  }
}

// Waits for the download first, so that the decoded image (if any) is complete when copied.
void image_type::PrepForModification() {
  if (resource == nullptr) return;
  FinishLoading();
  ImageObject* held = resource;
  // Destroy drops this image's own reference, possibly the last one. The extra reference keeps the
  // resource and its decoded image alive until the bytes are copied.
  held->AddRef();
  Destroy();
  // Destroy leaves the sizes alone, so they are zeroed here for the case where there is no decoded
  // image to copy.
  SetSizeElems(0, 0);
  if (const image_type* decoded = held->DecodedImage()) Copy_bytes(*decoded);
  held->Release();
}

const image_type& image_type::Effective() const {
  if (resource == nullptr) return *this;
  const image_type* decoded = resource->DecodedImage();
  return decoded == nullptr ? *this : *decoded;
}

bool image_type::HaveAlpha() const { return Effective().alpha != nullptr; }

uint8_t* image_type::AddAlpha() {
  if (HaveAlpha()) return Effective().alpha;
  PrepForModification();
  alpha = Allocate_bytes(Pixel_count(*this));
  return alpha;
}

void image_type::RemoveAlpha() {
  if (!HaveAlpha()) return;
  PrepForModification();
  OVFree(alpha);
  alpha = nullptr;
}

pixel_color_type image_type::GetColor(const pixel_type& pixel) const {
  const image_type& image = Effective();
  if (image.pixels == nullptr || pixel.h < 0 || pixel.v < 0 || pixel.h >= image.width || pixel.v >= image.height)
    return black_pixel;
  // In an image 10 wide, pixel (3, 2) is number 3 + 2 * 10 = 23 and starts at byte 69.
  const uint8_t* p = image.pixels + (pixel.h + int64_t(pixel.v) * image.width) * 3;
  return {p[0], p[1], p[2]};
}

pixel_color_type image_type::InterpolateColor(float x, float y) const {
  // A coordinate that is not a number or infinite lies outside every image, as for GetColor.
  if (!std::isfinite(x) || !std::isfinite(y)) return black_pixel;
  int64_t i = Truncated(x), j = Truncated(y);
  auto color_at = [this](int64_t h, int64_t v) {
    // Checked before narrowing to 32 bits, where a huge coordinate could wrap round to a valid
    // one; GetColor then checks the real size.
    bool inside = h >= 0 && v >= 0 && h < kMaxImageSide && v < kMaxImageSide;
    return inside ? GetColor({int32_t(h), int32_t(v)}) : black_pixel;
  };
  pixel_color_type c00 = color_at(i, j), c10 = color_at(i + 1, j);
  pixel_color_type c01 = color_at(i, j + 1), c11 = color_at(i + 1, j + 1);
  // Each weight is the distance to the opposite neighbour: x = 2.25 gives i = 2, fx = 0.25 and gx
  // = 0.75, so the nearer column 2 counts three times as much as column 3.
  float fx = x - float(i), gx = float(i) + 1 - x, fy = y - float(j), gy = float(j) + 1 - y;
  // The channel is passed as a member pointer so that one formula serves red, green and blue.
  auto blend = [&](uint8_t pixel_color_type::*channel) {
    const auto& table = pixel_color_to_color_array;
    float value = gy * (gx * table[c00.*channel] + fx * table[c10.*channel]) +
                  fy * (gx * table[c01.*channel] + fx * table[c11.*channel]);
    return uint8_t(std::clamp(value * 255.0f, 0.0f, 255.0f));
  };
  return {blend(&pixel_color_type::red), blend(&pixel_color_type::green), blend(&pixel_color_type::blue)};
}

AnimatedImage::~AnimatedImage() {
  for (frame_type& frame : frames_) delete frame.image;
}

void AnimatedImage::AppendFrame(image_type* image, int duration) { frames_.push_back({image, duration}); }

void AnimatedImage::IncrementFrame() {
  if (frames_.empty()) {
    current_ = -1;
    return;
  }
  // The index starts at -1, so the first call selects frame 0. With three frames it runs -1, 0, 1,
  // 2, 0.
  current_ = current_ + 1 >= int32_t(frames_.size()) ? 0 : current_ + 1;
}
