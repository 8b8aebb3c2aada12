// View declarations and instances, the declaration stack and list, and the depth sorts.
#include "render/view_objects.h"

#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "render/projections.h"

// Keeps the view declarations with their member and clip instances, holds the scene root instance,
// and sorts instances by their distance from the eye. New_view_object_decl opens a declaration by
// pushing it on a stack, the Inst_ functions add to the current one, and End_view_object_decl
// completes its box, links it into the global list and returns to the enclosing one. When none is
// open, Inst_view_object sets the scene root instead. The sorts store a key in each instance and
// relink only sort_next, so the building order along next survives.
view_object_decl_type* viewing_decls_ptr = nullptr;
view_object_decl_type* last_viewing_decl_ptr = nullptr;
view_object_decl_type* current_viewing_decl_ptr = nullptr;
view_object_inst_type* viewing_scene_ptr = nullptr;
int32_t object_number = 0;

namespace {

// The declarations being built: slot 0 is never written, slot 1 holds none after Init_viewing.
constexpr int kViewStackSlots = 257;
view_object_decl_type* s_ViewStack[kViewStackSlots];
int s_ViewStackIndex = 0;

// Beyond any distance expected in a scene, yet still below the largest float, so it can be
// compared and negated like any other key.
constexpr float kFarKey = 1e38f;

// With no current projection the mapping counts as perspective.
bool Orthographic_mapping() { return current_projection_ptr && current_projection_ptr->kind == orthographic; }

// The distance measure of an eye-space point: its depth for orthographic mapping, else its squared length.
float Eye_measure(vector_type p) { return Orthographic_mapping() ? p.y : Dot_product(p, p); }

bool Is_unbounded(bounding_kind_type kind) { return kind == unbounded_plane || kind == unbounded_solid; }

// Appends at the tail, so members keep the order in which they were made. The unbounded flag is
// only ever raised here: one such member is enough for End_view_object_decl to extend the box.
void Append_member(view_object_decl_type* decl, view_object_inst_type* inst) {
  if (decl->last)
    decl->last->next = inst;
  else
    decl->first = inst;
  decl->last = inst;
  decl->count++;
  if (Is_unbounded(inst->bounding_kind)) decl->unbounded = true;
}

// Fills the fields common to the instance kinds; the caller adds the surface or declaration and
// links the instance.
view_object_inst_type* Make_inst(view_inst_kind_type kind, const trans_type& trans,
                                 const object_attributes_type& attributes, const trans_type& shader_trans,
                                 ray_object_inst_type* ray_object, object_inst_type* object_inst,
                                 bounding_kind_type bounding_kind) {
  view_object_inst_type* inst = New_view_object_inst();
  inst->kind = kind;
  inst->trans = trans;
  inst->attributes = attributes;
  inst->shader_trans = shader_trans;
  inst->ray_object = ray_object;
  inst->object_inst = object_inst;
  inst->bounding_kind = bounding_kind;
  return inst;
}

// Grows the box by the bounds of one unbounded member.
void Extend_by_unbounded_member(float* box, const view_object_inst_type* member) {
  bounding_type bounds;
  if (member->kind == complex_view_inst) {
    // A member that places nothing, or an empty box, must not stretch the parent's box.
    if (!member->decl || Null_extent_box(member->decl->extent_box)) return;
    trans_type t;
    // The member's box is expressed as a transformation, so that it can be carried through the
    // member's placing; its bounds are then taken in the parent's space. The member's declaration
    // must already be ended, or its own box would lack its unbounded members.
    Extent_box_trans(&t, member->decl->extent_box);
    Transform_trans(&t, &member->trans);
    Make_bounds(&bounds, box_bounds, &t);
  } else {
    // An unbounded kind has no corners to enclose, so its finite counterpart is used.
    Make_bounds(&bounds, To_finite_bounding_kind(member->bounding_kind), &member->trans);
  }
  Extend_extent_box_to_bounds(box, &bounds);
}

// The prev link lets Free_view_object unlink a declaration without searching the list.
void Append_decl(view_object_decl_type* decl) {
  decl->prev = last_viewing_decl_ptr;
  decl->next = nullptr;
  if (last_viewing_decl_ptr)
    last_viewing_decl_ptr->next = decl;
  else
    viewing_decls_ptr = decl;
  last_viewing_decl_ptr = decl;
}

void Free_inst_list(view_object_inst_type* inst) {
  while (inst) {
    // Read before the call below, which deletes the instance and nulls inst.
    view_object_inst_type* next = inst->next;
    Free_view_object_inst(&inst);
    inst = next;
  }
}

// The key of an instance for a sort: from its bounds, or the fixed keys of the other kinds.
using center_key_function = float (*)(const view_object_inst_type*, const trans_type*);

// Takes the origin of the instance's transformation as its centre, so the bounding kind plays no
// part.
float Center_key(const view_object_inst_type* inst, const trans_type* world_to_eye) {
  vector_type center = inst->trans.origin;
  Transform_point(&center, world_to_eye);
  return Eye_measure(center);
}

float Closest_key(const view_object_inst_type* inst, const trans_type* world_to_eye) {
  trans_type t = inst->trans;
  // Moves the bounds into eye space, where the eye is the origin and a squared length is a squared
  // distance. No root is taken, as squares sort in the same order.
  Transform_trans(&t, world_to_eye);
  vector_type p = Closest_point_in_trans(&t, inst->bounding_kind);
  return Dot_product(p, p);
}

float Farthest_key(const view_object_inst_type* inst, const trans_type* world_to_eye) {
  trans_type t = inst->trans;
  Transform_trans(&t, world_to_eye);
  vector_type p = Farthest_point_in_trans(t, inst->bounding_kind);
  return Dot_product(p, p);
}

// Writes every instance's key and copies next into sort_next, then merge sorts.
void Depth_sort(view_object_inst_type** list, const trans_type* world_to_eye, center_key_function key,
                bool decreasing) {
  for (view_object_inst_type* inst = *list; inst; inst = inst->next) {
    switch (inst->bounding_kind) {
      case square_bounds:
      case box_bounds:
        inst->depth = key(inst, world_to_eye);
        break;
      case no_bounds:
        // The sign follows the direction, so instances without bounds come to the front in both:
        // 1e38 leads a decreasing sort, -1e38 an increasing one.
        inst->depth = decreasing ? kFarKey : -kFarKey;
        break;
      case unbounded_plane:
      case unbounded_solid:
        // Unbounded instances count as farthest: near the front when decreasing, at the end when
        // increasing.
        inst->depth = kFarKey;
        break;
      default:
        OVError(kErrBadCase, inst->bounding_kind, __FILE__, __LINE__, nullptr);
    }
    // Sorting works on this copy of the links. Afterwards *list is the head of the sorted chain,
    // which must be followed by sort_next, since next still gives the old order.
    inst->sort_next = inst->next;
  }
  if (decreasing)
    Decreasing_merge_sort(list);
  else
    Increasing_merge_sort(list);
}

// Deals a sort_next list alternately onto the fronts of two lists.
void Deal(view_object_inst_type* list, view_object_inst_type** a, view_object_inst_type** b) {
  *a = *b = nullptr;
  // A list 1 2 3 4 5 is dealt into a = 5 3 1 and b = 4 2. Adding at the front needs no tail
  // pointers but reverses the order, so instances with equal keys may change places.
  bool to_a = true;
  while (list) {
    view_object_inst_type* next = list->sort_next;
    view_object_inst_type** target = to_a ? a : b;
    list->sort_next = *target;
    *target = list;
    to_a = !to_a;
    list = next;
  }
}

// Merges two sorted lists; take_a(a, b) says whether a goes first.
template <class TakeA>
view_object_inst_type* Merge(view_object_inst_type* a, view_object_inst_type* b, TakeA take_a) {
  // A dummy node in front, so that the first instance is linked like the others; it is not part of
  // the result.
  view_object_inst_type head;
  view_object_inst_type* tail = &head;
  while (a && b) {
    // Points at whichever of a and b gives the next node, so stepping *from on advances that list
    // alone. The node is linked to the tail before the step.
    view_object_inst_type** from = take_a(a, b) ? &a : &b;
    tail->sort_next = *from;
    tail = *from;
    *from = (*from)->sort_next;
  }
  // One list has run out and the rest of the other is already sorted, so a single link attaches
  // it.
  tail->sort_next = a ? a : b;
  return head.sort_next;
}

template <class TakeA>
void Merge_sort(view_object_inst_type** list, TakeA take_a) {
  // Empty and one-element lists end the recursion. From two elements on, Deal gives two non-empty,
  // shorter lists whose lengths differ by at most one, so the depth grows only with the logarithm
  // of the length.
  if (!*list || !(*list)->sort_next) return;
  view_object_inst_type *a, *b;
  Deal(*list, &a, &b);
  Merge_sort(&a, take_a);
  Merge_sort(&b, take_a);
  *list = Merge(a, b, take_a);
}

// The corner of kind's bounds from t with the least (closest) or greatest measure, starting from start.
vector_type Extreme_corner(const trans_type* t, bounding_kind_type kind, float start, bool closest) {
  bounding_type bounds;
  Make_bounds(&bounds, kind, t);
  // Kinds other than square and box leave the count at 0, and the result is then zero_vector.
  const vector_type* corners = nullptr;
  int count = 0;
  if (kind == square_bounds) {
    corners = &bounds.square[0][0];
    count = 4;
  } else if (kind == box_bounds) {
    corners = &bounds.box[0][0][0];
    count = 8;
  }
  vector_type best_corner = zero_vector;
  float best = start;
  for (int i = 0; i < count; i++) {
    float measure = Eye_measure(corners[i]);
    // The comparison is strict, so the first of several equal corners wins, and a corner must beat
    // start to be taken at all.
    if (closest ? measure < best : measure > best) {
      best = measure;
      best_corner = corners[i];
    }
  }
  return best_corner;
}

}  // namespace

