// The engine's standard command-line options: removed from the applet's arguments wherever they stand,
// their values stored in the settings they name, then the renderer choice of the preferences file read.
#pragma once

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
