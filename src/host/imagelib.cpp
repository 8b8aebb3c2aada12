// The image library's C interface, without decoders or encoders yet.
#include "host/imagelib.h"

ImageLoader* imagelib_open(ImageReadProc, ImageSeekProc, void*) { return nullptr; }

int imagelib_height(ImageLoader*) { return -1; }

int imagelib_width(ImageLoader*) { return -1; }

int imagelib_frames(ImageLoader*) { return -1; }

int imagelib_duration(ImageLoader*, int) { return -1; }

bool imagelib_has_alpha(ImageLoader*) { return false; }

bool imagelib_load(ImageLoader*, unsigned char*, unsigned char*, int) { return false; }

void imagelib_close(ImageLoader*) {}

bool imagelib_save(ImageWriteProc, void*, const char*, unsigned char*, int, int) { return false; }

void imagelib_scale(int, int, unsigned char*, unsigned char*, int, int, unsigned char*, unsigned char*) {}

const char* imagelib_get_format(ImageReadProc, ImageSeekProc, void*) { return nullptr; }

bool img_component_client_init(const ComponentHostTable* table) { return component_client_init_simple(table); }

void img_component_client_shutdown() {}

int img_component_client_interface_version() { return 1; }