void Init_viewing() {
  viewing_decls_ptr = last_viewing_decl_ptr = current_viewing_decl_ptr = nullptr;
  if (viewing_scene_ptr) Free_view_object_inst(&viewing_scene_ptr);  // the previous run's root
  // Clears pointers only; the declarations themselves are freed through the view table.
  for (view_object_decl_type*& slot : s_ViewStack) slot = nullptr;
  s_ViewStackIndex = 0;
  // This null in slot 1 means that no declaration is open; popping back to it sends the next
  // complex instance to viewing_scene_ptr.
  Push_view_object_stack(nullptr);
  object_number = 0;
}

void Push_view_object_stack(view_object_decl_type* decl) {
  // The last push allowed is at index 255 and fills slot 256, the final one. With slot 0 unused
  // and slot 1 holding null, 255 declarations can be nested.
  if (s_ViewStackIndex > kViewStackSlots - 2) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "view object stack overflow");
    return;
  }
  s_ViewStack[++s_ViewStackIndex] = decl;
  current_viewing_decl_ptr = decl;
}

view_object_decl_type* New_view_object_decl() {
  auto* decl = new view_object_decl_type;
  for (int i = 0; i < kExtentBoxSize; i++) decl->extent_box[i] = zero_extent_box[i];
  // Counts declarations made since Init_viewing; freeing one does not lower it.
  object_number++;
  Push_view_object_stack(decl);
  return decl;
}

