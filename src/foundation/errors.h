// Engine failure reports: OVError turns a numbered error type into a text, an alert and maybe the end of the run.
#pragma once

#include <cstdarg>

// The error types. Each selects a row of the error tables: severity, detail mode, title and message.
enum ErrType : int {
  kErrAbout = 1,                // the about box; raised nowhere
  kErrSystemExit = 2,           // fatal system error; raised nowhere
  kErrException = 3,            // machine exception; raised nowhere
  kErrOutOfMemoryExit = 4,      // fatal out of memory; raised nowhere
  kErrApplicationExit = 5,      // fatal application error; raised nowhere
  kErrStartup = 6,              // a component or library that start-up needs is missing
  kErrFile = 7,                 // a file could not be read or written
  kErrOutOfMemory = 8,          // an allocation failed
  kErrApplication = 9,          // invalid applet or data, or an applet-visible limit passed
  kErrInternal = 10,            // an internal inconsistency
  kErrMissingWindow = 11,       // a picture without an EMBED tag; raised nowhere
  kErrNotApplet = 12,           // not an applet file
  kErrIncompleteApplet = 13,    // the applet file is cut short
  kErrUnsupportedVersion = 14,  // an applet version this player does not support
  kErrObsoleteVersion = 15,     // the applet needs a newer player format
  kErrObsolescentVersion = 16,  // a newer player is recommended; raised nowhere
  kErrBadCase = 17,             // a switch met a kind that cannot occur
  kErrStatistics = 18,          // benchmark figures
  kErrExpired = 19,             // expired applet file
  kErrNotice = 20,              // a notice; the run goes on
  kErrNewerPlayer = 21,         // the applet needs a newer player
};

constexpr int kErrTypeCount = 21;

// One row of the error tables, for type k at index k - 1.
struct ErrorRow {
  int severity;         // 0 returns to the caller; 1 (must close) and 2 (must exit) end the run
  int detail;           // 0 message alone; 1 adds detail and a non-zero code; 2 adds code and source position
  const char* title;    // the alert's title
  const char* message;  // the first part of the text
};

// The row of an error type, or null when the type lies outside 1..21.
const ErrorRow* Error_row(ErrType type);

// Size of the text buffer of one report, terminator included.
constexpr int kErrorTextSize = 1024;

// Assembles the text of a report into text (kErrorTextSize bytes); false for a type outside 1..21.
bool Format_error_text(char* text, ErrType type, long code, const char* file, int line,
                       const char* format, va_list args);

// Reports an error: prints its text on standard output, shows the alert and ends the run when
// the type is fatal. Returns only for severity 0 or a type outside 1..21.
void OVError(ErrType type, long code, const char* file, int line, const char* format, ...)
    __attribute__((format(printf, 5, 6)));

// Reports a failed allocation (type 8) when block is null.
void Check_allocation(const void* block, const char* file, int line);

// The alert that OVError shows: by default the title and text go to standard error.
using OVAlertSink = void (*)(const char* title, const char* text);

// Replaces the alert sink; returns the previous one. Null restores the default.
OVAlertSink Set_alert_sink(OVAlertSink sink);

// Shows an alert through the current sink.
void Show_alert(const char* title, const char* text);
