// Z vertex and vertex-list records, their pools, copies, interpolation and release.
#include "render/z_vertices.h"

#include <algorithm>
#include <cmath>

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/memory.h"
#include "render/display_windows.h"
#include "render/z_pipeline.h"

namespace {

z_vertex_type* z_vertex_free_list = nullptr;            // pooled vertices, linked by next
z_vertex_list_type* z_vertex_list_free_list = nullptr;  // pooled lists, linked by next

template <typename T>
T* Take_pooled(T** pool) {
  // A reused record keeps its old field values and its old pool link, so callers must set whatever
  // they later read, including next.
  if (T* record = *pool) {
    *pool = record->next;
    return record;
  }
  auto* record = static_cast<T*>(OVMalloc(sizeof(T)));
  Check_allocation(record, __FILE__, __LINE__);
  return record;
}

template <typename T>
void Release_pool(T** pool) {
  // The link is read before the record is freed, since it lives inside that record. Only pooled
  // records are released; vertices still held by lists are untouched.
  while (T* record = *pool) {
    *pool = record->next;
    OVFree(record);
  }
}

template <typename T>
int32_t Count_chain(const T* record) {
  int32_t count = 0;
  for (; record; record = record->next) count++;
  return count;
}

// Links v at the end of the list.
void Append_z_vertex(z_vertex_list_type* list, z_vertex_type* v) {
  // For an empty list, last is null, so the new vertex gets a null prev and also becomes first.
  v->prev = list->last;
  v->next = nullptr;
  if (list->last) list->last->next = v;
  else list->first = v;
  list->last = v;
  list->vertex_number++;
}

// Truncated towards zero, held to the integer range (not-a-number: 0).
int32_t To_coordinate(float x) {
  // This test must come before the clamp, which would pass a not-a-number through to an integer
  // cast with undefined behaviour. The bounds fit a 32-bit integer: 3e9 becomes 2000000000, and
  // -0.5 becomes 0.
  if (std::isnan(x)) return 0;
  return static_cast<int32_t>(std::clamp(x, -2e9f, 2e9f));
}

pixel_type To_pixel(vector_type p) { return {To_coordinate(p.x), To_coordinate(p.y)}; }

}  // namespace

void Init_z_vertices() {
  Release_pool(&z_vertex_free_list);
  Release_pool(&z_vertex_list_free_list);
}

z_vertex_list_type* New_z_vertex_list(z_vertex_list_kind_type kind, color_type color, bool textured) {
  // The whole record is overwritten next, because a pooled one still holds its former vertices'
  // pointers and a link into the pool.
  z_vertex_list_type* list = Take_pooled(&z_vertex_list_free_list);
  *list = {kind, textured, 0, color, nullptr, nullptr, false, nullptr};
  return list;
}

z_vertex_type* New_z_vertex() { return Take_pooled(&z_vertex_free_list); }

void Add_new_z_vertex(z_vertex_list_type* list, const z_vertex_type* v) {
  z_vertex_type* copy = New_z_vertex();
  *copy = *v;
  // Appending replaces the prev and next copied from v, so v may belong to another list and stays
  // linked there.
  Append_z_vertex(list, copy);
}

z_vertex_type* Copy_z_vertex(z_vertex_type* v) {
  z_vertex_type* copy = New_z_vertex();
  *copy = *v;
  copy->prev = copy->next = nullptr;
  return copy;
}

z_vertex_list_type* Copy_z_vertex_list(z_vertex_list_type* list) {
  z_vertex_list_type* copy = New_z_vertex_list(list->kind, list->color, list->textured);
  // Only next links are followed, and the count is rebuilt by appending. The copy's orientation
  // stays false even when the source's is set.
  for (z_vertex_type* v = list->first; v; v = v->next) Add_new_z_vertex(copy, v);
  return copy;
}

z_vertex_list_type* Swap_z_vertex_lists(z_vertex_list_type* a, z_vertex_list_type* b) {
  // Both links are saved first because the whole-record exchange moves them too. Putting them back
  // keeps each record at its place in its chain, even when b directly follows a.
  z_vertex_list_type* a_next = a->next;
  z_vertex_list_type* b_next = b->next;
  z_vertex_list_type held = *a;
  *a = *b;
  *b = held;
  a->next = a_next;
  b->next = b_next;
  return b_next;
}

