// One clip boundary applied to a polygon, polyline chain or point set.
#include "render/z_clip_stages.h"

#include "foundation/errors.h"

namespace {

void Bad_visibility(edge_visibility_type visibility) {
  OVError(kErrBadCase, 0, __FILE__, __LINE__, "edge visibility %d", static_cast<int>(visibility));
}

// Gives the list the vertices of fresh and returns the old ones (in fresh's record) to the pools.
void Take_vertices(z_vertex_list_type* list, z_vertex_list_type* fresh) {
  Swap_z_vertex_lists(list, fresh);
  Free_z_vertex_list(&fresh);
}

// The pieces of one polyline by one boundary, in a chain of new lists.
z_vertex_list_type* Line_pieces(z_vertex_list_type* list, const ZEdgeClassifier& classify) {
  // This first record is returned even when no edge is visible, so the caller gets a list without
  // vertices, not null.
  z_vertex_list_type* first = New_z_vertex_list(list->kind, list->color, list->textured);
  z_vertex_list_type* piece = first;
  z_vertex_type scratch{};
  for (z_vertex_type* a = list->first; a->next; a = a->next) {
    z_vertex_type* b = a->next;
    bool b_last = b == list->last;
    edge_visibility_type visibility;
    classify(list, a, b, &scratch, &visibility);
    switch (visibility) {
      case edge_visible:
        Add_new_z_vertex(piece, a);
        // An edge adds only its start, and the last vertex starts no edge, so the edge that
        // reaches it has to add it.
        if (b_last) Add_new_z_vertex(piece, b);
        break;
      case edge_invisible:
        break;
      case edge_leaving:
        Add_new_z_vertex(piece, a);
        Add_new_z_vertex(piece, &scratch);
        break;
      case edge_entering:
        // A new record is opened only when the current piece holds vertices, so a line that starts
        // outside fills the first one. For vertices out, in, out, in, the first piece becomes cut,
        // second vertex, cut, and the second piece becomes cut, last vertex.
        if (piece->vertex_number > 0) piece = piece->next = New_z_vertex_list(list->kind, list->color, list->textured);
        Add_new_z_vertex(piece, &scratch);
        if (b_last) Add_new_z_vertex(piece, b);
        break;
      default:
        Bad_visibility(visibility);
    }
  }
  return first;
}

}  // namespace

void Clip_z_polygon_stage(z_vertex_list_type* list, const ZEdgeClassifier& classify) {
  if (!list->first) return;
  z_vertex_list_type* out = New_z_vertex_list(list->kind, list->color, list->textured);
  z_vertex_type scratch{};
  for (z_vertex_type* a = list->first; a; a = a->next) {
    edge_visibility_type visibility;
    // The list is open, so the last vertex is paired with the first to close the polygon. With A
    // inside and B and C outside, A to B gives A and a cut, B to C nothing, and C to A the second
    // cut: a triangle again.
    classify(list, a, a->next ? a->next : list->first, &scratch, &visibility);
    switch (visibility) {
      case edge_visible: Add_new_z_vertex(out, a); break;
      case edge_invisible: break;
      case edge_leaving:
        Add_new_z_vertex(out, a);
        Add_new_z_vertex(out, &scratch);
        break;
      case edge_entering: Add_new_z_vertex(out, &scratch); break;
      default: Bad_visibility(visibility);
    }
  }
  Take_vertices(list, out);
}

void Clip_z_line_stage(z_vertex_list_type* chain, const ZEdgeClassifier& classify) {
  for (z_vertex_list_type* list = chain; list;) {
    // Read before the pieces are spliced in, so that the loop goes on after them and does not cut
    // them again by the same boundary.
    z_vertex_list_type* successor = list->next;
    if (list->vertex_number >= 2) {
      z_vertex_list_type* pieces = Line_pieces(list, classify);
      z_vertex_list_type* rest = pieces->next;
      // The first piece's record is freed by the next call, so the other pieces are detached
      // beforehand and linked in behind list afterwards.
      pieces->next = nullptr;
      Take_vertices(list, pieces);
      z_vertex_list_type* tail = list;
      for (; rest; rest = rest->next) tail = tail->next = rest;
      tail->next = successor;
    }
    list = successor;
  }
}

void Clip_z_point_stage(z_vertex_list_type* list, const ZPointTest& inside) {
  z_vertex_list_type* out = New_z_vertex_list(list->kind, list->color, list->textured);
  for (z_vertex_type* v = list->first; v; v = v->next)
    if (inside(v->position)) Add_new_z_vertex(out, v);
  Take_vertices(list, out);
}

void Apply_in_place(z_vertex_list_type* list, z_vertex_type* a, const z_vertex_type* cut,
                    edge_visibility_type visibility) {
  switch (visibility) {
    case edge_visible:
      return;
    case edge_invisible:
      if (a->prev) a->prev->next = a->next;
      else list->first = a->next;
      if (a->next) a->next->prev = a->prev;
      else list->last = a->prev;
      // Both neighbours bypass a by now; a caller walking the list must have read a->next before
      // this call.
      Free_z_vertex(&a);
      list->vertex_number--;
      return;
    case edge_leaving: {
      z_vertex_type* inserted = New_z_vertex();
      *inserted = *cut;
      inserted->prev = a;
      inserted->next = a->next;
      if (a->next) a->next->prev = inserted;
      else list->last = inserted;
      a->next = inserted;
      list->vertex_number++;
      return;
    }
    case edge_entering: {
      // The assignment also copies the links of cut, which do not belong to this list, so a's own
      // are put back.
      z_vertex_type* prev = a->prev;
      z_vertex_type* next = a->next;
      *a = *cut;
      a->prev = prev;
      a->next = next;
      return;
    }
  }
  Bad_visibility(visibility);
}
