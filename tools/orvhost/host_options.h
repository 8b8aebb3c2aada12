// orvhost's command line.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host_network.h"

// One instance to make: its EMBED attributes, in order.
struct host_instance_spec {
  std::vector<std::pair<std::string, std::string>> attributes;  // name, value
};

struct host_options {
  std::string library;                      // the plug-in library
  std::vector<host_instance_spec> instances;
  std::string scenario;                     // the scenario file; empty: no steps
  std::string dump_window;                  // where the port is written as PNG; empty: nowhere
  int rounds = 1;                           // how often the page is played in one load of the library
  int loads = 1;                            // how often the library is loaded, played and unloaded
  int width = 320;                          // the plug-in's size
  int height = 240;
  int offset_x = 0;                         // its place in the port
  int offset_y = 0;
  int port_width = 0;                       // the port's size; 0: to the plug-in's right and bottom edges
  int port_height = 0;
  bool clipped = false;                     // the browser shows only the clip rectangle of the plug-in
  int clip_left = 0, clip_top = 0, clip_right = 0, clip_bottom = 0;  // the clip rectangle, in the port
  int tick_ms = 20;                         // the period of null events
  std::string user_agent = "orvhost/1.0";   // what NPN_UserAgent answers
  host_network_options network;             // the page URL and the streams' faults
};

// Reads the command line (kHostUsage). False, with a message in *error, for anything else.
bool Parse_host_options(int argc, char** argv, host_options* options, std::string* error);

// The usage line.
extern const char* const kHostUsage;