void Interpolate_z_vertex(z_vertex_type* result, z_vertex_list_type* list, z_vertex_type* a, z_vertex_type* b,
                          vector_type delta, float t) {
  // Links, convex and direction are not written, so the caller must set them on a fresh record.
  // With t = 0.25, a red of 0.2 at a and 1.0 at b gives 0.4.
  result->position = a->position + delta * t;
  result->cut = true;
  if (list->textured) result->texture = a->texture + (b->texture - a->texture) * t;
  switch (list->kind) {
    case flat_z_list:
      return;
    case gouraud_z_list:
      result->color = {a->color.red + (b->color.red - a->color.red) * t,
                       a->color.green + (b->color.green - a->color.green) * t,
                       a->color.blue + (b->color.blue - a->color.blue) * t};
      return;
    case phong_z_list:
      result->normal = a->normal + (b->normal - a->normal) * t;
      result->point = a->point + (b->point - a->point) * t;
      result->u_axis = a->u_axis + (b->u_axis - a->u_axis) * t;
      result->v_axis = a->v_axis + (b->v_axis - a->v_axis) * t;
      return;
  }
  // Each known kind returns from the switch, so only a value outside the enumeration gets here.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "z vertex list kind %d", static_cast<int>(list->kind));
}

// Neighbours are not relinked, so a vertex taken from the middle of a list must be unlinked by the
// caller first.
void Free_z_vertex(z_vertex_type** v) {
  (*v)->next = z_vertex_free_list;
  z_vertex_free_list = *v;
  *v = nullptr;
}

void Free_z_vertices(z_vertex_type** v) {
  while (*v) {
    // The successor is fetched first because freeing turns next into the pool link and clears the
    // caller's pointer.
    z_vertex_type* next = (*v)->next;
    Free_z_vertex(v);
    *v = next;
  }
}

void Free_z_vertex_list(z_vertex_list_type** list) {
  z_vertex_list_type* l = *list;
  if (l->first) {
    // The whole vertex chain joins the pool in one step, without a walk, so last must really be
    // the chain's end.
    l->last->next = z_vertex_free_list;
    z_vertex_free_list = l->first;
  }
  // Without this the global would go on pointing at a pooled record that the next new list may
  // reuse.
  if (l == z_pipeline_ptr) z_pipeline_ptr = nullptr;
  l->next = z_vertex_list_free_list;
  z_vertex_list_free_list = l;
  *list = nullptr;
}

void Free_z_vertex_lists(z_vertex_list_type** list) {
  while (*list) {
    z_vertex_list_type* next = (*list)->next;
    Free_z_vertex_list(list);
    *list = next;
  }
}

void Preview_z_vertex_list(z_vertex_list_type* list) {
  if (!list->first) return;
  Move_to(To_pixel(list->first->position));
  for (z_vertex_type* v = list->first->next; v; v = v->next) Draw_to(To_pixel(v->position));
  // Closes the outline back to its start; a single vertex gives a line from the point to itself.
  Draw_to(To_pixel(list->first->position));
}

void Preview_z_vertex_lists(z_vertex_list_type* chain) {
  for (; chain; chain = chain->next) Preview_z_vertex_list(chain);
}

void Write_z_vertex_list(z_vertex_list_type* list) {
  OVPrintf("z_vertex_list = \n");
  int n = 1;
  for (z_vertex_type* v = list->first; v; v = v->next, n++) {
    OVPrintf("%d) ", n);
    OVPrintf("color = % .5E% .5E% .5E\n", v->color.red, v->color.green, v->color.blue);
  }
}

void Write_z_vertex_lists(z_vertex_list_type* chain) {
  for (; chain; chain = chain->next) Write_z_vertex_list(chain);
}

int32_t Pooled_z_vertices() { return Count_chain(z_vertex_free_list); }
int32_t Pooled_z_vertex_lists() { return Count_chain(z_vertex_list_free_list); }
