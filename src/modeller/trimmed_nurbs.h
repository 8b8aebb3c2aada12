// Trimmed NURBS surfaces and free NURBS curves through the trimmed-NURBS kit, as a component.
//
// A TrimmedNURBS is a rational B-spline surface with an outer trimming loop and inner loops (holes) of rational
// B-spline curves in its parameter plane. The tessellation makes the outer loop run counter-clockwise and the
// holes clockwise, asks the kit for the triangles of the trimmed region and hands each, with positions,
// parameters and unit normals evaluated in double precision, to a callback. Curves are wrapped as opaque
// handles. The exports below are reached through the host's table `trimmed_nurbs`.
#pragma once

#include <cstddef>
#include <cstdint>

struct ComponentHostTable;

// One trimming curve, or the description of a free curve.
struct BoundaryCurve {
  int32_t order;              // order (degree + 1)
  int32_t controlPointCount;  // control points
  double* controlPoints;      // u, v and a third coordinate per point, not multiplied by the weight
  double* weights;            // one per control point
  int32_t knotCount;          // knots: controlPointCount + order
  double* knots;              // the knot vector
};

// One inner trimming loop.
struct TrimLoop {
  int32_t curveCount;     // curves of the loop
  BoundaryCurve* curves;  // the loop, curve after curve
};

// A trimmed rational B-spline surface.
struct TrimmedNURBS {
  int32_t orderU;              // order in U
  int32_t orderV;              // order in V
  int32_t knotCountU;          // knots in U; nU = knotCountU − orderU control points per row
  int32_t knotCountV;          // knots in V; nV = knotCountV − orderV rows
  double* knotsU;              // the U knot vector
  double* knotsV;              // the V knot vector
  int32_t controlPointCount;   // nU·nV
  double* controlPoints;       // x, y, z per point (not multiplied by the weight), nV rows of nU, U fastest
  double* weights;             // one per control point, same order
  int32_t outerCurveCount;     // curves of the outer loop
  BoundaryCurve* outerCurves;  // the outer loop, curve after curve
  int32_t innerLoopCount;      // inner loops (holes)
  TrimLoop* innerLoops;        // one entry per inner loop
};

// A triangle handed to the tessellation's callback.
struct CallbackTriangle {
  double vertices[3][9];  // per vertex: position x, y, z; parameters u, v, 0; unit normal
  double faceNormal[3];   // mean of the vertex normals, reversed when the caller's outer loop runs clockwise
};

// A point of a curve.
struct Vector {
  double x;  // first coordinate
  double y;  // second coordinate
  double z;  // third coordinate
};

// The error codes of a tessellation.
enum TrimmedNurbsError : int32_t {
  kTrimmedNoError = 0,             // no error
  kTrimmedBadSurface = 1,          // the kit rejected the surface
  kTrimmedBadOuterCurve = 2,       // the kit rejected a curve of the outer loop
  kTrimmedBadInnerCurve = 3,       // the kit rejected a curve of an inner loop
  kTrimmedTriangulationFailed = 4, // the kit failed to triangulate, in every loop orientation
  kTrimmedEvaluationFailed = 5,    // the kit failed to evaluate the surface at a vertex (that triangle is skipped)
};

// Receives each triangle of a tessellation.
using TrimmedTriangleCallback = void (*)(CallbackTriangle* triangle, void* userData);

using TessellateTrimmedNurbsProc = bool (*)(TrimmedTriangleCallback callback, TrimmedNURBS* surface, int32_t* error,
                                            double tolerance1, double tolerance2, double tolerance3, void* userData);
using CreateNurbsCurveProc = bool (*)(BoundaryCurve* curve, void** handle);
using EvaluateNurbsCurveProc = bool (*)(void** handle, double t, Vector* point);
using DestroyNurbsCurveProc = bool (*)(void** handle);

// Whether a loop runs clockwise, judged at its lowest-leftmost control point; true for no curves.
bool AreCurvesClockwise(int32_t count, const BoundaryCurve* curves);

extern "C" {

// Tessellates a trimmed surface into callback. tolerance1: the largest distance between the surface and its
// triangles (object units); tolerance2: between a trimming curve and its polygon (parameter units);
// tolerance3: the largest parameter step of the surface sampling (none when 0 or below). A tolerance of 0 or
// below for the first two takes a default of 1/1000 of the surface's size. Answers false when working memory
// runs out or no loop orientation tessellates (error 4); otherwise true, with the error code of the stage that
// failed, if any.
bool trimmed_nurbs_tesselate_trimmed_nurbs(TrimmedTriangleCallback callback, TrimmedNURBS* surface, int32_t* error,
                                           double tolerance1, double tolerance2, double tolerance3, void* userData);

// A curve handle for the description; false with a null handle when the kit rejects it.
bool trimmed_nurbs_create_nurbs_curve(BoundaryCurve* curve, void** handle);

// The curve point at t (in the curve's knot domain); false for a null handle or a t outside the domain.
bool trimmed_nurbs_evaluate_nurbs_curve(void** handle, double t, Vector* point);

// Frees a non-null handle and sets it to null. Answers true.
bool trimmed_nurbs_destroy_nurbs_curve(void** handle);

// The component's init: hands the host's table to component_client_init_simple. Answers true.
bool nurbs_component_client_init(const ComponentHostTable* table);

// The component's shutdown: nothing to do.
void nurbs_component_client_shutdown();

// The component's interface version: 1.
int32_t nurbs_component_client_interface_version();

// The kit's allocation hooks: the component allocator kept at init (null before it).
void* nlib_malloc(size_t size);
void nlib_free(void* block);

}  // extern "C"
