// The render enumerations that attribute records and the render state hold.
#pragma once

#include <cstdint>

enum render_mode_type : int32_t { pointplot = 0, wireframe = 1, hidden_line = 2, shaded = 3, shaded_line = 4 };
enum edge_mode_type : int32_t { silhouette_edges = 0, outline_edges = 1, all_edges = 2 };
enum edge_orientation_type : int32_t { front_edges = 0, all_orientations = 1 };
enum outline_kind_type : int32_t { subtle_outline = 0, bold_outline = 1 };
enum shading_type : int32_t { face_shading = 0, vertex_shading = 1, pixel_shading = 2 };
