// Splitting a command line in place: arguments end at white space outside quotes and point into the line.
#include "host/command_line.h"

#include <cctype>
#include <cstring>

namespace {

bool Is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool Is_quote(char c) { return c == '"' || c == '\''; }

// Removes the character at position, moving the rest of the string one place to the left.
void Remove_char(char* position) { std::memmove(position, position + 1, std::strlen(position + 1) + 1); }

// Whether the backslash at position escapes the character after it.
bool Is_escape(const char* position) {
  return position[0] == '\\' && (Is_space(position[1]) || Is_quote(position[1]) || position[1] == '\\');
}

// Scans the argument that starts at start, ends it with a terminator and returns where the next scan
// begins.
char* Scan_argument(char* start, bool escapes) {
  char quote = 0;             // the open quote character, or 0 outside quotes
  bool strip_quotes = false;  // the open quote stood first in the argument and was removed
  char* position = start;
  while (*position != '\0') {
    char c = *position;
    if (escapes && Is_escape(position)) {
      Remove_char(position);
      position++;
    } else if (quote == 0 && Is_space(c)) {
      *position = '\0';
      return position + 1;
    } else if (quote == 0 && Is_quote(c)) {
      quote = c;
      strip_quotes = position == start;
      if (strip_quotes) Remove_char(position); else position++;
    } else if (quote != 0 && c == quote) {
      quote = 0;
      if (strip_quotes) Remove_char(position); else position++;
    } else {
      position++;
    }
  }
  return position;
}

void Split_command_line(char* line, int& argc, char** argv, bool escapes) {
  argc = 0;
  if (!line) {
    argv[0] = nullptr;
    return;
  }
  char* position = line;
  while (argc < kMaxCommandLineArguments) {
    while (Is_space(*position)) position++;
    if (*position == '\0') break;
    argv[argc++] = position;
    position = Scan_argument(position, escapes);
  }
  if (argc < kMaxCommandLineArguments) argv[argc] = nullptr;
}

}  // namespace

void ParseWin32Commandline(char* line, int& argc, char** argv) { Split_command_line(line, argc, argv, false); }

void ParseCommandline(char* line, int& argc, char** argv) { Split_command_line(line, argc, argv, true); }
