// Transformation and coordinate-frame stacks: push, pop, compose and the process-wide composition modes.
#include "foundation/transform_stack.h"

#include "foundation/console.h"
#include "foundation/errors.h"
#include "foundation/memory.h"

namespace {

// Keeps two parallel families of fixed-depth stacks, one of transformations and one of coordinate
// frames, on shared templates for allocation, copying, height changes and composition. A push
// copies the current level upward, a Transform call composes into the level at the height, and a
// pop only lowers the height, so the level saved beneath comes back as it was. The order of
// composition comes from two mode variables shared by all stacks of a kind, so changing a mode
// affects every later Transform call on that kind. Two conversions rebuild one kind of stack from
// the other, level by level.
trans_mode_type trans_mode = premultiply_trans;
coord_mode_type coord_mode = premultiply_coords;

// A zero-filled stack record from the engine heap; an exhausted heap ends the run.
template <typename Stack>
Stack* Allocate_stack() {
  void* block = OVMalloc(sizeof(Stack));
  Check_allocation(block, __FILE__, __LINE__);
  return static_cast<Stack*>(block);
}

template <typename Stack>
Stack* Duplicate_stack(const Stack* stack) {
  Stack* copy = Allocate_stack<Stack>();
  // The assignment copies the whole level array, including levels above the height, so later
  // pushes and pops on one stack leave the other alone.
  if (copy) *copy = *stack;
  return copy;
}

template <typename Stack>
void Release_stack(Stack** stack) {
  // The caller's own variable is cleared through its address; any other copy of the pointer still
  // refers to the freed block.
  OVFree(*stack);
  *stack = nullptr;
}

// Raises the height by one; false after reporting overflow_text when the stack is full.
bool Raise_height(int32_t* height, const char* overflow_text) {
  // The limit is the highest index, not the number of levels: from height 63 a push reaches 64,
  // the last element, and at 64 it is refused with the height unchanged. Callers write the new
  // level only on true, which keeps them inside the array.
  if (*height >= kMaxStackHeight) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "%s", overflow_text);
    return false;
  }
  ++*height;
  return true;
}

// Lowers the height by one; reports underflow_text at height 0.
void Lower_height(int32_t* height, const char* underflow_text) {
  // Level 0 is itself usable, so the lowest pop goes from 1 to 0. At 0 the height is left alone
  // and remains a valid index.
  if (*height <= 0) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "%s", underflow_text);
    return;
  }
  --*height;
}

// Composes given into top: after top when given_last, else before it.
template <typename Level, void (*Compose)(Level*, const Level*)>
void Compose_into_top(Level* top, const Level* given, bool given_last) {
  if (given_last) {
    Compose(top, given);
    return;
  }
  // Compose changes its first argument and applies the second after it. Putting given first
  // therefore needs a working copy, because given is const and the old top is still needed as the
  // second operand.
  Level composed = *given;
  Compose(&composed, top);
  *top = composed;
}

void Write_level_header(int32_t level, const char* kind_line) {
  OVPrintf("level = %12d\n", level);
  OVPrintf("%s", kind_line);
}

}  // namespace

void Init_trans_stack() {
  Init_vectors();
  Init_transform();
  // Discards any mode set earlier, so a repeated call also changes how stacks that already exist
  // compose.
  trans_mode = premultiply_trans;
}

trans_stack_type* New_trans_stack() {
  trans_stack_type* stack = Allocate_stack<trans_stack_type>();
  // Zero-filled memory already has height 0, but level 0 would be all zeros instead of the
  // identity without this reset.
  if (stack) Reset_trans_stack(stack);
  return stack;
}

trans_stack_type* Copy_trans_stack(const trans_stack_type* stack) { return Duplicate_stack(stack); }

void Free_trans_stack(trans_stack_type** stack) { Release_stack(stack); }

void Reset_trans_stack(trans_stack_type* stack) {
  stack->height = 0;
  stack->levels[0] = unit_trans;
}

void Push_trans_stack(trans_stack_type* stack) {
  // After a successful raise the height is at least 1, so height - 1 is the old top: a push from
  // height 2 copies level 2 into level 3.
  if (Raise_height(&stack->height, "transformation stack overflow"))
    stack->levels[stack->height] = stack->levels[stack->height - 1];
}

void Pop_trans_stack(trans_stack_type* stack) { Lower_height(&stack->height, "transformation stack underflow"); }

void Transform_trans_stack(trans_stack_type* stack, const trans_type* t) {
  trans_type* top = &stack->levels[stack->height];
  switch (trans_mode) {
    case premultiply_trans:
      // The given transformation goes last: with a move on top and a turn as t, a point is first
      // moved, then turned.
      Compose_into_top<trans_type, Transform_trans>(top, t, true);
      return;
    case postmultiply_trans:
      // Here t goes first, so the same point is turned, then moved.
      Compose_into_top<trans_type, Transform_trans>(top, t, false);
      return;
  }
  // Reached when the mode is outside the enumeration, since Set_trans_mode stores its argument
  // unchecked; the top is then unchanged.
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}

