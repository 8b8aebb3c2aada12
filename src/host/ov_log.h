// The diagnostic log: lines appended to "ovlog.txt" in the preferences folder while -log_sysinfo is on.
#pragma once

#include <cstdio>

// The log file's name in the preferences folder.
constexpr const char* g_kLOGFILE = "ovlog.txt";

// Whether OVLog writes: the option -log_sysinfo.
extern bool g_log_sysinfo;

// Opens the file name in the preferences folder for appending; null when it cannot be opened.
FILE* OpenLog(const char* name);

// Appends formatted text (no line end is added) to the log when g_log_sysinfo is on; the first text a
// process writes is preceded by a separator line. Outside strings are passed as arguments, never as format.
void OVLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Turns logging off and makes the separator pending again, as at the start of a process.
void Init_ov_log();
