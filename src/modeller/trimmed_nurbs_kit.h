// The trimmed-NURBS kit: rational B-spline curve and surface records built from IGES-style data, curve and
// surface evaluation, and the tessellation of a trimmed surface into parameter-plane triangles.
//
// Every call works in a working-memory record (NurbsStacks): arrays and records are allocated in it through
// nlib_malloc and released together by N_enurbs. Statuses are 16-bit; a positive one means failure
// (kKitFailed, or kKitOutOfMemory when working memory ran out).
// Evaluation is in double precision with the modeller's B-spline evaluator. The triangulation of the trimmed
// domain comes from GLU's NURBS tessellator (no GL context: tessellator mode), which samples the surface on a
// grid chosen here and takes the trimming loops as polygons sampled here. GLU answers badly oriented or crossing
// loops with nothing or with another region, so the orientation is checked first and a result whose area is
// not that of the loops is a failure.
#pragma once

#include <cstdint>

#include "modeller/nurbs_surface.h"

using KitStatus = int16_t;

constexpr KitStatus kKitFailed = 1;       // the kit rejects the input or cannot do the task
constexpr KitStatus kKitOutOfMemory = 2;  // working memory ran out

struct StackBlock;

// Working memory: every block of one task, released together.
struct NurbsStacks {
  StackBlock* blocks;  // most recent first
};

// A rational B-spline curve (IGES entity 126).
struct KitCurve {
  int32_t order;         // order (degree + 1), 2 .. MAXORDER
  int32_t count;         // control points
  double* knots;         // count + order knots
  double* weights;       // positive weights
  Point3Struct* points;  // Cartesian control points
  double range[2];       // the IGES parameter range, recorded only: the whole knot domain is used
  bool valid;            // set by N_igs126
};

// A rational B-spline surface (IGES entity 128).
struct KitSurface {
  NurbSurface nurb;  // homogeneous control net in working memory
  double rangeU[2];  // the IGES parameter ranges, recorded only
  double rangeV[2];
  bool valid;        // set by N_igs128
};

// Initialises a working-memory record.
void N_inurbs(NurbsStacks* stacks);

// Releases everything allocated in a working-memory record.
void N_enurbs(NurbsStacks* stacks);

// Initialises a surface or curve record (empty, not valid).
void U_inisur(KitSurface* surface);
void U_inicur(KitCurve* curve);

// Arrays in working memory, zero-filled; null when memory runs out. The double and point forms take counts,
// the integer and curve forms the last index.
double* S_getr1d(int32_t count, NurbsStacks* stacks);
double** S_getr2d(int32_t rows, int32_t columns, NurbsStacks* stacks);
Point3Struct* S_getp1d(int32_t count, NurbsStacks* stacks);
Point3Struct** S_getp2d(int32_t rows, int32_t columns, NurbsStacks* stacks);
int32_t* S_geti1d(int32_t last, NurbsStacks* stacks);
KitCurve* S_getcua(int32_t last, NurbsStacks* stacks);
KitCurve** S_getcub(int32_t last, NurbsStacks* stacks);

// A surface from IGES 128 data: last control-point indices, degrees, knots, weights and points indexed
// [u][v], parameter ranges. Fails for an order outside 2..MAXORDER, bad knots, a weight that is not
// positive or a coordinate that is not finite.
KitStatus N_igs128(int32_t lastU, int32_t lastV, int32_t degreeU, int32_t degreeV, double* knotsU, double* knotsV,
                   double** weights, Point3Struct** points, const double* rangeU, const double* rangeV,
                   KitSurface* surface, NurbsStacks* stacks);

// A curve from IGES 126 data; fails as N_igs128 does.
KitStatus N_igs126(int32_t last, int32_t degree, double* knots, double* weights, Point3Struct* points,
                   const double* range, KitCurve* curve, NurbsStacks* stacks);

// out = in run backwards over the same knot domain (out may be in). Fails for an invalid curve.
KitStatus N_currev(const KitCurve* in, KitCurve* out, NurbsStacks* stacks);

// The curve point at t; fails for an invalid curve or a t outside the knot domain (by more than a millionth of
// its width; a t that close is taken at the end).
KitStatus N_curevn(const KitCurve* curve, double t, Point3Struct* point);

// The surface point and unit normal at (u, v) (clamped to the domain). At a degenerate point the normal is
// taken a little towards the middle of the domain; fails when it stays degenerate there.
KitStatus N_surnor(const KitSurface* surface, double u, double v, Point3Struct* point, Point3Struct* normal);

// Tessellates the trimmed surface: the outer loop's curves 0 .. outerLast (counter-clockwise; none: the whole
// domain), inner loop k's curves 0 .. innerLasts[k] for k = 0 .. innerLast (clockwise). Tolerances: trimming
// curves to their polygons (parameter units), the surface to its triangles (object units), the largest
// parameter step (none when 0 or below). Results: the points (us[i], vs[i]) and the primitives (count, kinds,
// first points) for N_tesbat. Fails when a loop runs the wrong way round (an outer loop must enclose a positive
// area, a hole a negative one), when the tessellator reports an error or produces nothing, and when it covers
// another area than the loops enclose (loops that cross).
KitStatus N_tessur(const KitSurface* surface, KitCurve* outerLoop, KitCurve** innerLoops, int32_t reserved,
                   int32_t outerLast, int32_t innerLast, const int32_t* innerLasts, double curveTolerance,
                   double surfaceTolerance, double stepLimit, double** us, double** vs, int32_t* primitiveCount,
                   int32_t** primitiveKinds, int32_t** primitiveStarts, NurbsStacks* stacks);

// Cuts the primitives of N_tessur into triangles (first[k], second[k], third[k]), counter-clockwise in the
// parameter plane, k = 0 .. *triangleLast. Fails on a primitive it cannot cut.
KitStatus N_tesbat(const int32_t* primitiveKinds, const int32_t* primitiveStarts, int32_t primitiveCount,
                   const double* us, const double* vs, int32_t** first, int32_t** second, int32_t** third,
                   int32_t* triangleLast, NurbsStacks* stacks);
