// The image library's C interface: format sniffing, the set of live handles, and dispatch to the loaders
// and encoders. Handles are checked against the live set (under a lock, as several workers decode at
// once), so a closed or forged pointer is refused without being read.
#include "host/imagelib.h"

#include <strings.h>

#include <cstring>
#include <mutex>
#include <unordered_set>

#include "host/image_loader.h"
#include "host/image_savers.h"

namespace {

// Format codes of the sniffer.
enum image_format : int {
  kFormatNone = 0,  // not recognised
  kFormatJPEG = 1,  // starts FF D8
  kFormatGIF = 2,   // "GIF87a" or "GIF89a"
  kFormatPNG = 3,   // the PNG signature
  kFormatART = 4,   // "JG": recognised, never decoded
};

const unsigned char kPngSignature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};

// Needs 8 readable bytes, because the PNG comparison looks at all of them; the sniffer calls this
// only after a full 8-byte read.
int Format_of_header(const unsigned char* b) {
  if (b[0] == 0xFF && b[1] == 0xD8) return kFormatJPEG;
  if (std::memcmp(b, kPngSignature, 8) == 0) return kFormatPNG;
  if (std::memcmp(b, "GIF87a", 6) == 0 || std::memcmp(b, "GIF89a", 6) == 0) return kFormatGIF;
  if (b[0] == 'J' && b[1] == 'G') return kFormatART;
  return kFormatNone;
}

// The live handles.
struct LiveHandles {
  std::mutex lock;                        // guards handles
  std::unordered_set<ImageLoader*> handles;  // every opened, not yet closed loader
};

LiveHandles& Live() {
  // Built on first use, and the language makes that first use safe between threads, so no start-up
  // call has to come before the first open.
  static LiveHandles live;
  return live;
}

void Add_live(ImageLoader* loader) {
  std::lock_guard<std::mutex> hold(Live().lock);
  Live().handles.insert(loader);
}

// The handle as a live loader, or null.
ImageLoader* Checked(ImageLoader* handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::mutex> hold(Live().lock);
  // The lookup compares only the pointer's value, so it must stay in front of Valid, which
  // dereferences the handle.
  return Live().handles.count(handle) && handle->Valid() ? handle : nullptr;
}

// Removes the handle from the live set; true when it was live.
bool Remove_live(ImageLoader* handle) {
  std::lock_guard<std::mutex> hold(Live().lock);
  return Live().handles.erase(handle) == 1;
}

ImageLoader* New_loader(int format) {
  switch (format) {
    case kFormatJPEG:
      return ImageLoader::NewJPEG();
    case kFormatPNG:
      return ImageLoader::NewPNG();
    case kFormatGIF:
      return ImageLoader::NewGIF();
    // ART ends here as well as unrecognised data, so a source the sniffer can name may still fail
    // to open.
    default:
      return nullptr;
  }
}

}  // namespace

int IImageLib_SniffFormat(ImageReadProc read, ImageSeekProc seek, void* user) {
  if (read == nullptr || seek == nullptr) return kFormatNone;
  unsigned char header[8];
  // A source shorter than 8 bytes counts as unrecognised even when it starts with a known
  // signature.
  int format = Read_fully(read, user, reinterpret_cast<char*>(header), 8) == 8 ? Format_of_header(header)
                                                                                : kFormatNone;
  // The rewind runs whatever was found, so the caller gets the source back at its start. If it
  // fails, the format is withheld, since a decoder would begin in the middle of the data.
  return seek(user, 0) ? format : kFormatNone;
}

