// Splitting one command-line string, in place, into the argument vector that the front ends pass to OVXMain.
#pragma once

// The most arguments a split gives; a null entry follows them when fewer were found.
constexpr int kMaxCommandLineArguments = 256;

// Splits line at white space outside quotes into argv (room for kMaxCommandLineArguments + 1 entries),
// which then points into line. A quote that opens an argument is removed together with the quote that
// closes it; a quote that opens later stays, with its partner. A null line gives no argument.
void ParseWin32Commandline(char* line, int& argc, char** argv);

// As ParseWin32Commandline, and a backslash before white space, a quote or a backslash is removed and makes
// that character an ordinary one.
void ParseCommandline(char* line, int& argc, char** argv);
