// The image library's client table: the library's eleven operations as start-up binds them for the engine.
#pragma once

#include <cstdint>

#include "host/imagelib.h"
#include "host/component_client.h"

// The eleven entries, in this order; all null while the library is not bound.
struct ImageLibTable {
  ImageLoader* (*open)(ImageReadProc read, ImageSeekProc seek, void* user);   // imagelib_open
  int (*height)(ImageLoader* handle);                                          // imagelib_height
  int (*width)(ImageLoader* handle);                                           // imagelib_width
  int (*frames)(ImageLoader* handle);                                          // imagelib_frames
  int (*duration)(ImageLoader* handle, int frame);                             // imagelib_duration
  bool (*has_alpha)(ImageLoader* handle);                                      // imagelib_has_alpha
  bool (*load)(ImageLoader* handle, unsigned char* rgb, unsigned char* alpha, int frame);  // imagelib_load
  void (*close)(ImageLoader* handle);                                                      // imagelib_close
  bool (*save)(ImageWriteProc write, void* user, const char* format, unsigned char* rgb, int width,
               int height);                                                                // imagelib_save
  void (*scale)(int sourceWidth, int sourceHeight, unsigned char* sourceRgb, unsigned char* sourceAlpha,
                int targetWidth, int targetHeight, unsigned char* targetRgb,
                unsigned char* targetAlpha);                                               // imagelib_scale
  const char* (*get_format)(ImageReadProc read, ImageSeekProc seek, void* user);           // imagelib_get_format
};

extern ImageLibTable imagelib;  // the client table

// Calls load("imagelib", 1, 1) (its result is not looked at) and fills the table with the linked library's
// operations. Answers true.
bool imagelib_client_init(ComponentLoadProc load, ComponentUnloadProc unload, ComponentGetProcProc getProc);

// The exit handler "imagelib_client_shutdown": clears the table.
void imagelib_client_shutdown(void* data);

// The load function of the linked library: hands it the component loader's table. Answers null (no
// library loaded).
void* img_component_load(const char* name, int32_t reserved, int32_t interfaceVersion);
