// The console of the applet's write and read instructions.
#include "host/console_io.h"

#include <cstdarg>
#include <string>

#include "foundation/console.h"
#include "foundation/string_functions.h"

void OVWrite(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = string_vprintf(format, args);
  va_end(args);
  OVPrintf("%s", text.c_str());
}

void OVWriteString(const char* text) { OVPrintf("%s", text); }

void OVReadString(char* buffer, int size) {
  if (size > 0) buffer[0] = '\0';
}

void OVReadChar(char* out) { *out = '.'; }

void OVReadConsumeLine() {}
