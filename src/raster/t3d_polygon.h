// The pending polygon of the z pipeline as the software rasteriser's fillers take it: clipped and projected,
// its holes merged, split into triangles, and returned to the pools.
#pragma once

#include <functional>

#include "render/z_triangles.h"

// Draws one triangle with the kind and colour it is drawn in.
using t3d_triangle_drawer = std::function<void(z_vertex_type* const* vertices, z_vertex_list_kind_type kind,
                                               const color_type& color)>;

// Consumes z_polygon_list and z_hole_list: clips and projects the polygon and its holes when clipping is on,
// merges the holes into the polygon, triangulates every list into the filler's chain, draws every triangle
// with the kind and colour of the chain's first list, recycles the chain and frees the lists.
void Draw_t3d_pending_polygon(z_triangle_type* triangles, const t3d_triangle_drawer& draw);
