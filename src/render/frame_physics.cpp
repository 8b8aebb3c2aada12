// The physics world as pictures drive it.
#include "render/frame_physics.h"

frame_physics_type frame_physics = {};
