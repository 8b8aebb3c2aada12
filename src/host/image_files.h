// The engine's image files: decoding files and in-memory bytes into image records through the image
// library's table, and writing image records as TGA, JPEG or PNG files.
#pragma once

#include <string>

#include "foundation/budgets.h"
#include "foundation/file.h"
#include "host/images.h"

// The address that the ART notice names.
constexpr const char* kSupportPageAddress = "http://www.orvantium.example/support";

// The first frame of a file or of bytes as a new record (with alpha when asked and the image has it);
// null on any failure. The key is not used. With a share, the record's bytes are added to it before they are
// allocated, and an image that does not fit what all inputs may hold at once is refused (null).
image_type* LoadImageNow(OVFile* file, bool alpha, const pixel_color_type* key, input_memory_share* share = nullptr);
image_type* LoadImageNow(const std::string& bytes, bool alpha, const pixel_color_type* key,
                         input_memory_share* share = nullptr);

// Every frame with its duration, the first current; null on any failure, or when all frames together
// would take more than kMaxAnimationBytes.
AnimatedImage* LoadAnimatedImageNow(OVFile* file, bool alpha, const pixel_color_type* key);
AnimatedImage* LoadAnimatedImageNow(const std::string& bytes, bool alpha, const pixel_color_type* key);
constexpr int64_t kMaxAnimationBytes = int64_t(1) << 30;

// Writes the effective image's RGB bytes to the path with ".tga", ".jpg" or ".png" appended and prints
// "Saved ... image to file: PATH"; silent when the file cannot be opened or the save fails.
void Save_targa_image(OVFile* file, image_type* image);
void Save_jpeg_image(OVFile* file, image_type* image);
void Save_png_image(OVFile* file, image_type* image);

// Shows the notice about ART images, once per process.
void WarnAboutARTFiles();
