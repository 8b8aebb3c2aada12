// OVError: assembles an error text, prints it, shows the alert and ends the run for fatal types.
#include "foundation/errors.h"

#include <cstdio>
#include <algorithm>
#include <cstring>

#include "foundation/exit.h"

namespace {

// Turns an error type and its details into one bounded text, then prints it, shows it and ends the
// run if the row's severity is 1 or 2. OVError drives this: Format_error_text builds the text
// through TextBuffer, standard output gets it first, and Show_alert passes it to the current sink,
// which is this function until Set_alert_sink replaces it.
void Default_alert(const char* title, const char* text) {
  std::fprintf(stderr, "%s\n\n%s\n", title, text);
  std::fflush(stderr);
}

OVAlertSink s_AlertSink = Default_alert;

// Appends printf-style text to a fixed buffer, cutting it at the buffer's end.
struct TextBuffer {
  char* text;
  size_t used;

  void Append(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    va_list args;
    va_start(args, format);
    Append_v(format, args);
    va_end(args);
  }
  void Append_v(const char* format, va_list args) {
    if (used + 1 >= kErrorTextSize) return;
    int n = std::vsnprintf(text + used, kErrorTextSize - used, format, args);
    // vsnprintf returns the length it wanted, not what fitted, so the count is clamped: 50
    // characters at position 1000 leave used at 1023, the terminator's place.
    if (n > 0) used = std::min(used + size_t(n), size_t(kErrorTextSize - 1));
  }
};

}  // namespace

bool Format_error_text(char* text, ErrType type, long code, const char* file, int line,
                       const char* format, va_list args) {
  const ErrorRow* row = Error_row(type);
  if (!row) return false;
  TextBuffer out{text, 0};
  text[0] = '\0';
  out.Append("%s", row->message);
  if (row->detail == 0) return true;
  if (format) {
    // A row with no message of its own starts directly with the caller's detail, without a
    // separator.
    if (row->message[0] != '\0') out.Append(":\n\n");
    out.Append_v(format, args);
  } else {
    out.Append(".");
  }
  bool with_position = row->detail == 2 && file;
  // A zero code is printed only ahead of a source position, as in "[0] file:line"; in detail mode
  // 1 it is left out.
  if (code != 0 || with_position) out.Append("\n\n[%ld]", code);
  if (with_position) out.Append(" %s:%d", file, line);
  return true;
}

void OVError(ErrType type, long code, const char* file, int line, const char* format, ...) {
  char text[kErrorTextSize];
  va_list args;
  va_start(args, format);
  bool known = Format_error_text(text, type, code, file, line, format, args);
  va_end(args);
  if (!known) return;
  const ErrorRow* row = Error_row(type);
  // The text goes out before the alert and before OVExit, which may not return.
  std::fputs(text, stdout);
  Show_alert(row->title, text);
  if (row->severity == 1 || row->severity == 2) OVExit(-1);
}

void Check_allocation(const void* block, const char* file, int line) {
  if (!block) OVError(kErrOutOfMemory, 0, file, line, nullptr);
}

OVAlertSink Set_alert_sink(OVAlertSink sink) {
  OVAlertSink previous = s_AlertSink;
  s_AlertSink = sink ? sink : Default_alert;
  return previous;
}

void Show_alert(const char* title, const char* text) { s_AlertSink(title, text); }
