// The digest lists that the resource natives read: arrays of 40-digit hexadecimal SHA-1 digests.
#pragma once

#include <string>
#include <vector>

// Reads an array of char arrays (nil for none) and turns each into its 20 raw bytes. A string of another
// length than 40 ends the run with error type 9, naming the native ("image new").
std::vector<std::string> Get_digest_list_param(long* counter, const char* native);