void Set_trans_mode(trans_mode_type mode) { trans_mode = mode; }

trans_mode_type Get_trans_mode() { return trans_mode; }

void Write_trans_mode(trans_mode_type mode) {
  switch (mode) {
    case premultiply_trans:
      OVPrintf("premultiply_trans");
      return;
    case postmultiply_trans:
      OVPrintf("postmultiply_trans");
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}

void Write_trans_stack(const trans_stack_type* stack) {
  OVPrintf("trans_stack:\n");
  // The bound is inclusive because the level at the height is the current one; a stack of height 0
  // still prints one level.
  for (int32_t level = 0; level <= stack->height; ++level) {
    Write_level_header(level, "trans:\n");
    Write_trans(stack->levels[level]);
  }
}

void Init_coord_stack() {
  Init_vectors();
  Init_transform();
  Init_coord_axes();
  coord_mode = premultiply_coords;
}

coord_stack_type* New_coord_stack() {
  coord_stack_type* stack = Allocate_stack<coord_stack_type>();
  if (stack) Reset_coord_stack(stack);
  return stack;
}

coord_stack_type* Copy_coord_stack(const coord_stack_type* stack) { return Duplicate_stack(stack); }

void Free_coord_stack(coord_stack_type** stack) { Release_stack(stack); }

void Reset_coord_stack(coord_stack_type* stack) {
  stack->height = 0;
  stack->levels[0] = unit_axes;
}

void Push_coord_stack(coord_stack_type* stack) {
  if (Raise_height(&stack->height, "coord stack overflow"))
    stack->levels[stack->height] = stack->levels[stack->height - 1];
}

void Push_coord_stack(coord_stack_type* stack, const coord_axes_type* axes) {
  // The frame is stored as given, without composing it with the old top or consulting the mode.
  if (Raise_height(&stack->height, "coord stack overflow")) stack->levels[stack->height] = *axes;
}

void Pop_coord_stack(coord_stack_type* stack) { Lower_height(&stack->height, "coord stack underflow"); }

void Get_coord_stack(const coord_stack_type* stack, coord_axes_type* axes) { *axes = stack->levels[stack->height]; }

// Only the current level is replaced, so a pop still returns to the level saved beneath it.
void Set_coord_stack(coord_stack_type* stack, const coord_axes_type* axes) { stack->levels[stack->height] = *axes; }

int32_t Coord_stack_height(const coord_stack_type* stack) { return stack->height; }

void Transform_coord_stack(coord_stack_type* stack, const coord_axes_type* axes) {
  coord_axes_type* top = &stack->levels[stack->height];
  switch (coord_mode) {
    case premultiply_coords:
      Compose_into_top<coord_axes_type, Transform_axes_from_axes>(top, axes, true);
      return;
    case postmultiply_coords:
      Compose_into_top<coord_axes_type, Transform_axes_from_axes>(top, axes, false);
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}

void Set_coord_mode(coord_mode_type mode) { coord_mode = mode; }

coord_mode_type Get_coord_mode() { return coord_mode; }

void Write_coord_mode(coord_mode_type mode) {
  switch (mode) {
    case premultiply_coords:
      OVPrintf("premultiply_coords");
      return;
    case postmultiply_coords:
      OVPrintf("postmultiply_coords");
      return;
  }
  OVError(kErrBadCase, 0, __FILE__, __LINE__, nullptr);
}

void Write_coord_stack(const coord_stack_type* stack) {
  OVPrintf("coord_stack:\n");
  for (int32_t level = 0; level <= stack->height; ++level) {
    Write_level_header(level, "coord axes:\n");
    // Of each frame only its trans member is printed.
    Write_trans(stack->levels[level].trans);
  }
}

coord_stack_type* Trans_to_coord_stack(const trans_stack_type* trans_stack) {
  coord_stack_type* stack = New_coord_stack();
  if (!stack) return nullptr;
  // The height is copied first because it bounds the loop, which also overwrites the identity that
  // New_coord_stack put in level 0. The caller owns the result and releases it with
  // Free_coord_stack.
  stack->height = trans_stack->height;
  for (int32_t level = 0; level <= stack->height; ++level)
    Trans_to_axes(&stack->levels[level], &trans_stack->levels[level]);
  return stack;
}

trans_stack_type* Coord_to_trans_stack(const coord_stack_type* coord_stack) {
  trans_stack_type* stack = New_trans_stack();
  if (!stack) return nullptr;
  stack->height = coord_stack->height;
  for (int32_t level = 0; level <= stack->height; ++level)
    stack->levels[level] = Axes_to_trans(coord_stack->levels[level]);
  return stack;
}
