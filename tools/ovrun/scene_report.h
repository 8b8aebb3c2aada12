// The scene an applet built, printed after its run: one line per primitive, light or clipping plane added
// to a finished declaration, in the order the declarations ended and their members were added.
#pragma once

// Prints each instance's kind, its colour (the attribute colour, or its kind's default), the origin of its
// transformation and its size: for meshes their vertex, edge and face counts, for polygons the vertex count
// of each contour, for points and lines their point count, for blobs their metaball count.
void Print_scene();
