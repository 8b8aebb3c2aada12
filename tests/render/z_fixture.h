// Test fixture for the z pipeline: a clean pipeline drawing into a z-buffer and a shown display window whose
// backend drawing slots are replaced by a recorder that keeps every drawn pixel's colour and hit count.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "../display/video_fixture.h"
#include "render/backend.h"
#include "render/display_windows.h"
#include "render/graphics_pipeline.h"
#include "render/projections.h"
#include "render/viewports.h"
#include "render/z_buffers.h"
#include "render/z_pipeline.h"
#include "render/z_vertices.h"

namespace ztest {

// One Draw_span call.
struct Span {
  int from, to, row;   // the columns and the row
  color_type start;    // the colour set before it
  color_type end;      // the end colour passed
};

// What the backend was asked to draw.
struct Recorder {
  color_type color{};                                // the current colour
  std::map<std::pair<int, int>, color_type> canvas;  // the last colour of each drawn pixel (h, v)
  std::map<std::pair<int, int>, int> hits;           // how often each pixel was drawn
  std::vector<Span> spans;                           // Draw_span calls
  int set_colors = 0;                                // Set_color calls
  int updates = 0;                                   // Update_window calls
  std::vector<std::pair<int, int>> moves, draws;     // Move_to and Draw_to
};

// The recorder the installed slots write to.
Recorder& Recorded();

// Installs the recording slots into the backend table (the window must be current).
void Install_recorder();

// A colour with channels equal within 1e-4.
bool Near(color_type a, color_type b, float tolerance = 1e-4f);
bool Near(vector_type a, vector_type b, float tolerance = 1e-4f);

// Adds a screen-space vertex (h, v, depth).
inline void Add(float h, float v, float depth) {
  vector_type p{h, v, depth};
  Add_z_vertex(&p);
}

// A pooled list of the kind holding the positions; each vertex's point is its position and its normal
// (x + z, 1, 2y).
z_vertex_list_type* Make_list(const std::vector<vector_type>& points, z_vertex_list_kind_type kind = flat_z_list);

// The positions of a list's vertices, in order.
std::vector<vector_type> Positions(const z_vertex_list_type* list);

// The holes as a chain of lists, in their order.
z_vertex_list_type* Make_hole_chain(const std::vector<std::vector<vector_type>>& holes);

// Feeds a flat polygon of the points in the colour.
void Feed_polygon(const std::vector<vector_type>& points, color_type color);

class ZTest : public videotest::VideoTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a display window and a z-buffer of the size, both selected; the buffer cleared.
  void Open(int32_t width, int32_t height);

  // A perspective projection and viewport of the window, made current.
  void Set_viewing(float field_of_view);

  // The depth stored at (h, v) of the selected z-buffer.
  float Depth(int h, int v) const { return *Index_z_buffer(z_buffer_ptr, h, v); }

  // The drawn pixels (h, v) of one row, in order.
  std::vector<int> Row(int v) const;

  int32_t window_ = 0;   // the display window
  int32_t z_buffer_ = 0;  // the z-buffer
};

}  // namespace ztest
