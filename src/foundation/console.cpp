// Console output through the standard streams, which do their own locking.
#include "foundation/console.h"

#include <cstdarg>
#include <cstdio>

int OVPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vfprintf(stdout, format, args);
  va_end(args);
  std::fflush(stdout);
  return n;
}

int OVPrintf(const char* format, char* text) {
  return std::fprintf(stdout, format, text);
}

int OVErrPrintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  int n = std::vfprintf(stderr, format, args);
  va_end(args);
  std::fflush(stderr);
  return n;
}
