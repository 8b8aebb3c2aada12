// Gzip members (a header, raw deflate data and a trailer that is not examined), as data resources may hold
// them. Every header field is checked against the bytes' length; inflated output is capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The offset of the deflate data of a gzip member at the start of data, or -1 when the header is not a
// valid one (each field is checked against the data's length).
int64_t Check_GZ_Header(const std::string& data);

// Raw-inflates deflate data into out. False, with out emptied, for corrupt or cut-short data and for
// output beyond limit bytes.
bool Inflate_raw(const uint8_t* data, size_t length, uint64_t limit, std::string* out);

// Where Inflate_raw writes: room(total) returns a buffer of at least total bytes that keeps the bytes written
// so far, or null when it cannot grow.
using Inflate_room = std::function<uint8_t*(size_t total)>;

// What Inflate_raw answers for corrupt or cut-short data, or a buffer that could not grow; and for data that
// inflates past the limit.
constexpr size_t kInflateFailed = SIZE_MAX;
constexpr size_t kInflateTooLarge = SIZE_MAX - 1;

// Raw-inflates deflate data into the room; returns the number of bytes inflated.
size_t Inflate_raw(const uint8_t* data, size_t length, uint64_t limit, const Inflate_room& room);