void End_view_object_decl() {
  view_object_decl_type* decl = current_viewing_decl_ptr;
  // Done only now, when the members are complete. Bounded members are not looked at, as the box
  // copied from the scene object is the starting point.
  if (decl && decl->unbounded)
    for (const view_object_inst_type* member = decl->first; member; member = member->next)
      if (Is_unbounded(member->bounding_kind)) Extend_by_unbounded_member(decl->extent_box, member);
  if (decl) Append_decl(decl);
  if (s_ViewStackIndex < 1) {
    OVError(kErrInternal, 0, __FILE__, __LINE__, "view object stack underflow");
    return;
  }
  // The enclosing declaration becomes current again, or null at the outermost level.
  s_ViewStackIndex--;
  current_viewing_decl_ptr = s_ViewStack[s_ViewStackIndex];
}

view_object_inst_type* New_view_object_inst() { return new view_object_inst_type; }

// Needs an open declaration. The instance takes over the surface, which Free_view_object_inst
// releases with it.
void Inst_view_prim(surface_type* surface, trans_type trans, const object_attributes_type* attributes,
                    trans_type shader_trans, ray_object_inst_type* ray_object, object_inst_type* object_inst,
                    bounding_kind_type kind) {
  view_object_inst_type* inst =
      Make_inst(surface_view_inst, trans, *attributes, shader_trans, ray_object, object_inst, kind);
  inst->surface = surface;
  Append_member(current_viewing_decl_ptr, inst);
}

