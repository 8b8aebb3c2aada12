// Nurbs: a NURBS surface from an applet tessellated (adaptively or on a uniform grid) into a welded CMesh.
//
// The constructor checks the surface, tessellates it into the triangle sink LineTriangle, which collects the
// triangles in the CMesh with texture coordinates by the texture mode, applies a box mapping for modes 4 to 13
// and welds the mesh. The state of one construction is process-wide (engine thread, one surface at a time).
#pragma once

#include <cstdint>

#include "modeller/cmesh.h"
#include "modeller/nurbs_subdivision.h"

class Nurbs {
 public:
  // Tessellates the surface: countV rows of countU control points, U fastest, each x, y, z, w (homogeneous).
  // A surface the evaluator cannot take (an order outside 2..20, fewer control points than the order, knots
  // that decrease, span beyond the doubles or leave an empty domain, a weight not above 0, a point that is not
  // finite, fewer than 1 grid step) is error type 9.
  Nurbs(int32_t orderU, int32_t orderV, int32_t countU, int32_t countV, const double* knotsU, const double* knotsV,
        const double* controlPoints, int32_t significantDigits, bool subdivide, int32_t steps, double tolerance,
        bool smoothing, bool mending, bool ignoreTextures, bool ignoreNormals, int32_t mapping);
  ~Nurbs();
  Nurbs(const Nurbs&) = delete;
  Nurbs& operator=(const Nurbs&) = delete;

  CMesh* cmesh = nullptr;  // the finished mesh, owned
};

extern CMesh* mesh;              // where LineTriangle adds triangles
extern bool boundsInitialized;   // whether the coordinate box has its first vertex
extern double min_x;             // coordinate box of every vertex given to LineTriangle
extern double max_x;
extern double min_y;
extern double max_y;
extern double min_z;
extern double max_z;

// Restarts the state of a construction: no mesh, empty box, parameter range [0, 0], mode 0, no sink.
void Init_nurbs_mesh();

// Uniform-grid tessellation of a valid surface into DrawTriangle: steps intervals per direction, at most 512.
void DrawEvaluation(NurbSurface* surface, int32_t steps);

// The triangle sink: adds the three samples to mesh as one triangle.
void LineTriangle(const SurfSample& a, const SurfSample& b, const SurfSample& c);
