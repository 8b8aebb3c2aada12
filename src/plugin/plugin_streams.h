// The plug-in's window and the browser's streams: the page's location, the applet and every resource reach
// the plug-in as streams of the requests it asked for.
#pragma once

#include "plugin/np_interface.h"

// The URL whose script result is the page's location.
constexpr const char* kPageLocationUrl = "javascript:window.location.href";

// How many bytes the plug-in takes per NPP_Write.
constexpr int32_t kWriteReadyBytes = 3072;

// For the playing instance and a window with a port. The first call makes the download manager with its
// browser back end and asks for the page's location; later calls keep the new geometry and leave the resize
// of the engine's window pending for the next null event that can take g_Lock at once. Returns 0.
NPError NPP_SetWindow(NPP instance, NPWindow* window);
// Takes a stream of a request the plug-in asked for (a normal stream for a script request, as-file for
// others) with a reference of its own; refuses any other URL with 10.
NPError NPP_NewStream(NPP instance, NPMIMEType type, NPStream* stream, NPBool seekable, uint16_t* stype);
// Ends a stream: reason 2 (the user stopped it) stops the player; else the request's status becomes 4 (done)
// or 3. The end of the page-location stream computes the URLs and starts the applet download, once.
NPError NPP_DestroyStream(NPP instance, NPStream* stream, NPReason reason);
// The stream's file, copied into the private download folder; a path naming "WebKit" switches on self-fetch.
void NPP_StreamAsFile(NPP instance, NPStream* stream, const char* fname);
// Always kWriteReadyBytes.
int32_t NPP_WriteReady(NPP instance, NPStream* stream);
// Takes a block: the downloaded size grows, the splash is redrawn, a script request keeps the text. -1 (the
// browser ends the stream) without a request, for an abandoned one, or past the download cap.
int32_t NPP_Write(NPP instance, NPStream* stream, int32_t offset, int32_t len, void* buffer);
