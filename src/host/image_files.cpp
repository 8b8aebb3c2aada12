// The engine's image files, over the image library's table and the file and string callbacks.
#include "host/image_files.h"

#include <strings.h>

#include <atomic>
#include <cstdio>

#include "foundation/budgets.h"
#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/file.h"
#include "foundation/file_callbacks.h"
#include "host/imagelib_client.h"
#include "host/resource_loader.h"

namespace {

long File_read(void* user, char* buffer, long count) { return file_read(static_cast<FILE*>(user), buffer, int(count)); }
bool File_seek(void* user, long position) { return file_seek(static_cast<FILE*>(user), int(position)); }
bool File_write(void* user, const char* data, long count) {
  return file_write(static_cast<FILE*>(user), data, int(count));
}

long String_read(void* user, char* buffer, long count) {
  return string_read(static_cast<StringCursor*>(user), buffer, int(count));
}
bool String_seek(void* user, long position) { return string_seek(static_cast<StringCursor*>(user), int(position)); }

// A byte source for the library.
struct ImageSource {
  ImageReadProc read;  // its read callback
  ImageSeekProc seek;  // its seek callback
  void* user;          // the open file or the cursor
};

// An open image handle on the source, or null; an ART source shows the notice.
ImageLoader* Open_source(const ImageSource& source) {
  if (imagelib.get_format == nullptr || imagelib.open == nullptr) return nullptr;
  const char* format = imagelib.get_format(source.read, source.seek, source.user);
  if (format == nullptr) return nullptr;
  if (strcasecmp(format, "ART") == 0) WarnAboutARTFiles();
  return imagelib.open(source.read, source.seek, source.user);
}

// A record of the handle's size, with an alpha plane when asked and the image has one, holding the frame;
// with a share, the record's bytes are first added to it (null when they do not fit what inputs may hold).
image_type* Load_frame(ImageLoader* handle, bool alpha, int frame, input_memory_share* share = nullptr) {
  const bool with_alpha = alpha && imagelib.has_alpha(handle);
  const uint64_t bytes = uint64_t(imagelib.width(handle)) * uint64_t(imagelib.height(handle)) * (with_alpha ? 4 : 3);
  if (share != nullptr && !share->Add(bytes, "image: a decoded image")) return nullptr;
  image_type* image = new image_type(imagelib.width(handle), imagelib.height(handle));
  if (with_alpha) image->AddAlpha();
  if (!imagelib.load(handle, image->pixels, image->alpha, frame)) {
    delete image;
    return nullptr;
  }
  return image;
}

image_type* Load_first_frame(const ImageSource& source, bool alpha, input_memory_share* share) {
  ImageLoader* handle = Open_source(source);
  if (handle == nullptr) return nullptr;
  image_type* image = imagelib.frames(handle) > 0 ? Load_frame(handle, alpha, 0, share) : nullptr;
  imagelib.close(handle);
  return image;
}

// Whether all frames fit in kMaxAnimationBytes, at four bytes a pixel.
bool Animation_fits(ImageLoader* handle) {
  const int64_t frames = imagelib.frames(handle);
  const int64_t bytes = frames * imagelib.width(handle) * imagelib.height(handle) * 4;
  return frames > 0 && bytes <= kMaxAnimationBytes;
}

AnimatedImage* Load_all_frames(ImageLoader* handle, bool alpha) {
  if (!Animation_fits(handle)) return nullptr;
  AnimatedImage* animation = new AnimatedImage();
  for (int frame = 0; frame < imagelib.frames(handle); frame++) {
    image_type* image = Load_frame(handle, alpha, frame);
    if (image == nullptr) {
      delete animation;
      return nullptr;
    }
    animation->AppendFrame(image, imagelib.duration(handle, frame));
  }
  animation->IncrementFrame();  // to the first frame
  return animation;
}

AnimatedImage* Load_animation(const ImageSource& source, bool alpha) {
  ImageLoader* handle = Open_source(source);
  if (handle == nullptr) return nullptr;
  AnimatedImage* animation = Load_all_frames(handle, alpha);
  imagelib.close(handle);
  return animation;
}

// Runs a load (of a source) over an opened file, closing it after.
template <typename Load>
auto With_file(OVFile* file, const Load& load) -> decltype(load(ImageSource{})) {
  FILE* f = file ? Open_regular_stream(*file, "image") : nullptr;
  if (f == nullptr) return nullptr;
  auto result = load(ImageSource{File_read, File_seek, f});
  std::fclose(f);
  return result;
}

template <typename Load>
auto With_bytes(const std::string& bytes, const Load& load) -> decltype(load(ImageSource{})) {
  StringCursor cursor = {const_cast<std::string*>(&bytes), 0, false};
  return load(ImageSource{String_read, String_seek, &cursor});
}

// The image whose bytes a record stands for: its resource's decoded image when there is one.
const image_type& Effective_image(const image_type& image) {
  const image_type* decoded = image.resource ? image.resource->DecodedImage() : nullptr;
  return decoded ? *decoded : image;
}

void Save_image(OVFile* file, image_type* image, const char* extension, const char* format, const char* label) {
  OVFile path = *file;
  path.AppendName(extension);
  FILE* f = path.Open("wb");
  if (f == nullptr) return;
  const image_type& effective = Effective_image(*image);
  if (imagelib.save != nullptr &&
      imagelib.save(File_write, f, format, effective.pixels, effective.width, effective.height)) {
    OVPrintf("Saved %s image to file: %s\n", label, path.Swizzle().c_str());
  }
  std::fclose(f);
}

}  // namespace

image_type* LoadImageNow(OVFile* file, bool alpha, const pixel_color_type*, input_memory_share* share) {
  return With_file(file, [&](const ImageSource& source) { return Load_first_frame(source, alpha, share); });
}

image_type* LoadImageNow(const std::string& bytes, bool alpha, const pixel_color_type*, input_memory_share* share) {
  return With_bytes(bytes, [&](const ImageSource& source) { return Load_first_frame(source, alpha, share); });
}

AnimatedImage* LoadAnimatedImageNow(OVFile* file, bool alpha, const pixel_color_type*) {
  return With_file(file, [&](const ImageSource& source) { return Load_animation(source, alpha); });
}

AnimatedImage* LoadAnimatedImageNow(const std::string& bytes, bool alpha, const pixel_color_type*) {
  return With_bytes(bytes, [&](const ImageSource& source) { return Load_animation(source, alpha); });
}

void Save_targa_image(OVFile* file, image_type* image) { Save_image(file, image, ".tga", "targa", "TGA"); }

void Save_jpeg_image(OVFile* file, image_type* image) { Save_image(file, image, ".jpg", "JPEG", "JPEG"); }

void Save_png_image(OVFile* file, image_type* image) { Save_image(file, image, ".png", "PNG", "PNG"); }

void WarnAboutARTFiles() {
  static std::atomic<bool> doneOnce{false};  // loader threads may race here
  if (doneOnce.exchange(true)) return;
  OVError(kErrNotice, 0, nullptr, 0, "%s%s%s",
          "This applet has attempted to load an AOL ART file.\nYou are likely running AOL, and many images in "
          "applets will not load correctly unlessyou turn off image compression in your AOL settings.\nPlease see "
          "our support page at ",
          kSupportPageAddress, " for more information.");
}
