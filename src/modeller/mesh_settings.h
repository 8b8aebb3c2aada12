// The mesh welding distance and crease angle that the modeller reads; the renderer's start-up and the
// applet's render globals write them.
#pragma once

// Points closer than this are one point when meshes are welded or surfaces mended (default 1e-5).
extern float mendingTolerance;

// Faces meeting at more than this many degrees give a hard edge (default 89).
extern float meshCreaseAngle;

// Restores both defaults.
void Init_mesh_settings();
