// Reading a whole file, or the rest of an open one, into a string.
#pragma once

#include <cstdio>
#include <string>

// Appends the file's contents to out; false when it cannot be opened or a read fails.
bool slurp_file(const char* path, std::string& out);

// Appends everything from the file's position to its end to out and returns to that position; false on a
// read error.
bool slurp_rest_of_file(FILE* file, std::string& out);
