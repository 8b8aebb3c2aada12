// Screen cells of a perspective ray-traced frame: before the trace, the bounds of every object are projected
// and scan-converted into cells of 8 × 8 pixels, each listing the objects that may cover it, nearest first;
// objects without bounds go on one list that every pixel tests. A primary ray then tests only its cell's
// objects.
//
// The cells live from Make_boxel_space to Free_boxel_space. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "foundation/vector.h"
#include "raytrace/ray_scene.h"
#include "render/visibility.h"

// The enclosing instances of a placed object, from the scene root inward.
struct transform_stack_type {
  int32_t depth;
  ray_object_inst_type* path[kHierarchyDepth];
};

// One object placed in the cells.
struct primary_object_type {
  ray_object_inst_type* object;  // a copy of source whose frames map into eye coordinates
  ray_object_inst_type* source;  // the scene instance it stands for
  transform_stack_type path;     // the instances enclosing source
  float distance;                // from the eye to its bounds; 0 with the eye inside or without bounds
  float nearest_hit;             // no hit with it lies nearer the eye (the sphere around its bounds); 0 without
  primary_object_type* next;     // in primary_object_list or infinite_primary_list
  bool framed;                   // a flat shape met in the frame around it (Primary_object_intersection)
  coord_axes_type outer;         // that frame (source's declaration's unit cube) in eye coordinates
};

// One entry of a cell's list.
struct boxel_entry_type {
  primary_object_type* object;
  boxel_entry_type* next;
  float nearest_hit;  // the object's, read here by every ray of the cell without reaching the object
};

// The cell size in pixels.
constexpr int32_t kBoxelWidth = 8;
constexpr int32_t kBoxelHeight = 8;

// The grid: (h_boxels + 1) × (v_boxels + 1) lists, and the frame's objects.
extern int32_t h_boxels;
extern int32_t v_boxels;
extern boxel_entry_type** boxel_array_ptr;
extern primary_object_type* primary_object_list;
extern primary_object_type* infinite_primary_list;
extern bool boxels_made;

// The eye transformation as a frame.
extern coord_axes_type scene_axes;

// The list of cell (i, j).
boxel_entry_type** Index_boxel_array(int32_t i, int32_t j);

// Cell size 8 × 8, no lists, no cells made.
void Init_make_boxels();

// Builds this frame's cells for the scene seen through eye_trans (world to eye).
void Make_boxel_space(ray_object_inst_type* scene, trans_type eye_trans);

// Frees the cells and their objects when made.
void Free_boxel_space();

// Nearest hit through the centre of a pixel, or through a point in pixel coordinates, 1e38 when none; *ray
// receives the ray through it, mapped into world coordinates when something was hit. An empty cell builds no
// ray.
float Trace_boxel_pixel(pixel_type pixel, ray_type* ray, float tmin, float tmax, hierarchical_object_type* hit);
float Trace_boxel_subpixel(vector2_type point, ray_type* ray, float tmin, float tmax, hierarchical_object_type* hit);

// Nearest hit of an eye-space ray with a placed object; the hit names the scene instances, not the copy. A flat
// shape with edges is met by the ray carried into the frame around it (as the scene's search meets it), so
// that shapes sharing edges decide rays along them alike.
float Primary_object_intersection(ray_type ray, float tmin, float tmax, primary_object_type* object,
                                  hierarchical_object_type* hit);

// Places an instance and, while it covers half the view and the frame stacks have room, its members.
void Boxelize_sub_objects(ray_object_inst_type* inst, visibility_type visibility, const transform_stack_type& path,
                          const object_attributes_type& attributes, const coord_axes_type& shader_axes,
                          const coord_axes_type& shader_normal_axes);

// Scan-converts the object's bounds into the cells; visible: wholly in view, projected without clipping.
void Boxelize_primary(primary_object_type* object, bool visible);

// The distance of point from the parallelogram at corner with edges edge1 and edge2, along its normal, when
// the point lies over its inside; else 1e38.
float Perpendicular_parallelogram_distance(vector_type corner, vector_type edge1, vector_type edge2,
                                           vector_type point);

// Returns the object copy to the instance free list, frees the record and clears the pointer.
void Free_primary_object(primary_object_type** object);

// Lists the object being scan-converted in cell (i, j), before the first entry not nearer than it unless that
// entry is the same object; cells outside the grid are ignored.
void List_in_boxel(int32_t i, int32_t j);

// The object being scan-converted.
extern primary_object_type* global_primary_ptr;
