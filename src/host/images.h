// The engine's RGB images with an optional alpha plane, either filled in memory or standing for an image
// that the resource loader downloads and decodes. An image that stands for a download answers through the
// loader's decoded image (the effective image) until something modifies it; it then takes a private copy.
// Engine thread only; the resource's state is read under the resource's own lock.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/pixel_colors.h"
#include "foundation/vector.h"

class ImageObject;

// Largest image side and pixel count; larger images end the run.
constexpr int64_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = int64_t(1) << 25;

// What ImageStatus answers.
enum image_status_type : int32_t {
  image_failed = 1,    // the download failed or its bytes could not be decoded
  image_loading = 2,   // still downloading
  image_ready = 4,     // a local image, or a downloaded one that is ready
  image_rejected = 5,  // the downloaded bytes did not match the expected digests
};

class image_type {
 public:
  // An image of the size (negative sides become 0) with black pixels and no alpha.
  image_type(int width, int height);
  explicit image_type(pixel_type size);

  // An empty image standing for the named resource; the loader is always asked for an alpha plane.
  image_type(const char* name, bool, bool required, std::vector<std::string>* digests);

  // A copy of an image that stands for a resource shares the resource; otherwise the bytes are copied.
  image_type(const image_type& other);
  image_type& operator=(const image_type& other);
  ~image_type();

  // Zeroes every field without freeing.
  void Clear();

  // Releases the resource and frees the pixels and alpha.
  void Destroy();

  // Sets width, height and the maxima (negative sides become 0).
  void SetSizeElems(int width, int height);

  // Waits for a resource still loading.
  void FinishLoading();

  // The resource's download state (2 without one), and the image status.
  int DownloadStatus() const;
  image_status_type ImageStatus() const;

  // Detaches the image from its resource, copying the decoded image (an empty image when there is none).
  void PrepForModification();

  bool HaveAlpha() const;

  // The image that answers: the resource's decoded image when there is one, else this.
  const image_type& Effective() const;

  // Gives the image an all-0 alpha plane when it has none; returns the plane.
  uint8_t* AddAlpha();

  // Drops the alpha plane.
  void RemoveAlpha();

  // The pixel's colour; black outside the image or without pixels.
  pixel_color_type GetColor(const pixel_type& pixel) const;

  // The bilinear blend of the four pixels around (x, y), black beyond the image.
  pixel_color_type InterpolateColor(float x, float y) const;

  int32_t width;          // columns, never negative
  int32_t height;         // rows, never negative
  int32_t max_h;          // width - 1, at least 0
  int32_t max_v;          // height - 1, at least 0
  uint8_t* pixels;        // width x height x 3 bytes, red, green, blue, rows from the top; or null
  uint8_t* alpha;         // width x height bytes, or null
  ImageObject* resource;  // the download this image stands for, or null

 private:
  // Allocates black pixels for the current size; an oversized image ends the run.
  void Allocate_pixels();

  // Copies the size, pixels and alpha of another image that has no resource.
  void Copy_bytes(const image_type& other);
};

// A list of frames with durations.
class AnimatedImage {
 public:
  AnimatedImage() = default;
  AnimatedImage(const AnimatedImage&) = delete;
  AnimatedImage& operator=(const AnimatedImage&) = delete;
  ~AnimatedImage();

  // Appends a frame, taking ownership of the image.
  void AppendFrame(image_type* image, int duration);

  // Advances one frame, from the last back to the first; none without frames.
  void IncrementFrame();

  // The current frame's index, -1 for none.
  int32_t CurrentFrame() const { return current_; }

 private:
  struct frame_type {
    image_type* image;  // owned
    int32_t duration;   // as given by the loader
  };
  std::vector<frame_type> frames_;  // in order
  int32_t current_ = -1;            // index of the current frame, -1 for none
};
