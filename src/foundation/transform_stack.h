// Fixed-depth stacks of transformations and of coordinate frames for nested scene traversal.
//
// Each stack has 65 levels: the identity at level 0 and room for 64 pushes. The current transformation
// is the level at the height and may be read and written directly; the levels above the height hold
// nothing of use. A process-wide mode per stack kind selects the order in which a new transformation is
// composed into the top. Stacks and modes belong to the engine thread.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"

// The highest level of a stack: the number of pushes it allows.
constexpr int32_t kMaxStackHeight = 64;

// A stack of transformations.
struct trans_stack_type {
  int32_t height;                             // level of the current transformation, 0 to 64
  trans_type levels[kMaxStackHeight + 1];     // level 0 is the identity after New or Reset
};

// A stack of coordinate frames.
struct coord_stack_type {
  int32_t height;                               // level of the current frame, 0 to 64
  coord_axes_type levels[kMaxStackHeight + 1];  // level 0 is the identity frame after New or Reset
};

// How Transform_trans_stack composes t into the top.
enum trans_mode_type : int32_t {
  premultiply_trans = 0,   // the new top applies the old top first, then t
  postmultiply_trans = 1,  // the new top applies t first, then the old top
};

// How Transform_coord_stack composes a frame into the top.
enum coord_mode_type : int32_t {
  premultiply_coords = 0,   // the top is mapped out of the given frame
  postmultiply_coords = 1,  // the given frame is mapped out of the top and replaces it
};

// Runs the vector and transformation start-up steps and sets the mode to premultiply_trans.
void Init_trans_stack();

// A new stack of height 0 with the identity at level 0; an exhausted heap is an out-of-memory error.
trans_stack_type* New_trans_stack();

// A new stack holding a copy of the height and all levels of stack.
trans_stack_type* Copy_trans_stack(const trans_stack_type* stack);

// Frees the stack and clears the caller's pointer.
void Free_trans_stack(trans_stack_type** stack);

// Back to height 0 with the identity at level 0.
void Reset_trans_stack(trans_stack_type* stack);

// Raises the height and copies the previous top into the new top; beyond 64 a fatal application error.
void Push_trans_stack(trans_stack_type* stack);

// Lowers the height; at height 0 a fatal application error.
void Pop_trans_stack(trans_stack_type* stack);

// Composes t into the top in the order of the current mode.
void Transform_trans_stack(trans_stack_type* stack, const trans_type* t);

// The mode of every transformation stack.
void Set_trans_mode(trans_mode_type mode);
trans_mode_type Get_trans_mode();

// Prints the mode's name.
void Write_trans_mode(trans_mode_type mode);

// Debug print of the levels from 0 to the height.
void Write_trans_stack(const trans_stack_type* stack);

// Runs the vector, transformation and frame start-up steps and sets the mode to premultiply_coords.
void Init_coord_stack();

// A new stack of height 0 with the identity frame at level 0; an exhausted heap is an out-of-memory error.
coord_stack_type* New_coord_stack();

// A new stack holding a copy of the height and all levels of stack.
coord_stack_type* Copy_coord_stack(const coord_stack_type* stack);

// Frees the stack and clears the caller's pointer.
void Free_coord_stack(coord_stack_type** stack);

// Back to height 0 with the identity frame at level 0.
void Reset_coord_stack(coord_stack_type* stack);

// Raises the height and duplicates the top; beyond 64 a fatal application error.
void Push_coord_stack(coord_stack_type* stack);

// Raises the height and stores axes as the new top; beyond 64 a fatal application error.
void Push_coord_stack(coord_stack_type* stack, const coord_axes_type* axes);

// Lowers the height; at height 0 a fatal application error.
void Pop_coord_stack(coord_stack_type* stack);

// Copies the top frame out.
void Get_coord_stack(const coord_stack_type* stack, coord_axes_type* axes);

// Overwrites the top frame.
void Set_coord_stack(coord_stack_type* stack, const coord_axes_type* axes);

// The height of the stack.
int32_t Coord_stack_height(const coord_stack_type* stack);

// Composes a frame into the top in the order of the current mode.
void Transform_coord_stack(coord_stack_type* stack, const coord_axes_type* axes);

// The mode of every coordinate-frame stack.
void Set_coord_mode(coord_mode_type mode);
coord_mode_type Get_coord_mode();

// Prints the mode's name.
void Write_coord_mode(coord_mode_type mode);

// Debug print of the levels from 0 to the height.
void Write_coord_stack(const coord_stack_type* stack);

// A new frame stack of the same height whose levels 0 to the height are the frames of the transformations.
coord_stack_type* Trans_to_coord_stack(const trans_stack_type* trans_stack);

// A new transformation stack of the same height whose levels 0 to the height are the frames' transformations.
trans_stack_type* Coord_to_trans_stack(const coord_stack_type* coord_stack);
