// Gzip members (a header, raw deflate data and a trailer that is not examined), as data resources may hold
// them. Every header field is checked against the bytes' length; inflated output is capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The offset of the deflate data of a gzip member at the start of data, or -1 when the header is not a
// valid one (each field is checked against the data's length).
int64_t Check_GZ_Header(const std::string& data);

// Raw-inflates deflate data into out. False, with out emptied, for corrupt or cut-short data and for
// output beyond limit bytes.
bool Inflate_raw(const uint8_t* data, size_t length, uint64_t limit, std::string* out);
