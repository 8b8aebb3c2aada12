// The image library's client table, bound to the library linked into the engine.
#include "host/imagelib_client.h"

#include "host/component_load.h"

// Fills the engine's table with the linked library's functions at start-up and sets every entry
// back to null at shutdown.
ImageLibTable imagelib = {};

bool imagelib_client_init(ComponentLoadProc load, ComponentUnloadProc, ComponentGetProcProc) {
  load("imagelib", 1, 1);
  // The entries are matched by position. Height, width and frames share one signature, so swapping
  // them would still compile.
  imagelib = {imagelib_open,      imagelib_height, imagelib_width, imagelib_frames,
              imagelib_duration,  imagelib_has_alpha, imagelib_load, imagelib_close,
              imagelib_save,      imagelib_scale,  imagelib_get_format};
  return true;
}

void imagelib_client_shutdown(void*) { imagelib = {}; }

void* img_component_load(const char*, int32_t, int32_t) {
  const ComponentHostTable* table = Component_load_table();
  img_component_client_init(table ? table : Component_host_table());
  return nullptr;
}
