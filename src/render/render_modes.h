// The render enumerations that attribute records and the render state hold.
#pragma once

#include <cstdint>

// How surfaces are drawn: points, edges, edges with hidden ones removed, filled, filled with edges.
enum render_mode_type : int32_t { pointplot = 0, wireframe = 1, hidden_line = 2, shaded = 3, shaded_line = 4 };

// Which edges are drawn: silhouettes, outlines, all.
enum edge_mode_type : int32_t { silhouette_edges = 0, outline_edges = 1, all_edges = 2 };

// Which edges count: front-facing ones, or all.
enum edge_orientation_type : int32_t { front_edges = 0, all_orientations = 1 };

// How outlines look.
enum outline_kind_type : int32_t { subtle_outline = 0, bold_outline = 1 };

// Where colour is computed: per face (flat), per vertex (Gouraud), per pixel (Phong).
enum shading_type : int32_t { face_shading = 0, vertex_shading = 1, pixel_shading = 2 };
