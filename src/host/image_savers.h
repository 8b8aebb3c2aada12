// The image library's encoders: each writes a width x height RGB buffer, first row on top, through a write
// callback; true when every byte was taken.
#pragma once

#include "host/imagelib.h"

bool Imagelib_save_png(ImageWriteProc write, void* user, unsigned char* rgb, int width, int height);
bool Imagelib_save_jpeg(ImageWriteProc write, void* user, unsigned char* rgb, int width, int height);
// Refuses sides above 65535, which the header cannot hold.
bool Imagelib_save_tga(ImageWriteProc write, void* user, unsigned char* rgb, int width, int height);
