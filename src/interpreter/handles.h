// Array handles: numbered, reference-counted slots that own arrays of data records.
//
// Slot 0 is never handed out, so handle 0 is the nil array. A slot is free exactly when its size is 0;
// a handle in use has at least one entry. Entries are numbered from 1. A new handle has one reference,
// owned by whoever asked for it; loading it adds one, storing it moves one, the last release frees it.
// Writing a handle number into an entry changes no count: the caller supplies the reference, which the
// entry then owns, so that the last release of a handle releases the handles its entries hold.
#pragma once

#include <cstdint>

#include "interpreter/data.h"

// One slot of the table.
struct handle_entry_type {
  data_type* data;    // the owned entries; null in a free slot
  int32_t size;       // the number of entries; 0 in a free slot
  bool touched;       // the collector's mark
  int32_t ref_count;  // the references held; 0 in a free slot
};

// The table of MaxHandles slots.
extern handle_entry_type* handles;

// The number of slots: 64 at start, doubled whenever the table is full.
extern int32_t MaxHandles;

// Where the next search for a free slot starts.
extern int32_t FirstFreeHandle;

// Entry i of a handle in use, or null when the handle is not in use or i is outside its entries, which the
// checked accessors below report.
inline data_type* Live_handle_entry(int32_t h, long i) {
  if (h <= 0 || h >= MaxHandles) return nullptr;
  handle_entry_type& slot = handles[h];
  if (slot.ref_count == 0 || i < 1 || i > slot.size) return nullptr;
  return &slot.data[i - 1];
}

// Frees any previous table with the data of its handles, then makes 64 empty slots.
void Init_handles();

// Frees the table with the data of every handle still in it.
void Free_all_handles();

// A new handle of n uninitialised entries with one reference; when the table is full it collects garbage
// once, then doubles the table.
int32_t New_handle(long n);

// Drops one reference to *h; the last one frees the data after releasing the handles its entries hold,
// and so on down (without recursion). *h is left as it is. A free slot is internal error 10.
void Free_handle(int32_t* h);

// Adds a reference and returns h; 0 gives 0. A count already at INT32_MAX stops the run.
int32_t Clone_handle(int32_t h);

// The number of entries.
int32_t Get_handle_size(int32_t h);

// Reallocates to n entries; entries beyond the old size are uninitialised, entries cut off release the
// handles they held.
void Resize_handle(int32_t h, long n);

// Write and read entry i.
void Set_handle_data(int32_t h, long i, const data_type* data);
void Get_handle_data(int32_t h, long i, data_type* out);

// Moves entries first .. first + count - 1 of one handle onto the same entries of another, with the
// references they hold: the source's entries become uninitialised, and the handles the overwritten entries
// held are released.
void Copy_handle_data_range(int32_t from, int32_t to, int32_t first, int32_t count);

// Exchanges the data and sizes of two handles, with the references the entries hold; counts and marks
// stay with their slots.
void Swap_handles(int32_t a, int32_t b);

// Marks a handle and, once, everything its entries hold.
void Touch_handle(int32_t h);

// Clears every handle's mark.
void Untouch_handles();

// The number of references held to h (0 for a free slot); for tests and diagnostics.
int32_t Handle_ref_count(int32_t h);
