// Scan conversion of projected bounds into the screen cells.
#include "raytrace/cell_scan.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "foundation/coord_axes.h"
#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "raytrace/octree.h"
#include "raytrace/records.h"
#include "raytrace/screen_cells.h"
#include "render/display_windows.h"
#include "render/graphics_pipeline.h"
#include "render/projections.h"
#include "render/shader_steps.h"
#include "render/surface_data.h"
#include "render/viewports.h"
#include "render/z_pipeline.h"
#include "render/z_screen_clip.h"

namespace {

std::vector<boxel_edge_type*> boxel_edge_table;  // new edges by their first row
boxel_edge_type* boxel_active_edge_list = nullptr;
boxel_edge_type* boxel_edge_free_list = nullptr;
int32_t boxel_y_min = 32767;
int32_t boxel_y_max = -1;

// trunc(value), with the value first held to [low, high] so that far-off coordinates convert safely.
int32_t Held_trunc(float value, float low, float high) {
  if (!(value >= low)) value = low;  // not-a-number too
  if (value > high) value = high;
  return static_cast<int32_t>(std::trunc(value));
}

void Free_edges(boxel_edge_type** list) {
  while (boxel_edge_type* edge = *list) {
    *list = edge->next;
    edge->next = boxel_edge_free_list;
    boxel_edge_free_list = edge;
  }
}

// Returns the edges of the last polygon to the free list.
void Clear_edges() {
  for (boxel_edge_type*& row : boxel_edge_table) Free_edges(&row);
  Free_edges(&boxel_active_edge_list);
  boxel_y_min = 32767;
  boxel_y_max = -1;
}

// Pixel coordinates to cell coordinates, in place.
void To_cell_coordinates(z_vertex_list_type* list) {
  for (z_vertex_type* v = list->first; v; v = v->next) {
    v->position.x = v->position.x / kBoxelWidth - 0.5f;
    v->position.y = v->position.y / kBoxelHeight - 0.5f;
  }
}

// Lists the object in every cell of the current z polygon (pixel coordinates).
void Boxelize_pending_polygon() {
  To_cell_coordinates(z_polygon_list);
  End_boxel_polygon();
  Boxelize_polygon();
}

// The screen box grown outwards to whole cells, so that a partial cell at its edge keeps its centre inside.
screen_box_type Cell_box(const screen_box_type& box) {
  auto down = [](int32_t value, int32_t size) { return int32_t(std::floor(double(value) / size)) * size; };
  auto up = [](int32_t value, int32_t size) { return int32_t(std::ceil(double(value) / size)) * size; };
  return {down(box.h_min, kBoxelWidth), down(box.v_min, kBoxelHeight), up(box.h_max, kBoxelWidth),
          up(box.v_max, kBoxelHeight)};
}

// A box frame whose axes shorter than a millionth of the longest (a flat or thin box: a group whose members
// lie in one plane or on one line) are given that length across the others: its faces then face the eye, or
// not, as those of a thin box do, where the inverse of the flat frame would stand a thick box for it.
trans_type Thickened(trans_type t) {
  constexpr float kThin = 1e-6f;
  vector_type* axes[3] = {&t.x_axis, &t.y_axis, &t.z_axis};
  int longest = 0;
  for (int i = 1; i < 3; i++)
    if (Vector_length(*axes[i]) > Vector_length(*axes[longest])) longest = i;
  const float thin = Vector_length(*axes[longest]) * kThin;
  if (!(thin > 0)) return t;
  for (int i = 0; i < 3; i++) {
    if (Vector_length(*axes[i]) >= thin) continue;
    vector_type across = Cross_product(*axes[(i + 1) % 3], *axes[(i + 2) % 3]);
    if (!(Vector_length(across) > 0)) across = Normal_to_binormal(*axes[longest]).u;
    *axes[i] = across * (thin / Vector_length(across));
  }
  return t;
}

// Outlines a listed cell, clipped to the projection's screen box.
void Outline_boxel(int32_t i, int32_t j) {
  const screen_box_type& box = current_projection_ptr->screen_box;
  const pixel_type low{std::max(i * kBoxelWidth, box.h_min), std::max(j * kBoxelHeight, box.v_min)};
  const pixel_type high{std::min((i + 1) * kBoxelWidth - 1, box.h_max), std::min((j + 1) * kBoxelHeight - 1, box.v_max)};
  if (low.h > high.h || low.v > high.v) return;
  Draw_line(low, {high.h, low.v});
  Draw_line({high.h, low.v}, high);
  Draw_line(high, {low.h, high.v});
  Draw_line({low.h, high.v}, low);
}

boxel_edge_type* Merge_edges(boxel_edge_type* first, boxel_edge_type* second) {
  boxel_edge_type* head = nullptr;
  boxel_edge_type** tail = &head;
  while (first && second) {
    boxel_edge_type** taken = second->x <= first->x ? &second : &first;
    *tail = *taken;
    tail = &(*taken)->next;
    *taken = (*taken)->next;
  }
  *tail = first ? first : second;
  return head;
}

}  // namespace

void Begin_boxel_edges(int32_t rows) {
  End_boxel_edges();
  boxel_edge_table.assign(static_cast<size_t>(std::max(rows, 0)), nullptr);
}

void End_boxel_edges() {
  Clear_edges();
  Release_free_list(&boxel_edge_free_list);
  boxel_edge_table.clear();
}

