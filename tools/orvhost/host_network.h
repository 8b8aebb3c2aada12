// orvhost's network: the streams the browser makes for the plug-in's NPN_GetURLNotify requests. The page's
// location comes from --page; file: URLs are read from disk, http: URLs fetched with libcurl; every other
// request fails. Streams are delivered on the event loop, as-file with the file's path, and can be made to
// fail, to be stopped by the user, to stall after some bytes or to have no known length.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "plugin/np_interface.h"

struct host_network_options {
  std::string page_url;                                   // empty: the page location is refused
  std::vector<std::string> fail_urls;                     // URLs holding one of these end with reason 1
  std::vector<std::string> stop_urls;                     // ... end with reason 2 (the user stopped them)
  std::vector<std::pair<std::string, long>> stall_urls;   // ... deliver that many bytes, then nothing more
  bool unknown_length = false;                            // streams report no length
};

// Sets the options; the temporary folder for fetched files is made on first need.
void Set_network_options(const host_network_options& options);

// The browser's NPN_GetURLNotify: queues a stream for the URL; an error for a URL it cannot serve.
NPError Queue_stream(NPP instance, const char* url, void* notifyData);

// Streams the page's location once more.
void Queue_page_location(NPP instance);

// Event loop: starts, feeds and ends the queued streams of the instances for which live says true.
void Deliver_streams(const NPPluginFuncs& plugin);

// Ends every open stream of the instance with reason 1 and forgets its streams.
void Drop_streams(const NPPluginFuncs& plugin, NPP instance);

// Deletes the fetched files and their folder.
void Remove_fetched_files();
