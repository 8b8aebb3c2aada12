// The physics world as pictures drive it: stepped before each picture is drawn and its debug view drawn after
// the passes. The natives library, which keeps the world, installs both at start-up (Install_natives); a null
// entry does nothing, as a run without a world does.
#pragma once

struct trans_stack_type;

struct frame_physics_type {
  // Steps the world by the time since the last step.
  void (*step)();
  // Draws the world's debug view under the current window, with the traversal's transformation stack.
  void (*draw)(trans_stack_type* stack);
};

extern frame_physics_type frame_physics;