void Boxelize_surface(surface_type* surface, bool visible) {
  Bind_surface(surface, false);
  Init_point_data(surface);
  Init_face_data(surface);
  const trans_type t = Thickened(Axes_to_trans(global_primary_ptr->object->object_axes));
  if (surface->closure == closed_surface) {
    Find_face_visibility(surface, &t);
  } else if (surface->closure == open_surface) {
    Set_front_facing_flags(surface);
  } else {
    OVError(kErrBadCase, surface->closure, __FILE__, __LINE__, nullptr);
    return;
  }
  Transform_point_geometry(&t);
  if (visible) {
    for (int i = 0; i < Point_data_count(); i++) {
      point_data_type* point = Get_point_data(i);
      point->projected = g_pipeline.project_point(&point->position);
    }
  }
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    if (!Front_facing(face)) continue;
    Feed_face(face, [visible](vertex_type* v) { Add_z_vertex(Fed_position(v, !visible)); });
    if (!visible) Clip_and_project_z_polygon(z_polygon_list, current_viewport_ptr, current_projection_ptr);
    Boxelize_z_polygon();
  }
}

void Boxelize_z_polygon() {
  if (draw_voxels) Preview_z_vertex_lists(z_polygon_list);
  z_vertex_list_type* outline = Copy_z_vertex_list(z_polygon_list);
  Boxelize_pending_polygon();
  for (z_vertex_type* v = outline->first; v; v = v->next) {
    const z_vertex_type* to = v->next ? v->next : outline->first;
    Boxelize_thick_line(v->position, to->position);
  }
  Free_z_vertex_list(&outline);
  Update_window();
}

void Boxelize_thick_line(vector_type from, vector_type to) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  if (dx == 0 && dy == 0) return;
  // The half-extent of a cell measured across and along the segment (with a sixteenth of a pixel to spare):
  // every cell the segment touches has its centre inside the rectangle.
  const float reach = (std::fabs(dx) + std::fabs(dy)) / std::hypot(dx, dy) * kBoxelWidth / 2 + 1.0f / 16;
  const float scale = reach / std::hypot(dx, dy);
  const vector_type w{dx * scale, dy * scale, 0};
  const vector_type n{w.y, -w.x, 0};
  const vector_type corners[4] = {from - w + n, from - w - n, to + w - n, to + w + n};
  Begin_z_polygon();
  for (int c = 0; c < 4; c++) {
    vector_type p = corners[c];
    p.z = c < 2 ? from.z : to.z;
    Add_z_vertex(&p);
  }
  Clip_z_polygon_to_screen_box(z_polygon_list, Cell_box(current_projection_ptr->screen_box));
  if (draw_voxels) Preview_z_vertex_lists(z_polygon_list);
  Boxelize_pending_polygon();
}

void Add_boxel_edge(const z_vertex_type* a, const z_vertex_type* b) {
  vector_type p0 = a->position, p1 = b->position;
  if (p0.y > p1.y) std::swap(p0, p1);
  const float rows = static_cast<float>(boxel_edge_table.size());
  const int32_t first = std::max(Held_trunc(p0.y + 1, -1, rows + 1), 0);
  const int32_t last = std::min(Held_trunc(p1.y + 1, -1, rows + 1) - 1, static_cast<int32_t>(rows) - 1);
  if (last < first) return;
  const float dy = p1.y - p0.y;
  boxel_edge_type* edge = Take_record(&boxel_edge_free_list);
  edge->dx = (p1.x - p0.x) / dy;
  edge->dz = (p1.z - p0.z) / dy;
  edge->x = p0.x + (first - p0.y) * edge->dx;
  edge->z = p0.z + (first - p0.y) * edge->dz;
  edge->last_row = last;
  edge->next = boxel_edge_table[first];
  boxel_edge_table[first] = edge;
  boxel_y_min = std::min(boxel_y_min, first);
  boxel_y_max = std::max(boxel_y_max, last);
}

void End_boxel_polygon() {
  Clear_edges();
  for (z_vertex_type* v = z_polygon_list->first; v; v = v->next) Add_boxel_edge(v, v->next ? v->next : z_polygon_list->first);
  for (int32_t row = boxel_y_min; row <= boxel_y_max; row++) Sort_boxel_edges(&boxel_edge_table[row]);
  Free_z_vertex_list(&z_polygon_list);
  z_pipeline_ptr = nullptr;
}

void Boxelize_polygon() {
  const float last_cell = static_cast<float>(h_boxels) + 1;
  for (int32_t row = boxel_y_min; row <= boxel_y_max; row++) {
    boxel_edge_type*& added = boxel_edge_table[row];
    while (boxel_edge_type* edge = added) {
      added = edge->next;
      edge->next = boxel_active_edge_list;
      boxel_active_edge_list = edge;
    }
    Sort_boxel_edges(&boxel_active_edge_list);
    for (boxel_edge_type* left = boxel_active_edge_list; left && left->next; left = left->next->next) {
      const int32_t from = Held_trunc(left->x + 1, 0, last_cell);
      const int32_t to = Held_trunc(left->next->x, -1, last_cell);
      for (int32_t i = from; i <= to; i++) {
        List_in_boxel(i, row);
        if (draw_voxels) Outline_boxel(i, row);
      }
    }
    for (boxel_edge_type** link = &boxel_active_edge_list; *link;) {
      boxel_edge_type* edge = *link;
      if (edge->last_row == row) {
        *link = edge->next;
        edge->next = boxel_edge_free_list;
        boxel_edge_free_list = edge;
        continue;
      }
      edge->x += edge->dx;
      edge->z += edge->dz;
      link = &edge->next;
    }
  }
}

void Sort_boxel_edges(boxel_edge_type** list) {
  boxel_edge_type* head = *list;
  if (!head || !head->next) return;
  boxel_edge_type* slow = head;
  for (boxel_edge_type* fast = head->next; fast && fast->next; fast = fast->next->next) slow = slow->next;
  boxel_edge_type* second = slow->next;
  slow->next = nullptr;
  Sort_boxel_edges(&head);
  Sort_boxel_edges(&second);
  *list = Merge_edges(head, second);
}
