// The console of the applet's write and read instructions: output goes to standard output, every byte of it
// (a char 0 included); this player has no console input, so reads give empty texts.
#pragma once

#include <string_view>

// Formats printf-style and writes the whole text to standard output.
void OVWrite(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes every byte of a text to standard output.
void OVWriteString(std::string_view text);

// Fills buffer (size bytes, size > 0) with one input text: here always the empty text.
void OVReadString(char* buffer, int size);

// One input character: here always '.'.
void OVReadChar(char* out);

// Drops the rest of the input line: nothing to drop here.
void OVReadConsumeLine();
