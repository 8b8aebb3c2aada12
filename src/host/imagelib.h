// The image library's C interface: decoding, encoding and scaling of images through byte callbacks.
// Decoders (JPEG, PNG, GIF with every frame) fill buffers bottom-up; encoders (PNG, JPEG, TGA) take the
// buffer's first row as the picture's top row, so an image decoded and encoded again comes out upside down.
#pragma once

#include "host/component_client.h"

// Byte callbacks; the user pointer is passed back unchanged.
using ImageReadProc = long (*)(void* user, char* buffer, long count);        // bytes delivered, 0 at the end
using ImageSeekProc = bool (*)(void* user, long position);                   // to an absolute position
using ImageWriteProc = bool (*)(void* user, const char* data, long count);  // true when all were taken

// An opened image source.
class ImageLoader;

// Opens a source of a known format; null for any other, for ART, or for an image above the size caps.
ImageLoader* imagelib_open(ImageReadProc read, ImageSeekProc seek, void* user);
// The opened image's height, width and frame count; -1 for no image.
int imagelib_height(ImageLoader* handle);
int imagelib_width(ImageLoader* handle);
int imagelib_frames(ImageLoader* handle);
// A frame's duration in milliseconds; -1 for no image or no such frame.
int imagelib_duration(ImageLoader* handle, int frame);
// Whether the image has an alpha plane.
bool imagelib_has_alpha(ImageLoader* handle);
// Decodes a frame into caller buffers of the opened size (alpha may be null); false on failure.
bool imagelib_load(ImageLoader* handle, unsigned char* rgb, unsigned char* alpha, int frame);
// Releases an opened image.
void imagelib_close(ImageLoader* handle);
// Encodes an RGB image as "PNG", "JPEG"/"JPG" or "TGA"/"Targa" (any case); false for any other format, a
// side below 1 (or above 65535 for TGA) or a failure; a failed save leaves what was written.
bool imagelib_save(ImageWriteProc write, void* user, const char* format, unsigned char* rgb, int width,
                   int height);
// Rescales an RGB image and, when both have one, its alpha plane.
void imagelib_scale(int sourceWidth, int sourceHeight, unsigned char* sourceRgb, unsigned char* sourceAlpha,
                    int targetWidth, int targetHeight, unsigned char* targetRgb, unsigned char* targetAlpha);
// The format code of a source from its first 8 bytes, after which it seeks back to 0: 0 none (also for
// fewer than 8 bytes or a failed seek), 1 JPEG, 2 GIF, 3 PNG, 4 ART.
int IImageLib_SniffFormat(ImageReadProc read, ImageSeekProc seek, void* user);
// "JPG", "GIF", "PNG" or "ART" for a recognised source, null otherwise.
const char* imagelib_get_format(ImageReadProc read, ImageSeekProc seek, void* user);

// The library's component entries: keeps the host's table; answers true.
bool img_component_client_init(const ComponentHostTable* table);
// Nothing to release.
void img_component_client_shutdown();
// The interface version the library speaks: 1.
int img_component_client_interface_version();
