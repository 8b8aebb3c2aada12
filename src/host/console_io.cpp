// The console of the applet's write and read instructions.
#include "host/console_io.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "foundation/string_functions.h"

void OVWrite(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = string_vprintf(format, args);
  va_end(args);
  OVWriteString(text);
}

// Flushed at once, as the engine's other console output is.
void OVWriteString(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

void OVReadString(char* buffer, int size) {
  if (size > 0) buffer[0] = '\0';
}

void OVReadChar(char* out) { *out = '.'; }

void OVReadConsumeLine() {}
