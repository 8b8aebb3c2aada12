// Adaptive subdivision of a NURBS surface into flat pieces, and their crack-free triangulation.
//
// The surface is split in half by knot insertion until each piece is flat within SubdivTolerance, measured on
// control points mapped by ScreenProject (100 times object units). Flat pieces are kept as quads. Where a
// straight edge was split, its new corner is moved onto the edge and recorded as a SPLIT_EDGE; quads that were
// not split there are fanned around the recorded point, so no T-junction opens a crack. Every triangle goes to
// the sink DrawTriangle, counter-clockwise in the (u, v) plane. One subdivision runs at a time, on the engine
// thread; the working state below is process-wide.
#pragma once

#include <cstdint>

#include "modeller/nurbs_surface.h"

// A flat piece awaiting triangulation: corner00, cornerN0, corner0N, cornerNN.
struct SurfQuad {
  SurfSample corners[4];  // in the order above
};

// A straight edge that was split, keyed by its ends.
struct SPLIT_EDGE {
  SurfSample greater;  // the end whose point is greater (x, then y, then z)
  SurfSample lesser;   // the other end
  SurfSample middle;   // the inserted sample on the edge
};

// The triangle sink of both NURBS tessellators.
using SurfTriangleSink = void (*)(const SurfSample& a, const SurfSample& b, const SurfSample& c);

// Pieces deeper than this many splits are emitted as they are, so every subdivision ends.
constexpr int32_t kMaxSubdivisionLevel = 16;

extern double SubdivTolerance;       // flatness tolerance, in hundredths of object units
extern SurfQuad* quads;              // flat pieces of the current subdivision
extern int32_t numQuads;             // pieces in quads
extern int32_t maxQuads;             // capacity of quads
extern SPLIT_EDGE* splitEdges;       // split straight edges of the current subdivision
extern int32_t numSplitEdges;        // entries in splitEdges
extern int32_t maxSplitEdges;        // capacity of splitEdges
extern int32_t uv_mapping;           // texture mode of the current mesh; 2 gives every piece the square 0..1
extern double min_u;                 // parameter range of every sample and corner produced
extern double max_u;
extern double min_v;
extern double max_v;
extern SurfTriangleSink DrawTriangle;  // where triangles go

// Clears all of the state above (arrays freed, tolerance, mode and range 0, no sink).
void Init_nurbs_subdivision();

// Widens the parameter range by (u, v).
void Widen_parameter_range(double u, double v);

// The whole adaptive tessellation of one valid surface into DrawTriangle; the caller keeps the surface. A
// SubdivTolerance not above 0 (or NaN) asks for 0.1 % of the projected net's largest extent.
void DrawSubdivision(NurbSurface* surface);

// One recursion step; inU is the direction of the previous split.
void DoSubdivision(NurbSurface* surface, double tolerance, bool inU, int32_t level);

// Whether row index (alongU) or column index (not alongU) is straight within tolerance.
bool IsCurveStraight(const NurbSurface* surface, double tolerance, int32_t index, bool alongU);

// out = (x/w, y/w, z/w)·100 + (200, 200, 200).
void ScreenProject(const Point4Struct* point, Point3Struct* out);

// Sets the normal of the corner sample at row and column (each 0 or the last index) from the control net.
void GetNormal(NurbSurface* surface, int32_t row, int32_t column);

// Repairs zero-length normals among three samples.
void FixNormals(SurfSample* a, SurfSample* b, SurfSample* c);

// Fills *newKnots (allocated) with knots split at their middle; returns the number of knots added and sets
// *splitIndex to the last control point of the first half.
int32_t SplitKV(const double* knots, double** newKnots, int32_t* splitIndex, int32_t last, int32_t order);

// Moves middle onto the line first–second, gives it the mean parameters and records the split edge (not when
// a point is not finite).
void ProjectToLine(const SurfSample* first, const SurfSample* second, SurfSample* middle);

// Fills greater and lesser of a search key.
void MakeSplitEdge(SPLIT_EDGE* edge, const SurfSample* a, const SurfSample* b);

// −1, 0 or 1 comparing greater points (x, y, z), then lesser points.
int compareSplitEdges(const SPLIT_EDGE* e1, const SPLIT_EDGE* e2);

// Triangulates every collected quad into DrawTriangle.
void TriangulateQuads();

// Emits one triangle of a quad, split at recorded edges.
void TriangulateQuadSubTriangle(const SurfSample& a, const SurfSample& b, const SurfSample& c);

// Frees quads and splitEdges and sets their counts and capacities to 0.
void CleanupNURBSGlobals();
