// Reading a whole file, or the rest of an open one, into a string or a block.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// Appends the file's contents to out; false when it cannot be opened or a read fails.
bool slurp_file(const char* path, std::string& out);

// Appends everything from the file's position to its end to out and returns to that position; false on a
// read error.
bool slurp_rest_of_file(FILE* file, std::string& out);

// Everything from the file's position to its end in a new block of OVMalloc_huge (release with OVFree_huge),
// its length in *size, and the file back at that position; null on a read error.
unsigned char* slurp_rest_of_file_block(FILE* file, size_t* size);
