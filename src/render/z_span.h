// One row's span of the z scan converters: the columns between two active edges, clamped to the selected
// buffers, with the row's depth and parity entries.
#pragma once

#include <algorithm>
#include <cstdint>

#include "render/z_buffers.h"
#include "render/z_scan.h"

// The columns of a span and where its values start.
struct z_span_type {
  int32_t row;       // the row drawn
  int32_t first;     // first column (clamped to the buffer)
  int32_t last;      // last column (clamped to the buffer)
  float offset;      // first + 1 - L.x: how far the first column's sample lies past the left edge
  float width;       // R.x - L.x
  float* depths;     // the row's depth entries, indexed by column
  uint8_t* parity;   // the row's parity entries, or null without a parity buffer
};

// The span of edges (L, R) on the row; false when it covers no column of the buffer.
bool Z_span(int32_t row, const z_edge_type& left, const z_edge_type& right, z_span_type* span);

// The step per column of a value that is a at L and b at R (0 for a span of width 0).
float Span_step(const z_span_type& span, float a, float b);

// A pixel's depth from the edges' depth value interpolated at its sample: its inverse, once the polygon's
// offset is taken away (a value at or below 0 is as far as can be), or itself for a linear depth.
inline float Pixel_depth(const z_edge_type& edge, float value) {
  constexpr float kLeast = 1e-37f;
  return edge.linear_depth ? value : 1.0f / std::max(value - edge.depth_offset, kLeast);
}

// The depths of a span's columns: the edges' depth value is linear from the first column's sample on, and each
// column's is found from the first one's (not by adding steps), so that every scan of the same polygon gives
// the same depths.
struct z_span_depths_type {
  float first;  // the value at the first column
  float step;   // its change per column

  z_span_depths_type(const z_edge_type& left, const z_edge_type& right, const z_span_type& span)
      : first(0.0f), step(Span_step(span, left.depth, right.depth)) {
    first = left.depth + step * span.offset;
  }

  // The depth of column h.
  float At(const z_edge_type& left, const z_span_type& span, int32_t h) const {
    return Pixel_depth(left, first + step * static_cast<float>(h - span.first));
  }
};

// Whether the column's depth passes and, when test_parity, its parity byte is 0.
inline bool Z_column_visible(const z_span_type& span, int32_t h, float z, bool test_parity) {
  return z <= span.depths[h] && (!test_parity || span.parity[h] == 0);
}

// Flips a parity byte between 0 and 1.
inline void Toggle_parity(uint8_t* byte) { *byte = *byte ? 0 : 1; }

// Scans the edge table row by row from y_min to y_max, calling draw_row(row) for each after the row's
// edges are activated; the edges are advanced (or pooled) after it.
template <typename DrawRow>
void Scan_z_edge_table(DrawRow draw_row) {
  for (int32_t row = y_min; row <= y_max; row++) {
    Activate_z_edges(row);
    draw_row(row);
    Advance_z_edges(row);
  }
  y_min = 0x7fff;
  y_max = -1;
}

// Calls draw_span for each pair of active edges (first with second, third with fourth ...) that covers a
// column on the row.
template <typename DrawSpan>
void For_each_z_span(int32_t row, DrawSpan draw_span) {
  for (z_edge_type* left = z_active_edge_list; left && left->next; left = left->next->next) {
    z_span_type span;
    if (Z_span(row, *left, *left->next, &span)) draw_span(*left, *left->next, span);
  }
}
