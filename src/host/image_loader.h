// The image library's loaders: the handle record behind the C interface, one subclass per decoder.
// Every loader fills buffers bottom-up (the picture's top row is the buffer's last row) and refuses, from
// its header and before any pixel buffer exists, an image with a side above kMaxImageSide or more than
// kMaxImagePixels pixels.
#pragma once

#include <cstdint>
#include <vector>

#include "host/imagelib.h"
#include "host/images.h"  // kMaxImageSide, kMaxImagePixels

// The setting that limits the scans of a progressive JPEG file; every legitimate file has far fewer.
constexpr const char* kJpegScansSetting = "Security/JpegScanLimit";
constexpr uint64_t kDefaultJpegScans = 500;

// The validity tag of a live loader.
constexpr uint32_t kImageLoaderTag = 0x8B2F87C0;

class ImageLoader {
 public:
  virtual ~ImageLoader() { tag = 0; }
  // Reads the header: size, alpha and frame durations; false when the source is not a usable image.
  virtual bool Open() = 0;
  // Decodes a frame into buffers of the opened size (alpha may be null); false on failure.
  virtual bool Load(unsigned char* rgb, unsigned char* alpha, int frame) = 0;

  bool Valid() const { return tag == kImageLoaderTag; }
  int FrameCount() const { return int(durations.size()); }

  static ImageLoader* NewJPEG();
  static ImageLoader* NewPNG();
  static ImageLoader* NewGIF();

  ImageReadProc read = nullptr;   // the source's read callback
  ImageSeekProc seek = nullptr;   // the source's seek callback
  void* user = nullptr;           // passed back to the callbacks
  uint32_t tag = kImageLoaderTag; // kImageLoaderTag while alive, 0 once destroyed
  bool has_alpha = false;         // the image has an alpha plane
  int width = -1;                 // columns, -1 until opened
  int height = -1;                // rows, -1 until opened
  std::vector<int> durations;     // milliseconds per frame; its length is the frame count
};

// Whether an image of this size may be decoded: both sides 1..kMaxImageSide and at most kMaxImagePixels.
bool Image_size_allowed(int64_t width, int64_t height);

// Reads until count bytes arrived or the source ends; the count read.
long Read_fully(ImageReadProc read, void* user, char* buffer, long count);
