// Splitting a command line in place: arguments end at white space outside quotes and point into the line.
#include "host/command_line.h"

#include <cctype>

namespace {

bool Is_space(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

bool Is_quote(char c) { return c == '"' || c == '\''; }

// Whether the backslash at position escapes the character after it.
bool Is_escape(const char* position) {
  return position[0] == '\\' && (Is_space(position[1]) || Is_quote(position[1]) || position[1] == '\\');
}

// Scans the argument that starts at start, ends it with a terminator and returns where the next scan
// begins. Removed quotes and backslashes close up behind a separate write position, so the text is
// copied once however many are removed.
char* Scan_argument(char* start, bool escapes) {
  char quote = 0;             // the open quote character, or 0 outside quotes
  bool strip_quotes = false;  // the open quote stood first in the argument and was removed
  char* read = start;
  char* write = start;
  while (*read != '\0') {
    char c = *read;
    if (escapes && Is_escape(read)) {
      *write++ = read[1];
      read += 2;
    } else if (quote == 0 && Is_space(c)) {
      *write = '\0';
      return read + 1;
    } else if (quote == 0 && Is_quote(c)) {
      quote = c;
      strip_quotes = write == start;
      if (!strip_quotes) *write++ = c;
      read++;
    } else if (quote != 0 && c == quote) {
      quote = 0;
      if (!strip_quotes) *write++ = c;
      read++;
    } else {
      *write++ = c;
      read++;
    }
  }
  *write = '\0';
  return read;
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
