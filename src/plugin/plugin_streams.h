// The plug-in's window and the browser's streams. Least forms until the applet download is built: the
// window call only shows the engine the port and makes the download manager; streams are refused.
#pragma once

#include "plugin/np_interface.h"

// For the playing instance and a window with a port: the engine's window shows into that port; the first
// call makes the download manager with its browser back end. Returns 0.
NPError NPP_SetWindow(NPP instance, NPWindow* window);
// Refuses every stream: 1.
NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
// Returns 0.
NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
// Does nothing.
void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname);
// Take no data: 0.
int32_t NPP_WriteReady(NPP instance, NPStream* stream);
int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
