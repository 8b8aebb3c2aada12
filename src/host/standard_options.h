// The engine's standard command-line options: removed from the applet's arguments wherever they stand,
// their values stored in the settings they name, then the renderer choice of the preferences file read.
#pragma once

#include <cstdint>
#include <string>

// The default picture width and height in pixels; the options -width and -height set them.
extern int32_t g_h_size;
extern int32_t g_v_size;

// Each window times its shown frames and reports the rate when it closes: the option -bench.
extern bool g_benchmark;

// Showing this many frames ends the run; 0 is no limit: the option -frames.
extern int32_t g_num_frames;

// The rasteriser that opening a window asks for by name; empty when none is forced: the option -renderer,
// else the preferences file.
extern std::string g_strForcedRenderer;

// The frame an animation starts at: the option -starting_frame.
extern int32_t starting_frame_number;

// Set by -install; nothing else reads it.
extern bool g_bInstall;

// Scans args[0] .. args[count - 1], removes every standard option with its value (moving the later
// entries, args[count] included, down) and stores the values; then reads the preferences file. False, with
// the preferences unread, when an option that takes a value is the last argument.
bool ParseStandardArguments(int& count, char** args);

// Prints the usage text of the standard options and of the options that many applets read.
void StandardArgumentDesc();

// Forgets every option that the arguments set but the starting frame, as at the start of a process.
void Init_standard_options();
