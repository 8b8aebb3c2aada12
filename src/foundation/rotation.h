// Rotations of a point about the coordinate axes by angles in degrees.
#pragma once

#include "foundation/vector.h"

// Turns p about the x axis: y' = c·y - s·z, z' = c·z + s·y.
void X_rotate_point(vector_type* p, float degrees);

// Turns p about the y axis: x' = c·x + s·z, z' = c·z - s·x.
void Y_rotate_point(vector_type* p, float degrees);

// Turns p about the z axis: x' = c·x - s·y, y' = c·y + s·x.
void Z_rotate_point(vector_type* p, float degrees);

// Turns p about x by degrees.x, then about y by degrees.y, then about z by degrees.z.
void Rotate_point(vector_type* p, const vector_type* degrees);