bool Image_size_allowed(int64_t width, int64_t height) {
  // The side limits are tested before the product, which keeps it at 2^28 or less. 16384 x 2048 is
  // exactly 2^25 pixels and passes; 16384 x 2049 is refused.
  return width >= 1 && height >= 1 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

long Read_fully(ImageReadProc read, void* user, char* buffer, long count) {
  long total = 0;
  // One callback may deliver less than was asked: for 8 bytes it can give 3 and then 5. Zero or a
  // negative answer ends the loop, and the caller recognises a short read by comparing the result
  // with count.
  while (total < count) {
    long got = read(user, buffer + total, count - total);
    if (got <= 0) break;
    total += got;
  }
  return total;
}

ImageLoader* imagelib_open(ImageReadProc read, ImageSeekProc seek, void* user) {
  ImageLoader* loader = New_loader(IImageLib_SniffFormat(read, seek, user));
  if (loader == nullptr) return nullptr;
  // Open takes no arguments, so the callbacks and their user pointer have to be in the loader
  // before it runs.
  loader->read = read;
  loader->seek = seek;
  loader->user = user;
  if (!loader->Open()) {
    // The loader has not joined the live set yet, so it is deleted directly. Only loaders whose
    // Open succeeded are ever registered.
    delete loader;
    return nullptr;
  }
  Add_live(loader);
  return loader;
}

int imagelib_height(ImageLoader* handle) {
  ImageLoader* loader = Checked(handle);
  return loader ? loader->height : -1;
}

int imagelib_width(ImageLoader* handle) {
  ImageLoader* loader = Checked(handle);
  return loader ? loader->width : -1;
}

int imagelib_frames(ImageLoader* handle) {
  ImageLoader* loader = Checked(handle);
  return loader ? loader->FrameCount() : -1;
}

int imagelib_duration(ImageLoader* handle, int frame) {
  ImageLoader* loader = Checked(handle);
  // This range check is all that guards the index below, which relies on durations holding an
  // entry for each frame counted by FrameCount.
  if (loader == nullptr || frame < 0 || frame >= loader->FrameCount()) return -1;
  return loader->durations[frame];
}

bool imagelib_has_alpha(ImageLoader* handle) {
  ImageLoader* loader = Checked(handle);
  // False covers both an image without alpha and a handle that is not live; unlike the size
  // queries, there is no separate answer for the second case.
  return loader ? loader->has_alpha : false;
}

bool imagelib_load(ImageLoader* handle, unsigned char* rgb, unsigned char* alpha, int frame) {
  ImageLoader* loader = Checked(handle);
  if (loader == nullptr || rgb == nullptr || frame < 0 || frame >= loader->FrameCount()) return false;
  return loader->Load(rgb, alpha, frame);
}

void imagelib_close(ImageLoader* handle) {
  // Removal from the set decides who deletes: of two closes of the same handle only the first
  // finds it there, and the other does nothing.
  if (handle != nullptr && Remove_live(handle)) delete handle;
}

bool imagelib_save(ImageWriteProc write, void* user, const char* format, unsigned char* rgb, int width,
                   int height) {
  if (format == nullptr || write == nullptr || rgb == nullptr) return false;
  if (width < 1 || height < 1) return false;
  if (strcasecmp(format, "PNG") == 0) return Imagelib_save_png(write, user, rgb, width, height);
  if (strcasecmp(format, "JPEG") == 0 || strcasecmp(format, "JPG") == 0) {
    return Imagelib_save_jpeg(write, user, rgb, width, height);
  }
  if (strcasecmp(format, "TGA") == 0 || strcasecmp(format, "Targa") == 0) {
    return Imagelib_save_tga(write, user, rgb, width, height);
  }
  return false;
}

const char* imagelib_get_format(ImageReadProc read, ImageSeekProc seek, void* user) {
  // Indexed by the sniffer's format codes, so the order must follow image_format. Code 0 picks the
  // null entry, which is the answer for an unrecognised source.
  static const char* const kNames[] = {nullptr, "JPG", "GIF", "PNG", "ART"};
  return kNames[IImageLib_SniffFormat(read, seek, user)];
}

bool img_component_client_init(const ComponentHostTable* table) { return component_client_init_simple(table); }

void img_component_client_shutdown() {}

int img_component_client_interface_version() { return 1; }