void Inst_view_object(view_object_decl_type* decl, trans_type trans, object_attributes_type attributes,
                      trans_type shader_trans, ray_object_inst_type* ray_object, object_inst_type* object_inst,
                      bounding_kind_type kind) {
  view_object_inst_type* inst =
      Make_inst(complex_view_inst, trans, attributes, shader_trans, ray_object, object_inst, kind);
  inst->decl = decl;
  // Inside an open declaration this is an ordinary member; only outside one does it replace the
  // scene root.
  if (current_viewing_decl_ptr) {
    Append_member(current_viewing_decl_ptr, inst);
    return;
  }
  if (viewing_scene_ptr) Free_view_object_inst(&viewing_scene_ptr);
  viewing_scene_ptr = inst;
}

void Inst_view_clip(trans_type trans, object_attributes_type attributes, trans_type shader_trans,
                    ray_object_inst_type* ray_object, object_inst_type* object_inst) {
  view_object_inst_type* inst =
      Make_inst(clip_view_inst, trans, attributes, shader_trans, ray_object, object_inst, no_bounds);
  // Clipping planes have a list of their own, so they add neither to the member count nor to the
  // unbounded flag. A declaration must be open.
  view_object_decl_type* decl = current_viewing_decl_ptr;
  if (decl->last_clip)
    decl->last_clip->next = inst;
  else
    decl->first_clip = inst;
  decl->last_clip = inst;
}

// Expects a non-null instance and nulls the caller's pointer. The declaration of a complex
// instance is left alone, since other instances may place it too.
void Free_view_object_inst(view_object_inst_type** inst) {
  if ((*inst)->kind == surface_view_inst) Free_surface_list(&(*inst)->surface);  // a blob's: all its surfaces
  delete *inst;
  *inst = nullptr;
}

void Free_view_object(view_object_decl_type** decl) {
  view_object_decl_type* d = *decl;
  if (!d) return;
  Free_inst_list(d->first);
  Free_inst_list(d->first_clip);
  // Head and tail move only if they point at this declaration. After Init_viewing has reset them,
  // one left from the previous run can thus be freed without disturbing the new list.
  if (d->prev)
    d->prev->next = d->next;
  else if (viewing_decls_ptr == d)
    viewing_decls_ptr = d->next;
  if (d->next)
    d->next->prev = d->prev;
  else if (last_viewing_decl_ptr == d)
    last_viewing_decl_ptr = d->prev;
  delete d;
  *decl = nullptr;
}

// The six depth sorts differ only in key and direction. Each overwrites depth and sort_next, so an
// instance holds the result of the latest sort only.
void Decreasing_center_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye) {
  Depth_sort(list, world_to_eye, Center_key, true);
}
void Increasing_center_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye) {
  Depth_sort(list, world_to_eye, Center_key, false);
}
void Decreasing_closest_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye) {
  Depth_sort(list, world_to_eye, Closest_key, true);
}
void Increasing_closest_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye) {
  Depth_sort(list, world_to_eye, Closest_key, false);
}
void Decreasing_farthest_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye) {
  Depth_sort(list, world_to_eye, Farthest_key, true);
}
void Increasing_farthest_depth_sort(view_object_inst_type** list, const trans_type* world_to_eye) {
  Depth_sort(list, world_to_eye, Farthest_key, false);
}

// Expects depth and sort_next to be filled already, as Depth_sort does.
void Decreasing_merge_sort(view_object_inst_type** list) {
  Merge_sort(list, [](const view_object_inst_type* a, const view_object_inst_type* b) {
    return a->depth >= b->depth;
  });
}

void Increasing_merge_sort(view_object_inst_type** list) {
  Merge_sort(list, [](const view_object_inst_type* a, const view_object_inst_type* b) {
    return b->depth >= a->depth;
  });
}

vector_type Closest_point_in_trans(const trans_type* t, bounding_kind_type kind) {
  // Starts from a huge measure, so that any ordinary corner beats it.
  return Extreme_corner(t, kind, 1e38f, true);
}

vector_type Farthest_point_in_trans(trans_type t, bounding_kind_type kind) {
  // Starts from 0, the least a squared length can be.
  return Extreme_corner(&t, kind, 0.0f, false);
}
