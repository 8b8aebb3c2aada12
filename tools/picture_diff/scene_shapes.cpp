// The primitives of generated scenes: each kind's arguments at about unit size around the origin.
#include "scene_shapes.h"

#include <array>
#include <cmath>
#include <iterator>
#include <map>
#include <utility>

namespace picture_diff {

namespace {

using shape_maker = shape_type (*)(random_type*);

// Sets only the kind and arguments. Makers that trim their shape set `cut` on the result
// themselves.
shape_type Shape(shape_kind_type kind, std::vector<argument_type> arguments) {
  shape_type shape;
  shape.kind = kind;
  shape.arguments = std::move(arguments);
  return shape;
}

// A longitude sweep: mostly a full turn, else a cut of 60 to 300 degrees from anywhere.
std::pair<double, double> Sweep(random_type* random) {
  if (random->Chance(0.7)) return {0, 360};
  // The end may pass 360: a start of 300 with a length of 200 gives {300, 500}. Callers tell a cut
  // from a full turn by the difference of the two, not by the end alone.
  double start = std::round(random->Uniform(0, 360));
  return {start, start + std::round(random->Uniform(60, 300))};
}

// A unit vector perpendicular to v.
vector_type Perpendicular_to(vector_type v) {
  // Picks an axis well away from v, as the cross product of nearly parallel vectors is too short
  // to normalize reliably. With |x| below 0.6 its length is at least 0.8; otherwise |y| is at most
  // 0.8 and the length at least 0.6. This relies on v being a unit vector.
  vector_type other = std::fabs(v.x) < 0.6f ? vector_type{1, 0, 0} : vector_type{0, 1, 0};
  vector_type p = Cross_product(v, other);
  NormalizeInPlace(&p);
  return p;
}

// Two ends on a random axis through the origin, each between 0.6 and 1 from it.
std::pair<vector_type, vector_type> Axis_ends(random_type* random) {
  vector_type axis = random->Direction();
  // The second factor is negative, so the ends lie on opposite sides of the origin, 1.2 to 2
  // apart.
  return {axis * float(random->Uniform(0.6, 1)), axis * float(-random->Uniform(0.6, 1))};
}

// The arguments of the quadrics of revolution: ends, the radii given, and the longitude sweep.
shape_type Revolution(shape_kind_type kind, random_type* random, std::vector<double> radii) {
  // The draws come in a fixed order, ends before sweep, while the radii were already drawn by the
  // caller. Changing the order gives other shapes for the same random sequence.
  auto [end1, end2] = Axis_ends(random);
  std::vector<argument_type> arguments = {Vector_argument(end1), Vector_argument(end2)};
  for (double r : radii) arguments.push_back(Scalar_argument(r));
  auto [start, end] = Sweep(random);
  arguments.push_back(Scalar_argument(start));
  arguments.push_back(Scalar_argument(end));
  shape_type shape = Shape(kind, arguments);
  shape.cut = end - start < 360;
  return shape;
}

shape_type Sphere(random_type* random) {
  auto [start, end] = Sweep(random);
  double south = -90, north = 90;
  // A quarter of the spheres get a latitude band too. The north limit starts 30 degrees above the
  // south one, so the band can't be empty: a south of -20 allows a north from 10 to 90.
  if (random->Chance(0.25)) {
    south = std::round(random->Uniform(-90, 0));
    north = std::round(random->Uniform(south + 30, 90));
  }
  shape_type shape = Shape(sphere_shape, {Vector_argument(random->In_ball(0.1)), Scalar_argument(1),
                                          Scalar_argument(start), Scalar_argument(end), Scalar_argument(south),
                                          Scalar_argument(north)});
  // Trimming in either direction counts as a cut, even when the longitudes make a full turn.
  shape.cut = end - start < 360 || south > -90 || north < 90;
  return shape;
}

shape_type Cylinder(random_type* random) {
  return Revolution(cylinder_shape, random, {random->Uniform(0.3, 0.8)});
}

shape_type Cone(random_type* random) {
  // In 40% of the draws one radius is 0, which makes a pointed cone. The swap below lets the point
  // fall on either end: 0.5 and 0 become {0.5, 0} or {0, 0.5}.
  double r1 = random->Uniform(0.2, 0.9), r2 = random->Chance(0.4) ? 0 : random->Uniform(0.1, 0.9);
  return random->Chance(0.5) ? Revolution(cone_shape, random, {r1, r2}) : Revolution(cone_shape, random, {r2, r1});
}

shape_type Paraboloid(random_type* random) {
  return Revolution(paraboloid_shape, random, {random->Uniform(0.4, 1)});
}

shape_type Hyperboloid1(random_type* random) {
  return Revolution(hyperboloid1_shape, random, {random->Uniform(0.3, 0.9), random->Uniform(0.3, 0.9)});
}

shape_type Hyperboloid2(random_type* random) {
  return Revolution(hyperboloid2_shape, random, {random->Uniform(0.3, 0.9), random->Uniform(0.2, 1.5)});
}

// A flat round shape: centre, normal, the radii given and the longitude sweep (and the torus's tube sweep).
shape_type Round(shape_kind_type kind, random_type* random, std::vector<double> radii, bool tube_sweep) {
  // The centre strays at most 0.1 from the origin, so shapes with an outer radius of 1 stay at
  // about unit size. The radii go in as given, which means that callers must list them in the
  // order the kind expects.
  std::vector<argument_type> arguments = {Vector_argument(random->In_ball(0.1)), Vector_argument(random->Direction())};
  for (double r : radii) arguments.push_back(Scalar_argument(r));
  auto [start, end] = Sweep(random);
  arguments.push_back(Scalar_argument(start));
  arguments.push_back(Scalar_argument(end));
  bool cut = end - start < 360;
  if (tube_sweep) {
    // Sweep itself gives a full turn in 70% of its calls, so the tube is whole in 0.7 + 0.3 * 0.7
    // = 91% of the tori.
    auto [tube_start, tube_end] = random->Chance(0.7) ? std::pair<double, double>{0, 360} : Sweep(random);
    arguments.push_back(Scalar_argument(tube_start));
    arguments.push_back(Scalar_argument(tube_end));
    cut |= tube_end - tube_start < 360;
  }
  shape_type shape = Shape(kind, arguments);
  shape.cut = cut;
  return shape;
}

shape_type Torus(random_type* random) { return Round(torus_shape, random, {random->Uniform(0.3, 0.8), 1}, true); }

// The inner radius comes first and stays at or below 0.7, so the band up to the outer radius of 1
// is at least 0.3 wide.
shape_type Ring(random_type* random) { return Round(ring_shape, random, {random->Uniform(0.2, 0.7), 1}, false); }

shape_type Disk(random_type* random) { return Round(disk_shape, random, {1}, false); }

// Passes through the origin itself, and has neither radii nor a sweep to cut it.
shape_type Plane(random_type* random) {
  return Shape(plane_shape, {Vector_argument({0, 0, 0}), Vector_argument(random->Direction())});
}

// Three corners in the unit ball that make a triangle of some size.
std::array<vector_type, 3> Corners(random_type* random) {
  for (;;) {
    std::array<vector_type, 3> c = {random->In_ball(1), random->In_ball(1), random->In_ball(1)};
    // The length of the cross product is twice the area, so a triangle must cover more than 0.15.
    // Corners (0,0,0), (1,0,0) and (0,0.2,0) give 0.2 and are drawn again. This keeps slivers out
    // and makes the face normal safe to normalize.
    if (Vector_length(Cross_product(c[1] - c[0], c[2] - c[0])) > 0.3f) return c;
  }
}

shape_type Triangle(random_type* random) {
  auto c = Corners(random);
  return Shape(triangle_shape, {Vector_argument(c[0]), Vector_argument(c[1]), Vector_argument(c[2])});
}

// A normal near n, off by up to a third of its length.
vector_type Tilted(vector_type n, random_type* random) {
  // Expects a unit n. The offset is shorter than n, so the sum can't vanish and the result leans
  // at most about 20 degrees (the arcsine of 0.35).
  vector_type t = n + random->In_ball(0.35);
  NormalizeInPlace(&t);
  return t;
}

shape_type Shaded_triangle(random_type* random) {
  auto c = Corners(random);
  vector_type n = Cross_product(c[1] - c[0], c[2] - c[0]);
  NormalizeInPlace(&n);
  // Each corner gets a tilt of its own, so the shading varies over the face, while all three
  // normals stay on the same side of it.
  return Shape(shaded_triangle_shape, {Vector_argument(c[0]), Vector_argument(c[1]), Vector_argument(c[2]),
                                       Vector_argument(Tilted(n, random)), Vector_argument(Tilted(n, random)),
                                       Vector_argument(Tilted(n, random))});
}

// Two edges of length 0.8 to 2 at 30 to 150 degrees to each other.
std::pair<vector_type, vector_type> Edge_pair(random_type* random) {
  vector_type a = random->Direction(), p = Perpendicular_to(a);
  // Staying 30 degrees away from 0 and 180 keeps the edges from becoming parallel, which would
  // leave no area and no normal for Block to use.
  double angle = random->Uniform(M_PI / 6, 5 * M_PI / 6);
  // As a and p are perpendicular unit vectors, b is a unit vector at exactly this angle to a. At
  // 90 degrees it is p itself.
  vector_type b = a * float(std::cos(angle)) + p * float(std::sin(angle));
  return {a * float(random->Uniform(0.8, 2)), b * float(random->Uniform(0.8, 2))};
}

shape_type Parallelogram(random_type* random) {
  auto [e1, e2] = Edge_pair(random);
  // Starting at minus half the sum of the edges centres the shape on the origin: edges (2,0,0) and
  // (0,1,0) put the corner at (-1,-0.5,0).
  return Shape(parallelogram_shape, {Vector_argument((e1 + e2) * -0.5f), Vector_argument(e1), Vector_argument(e2)});
}

shape_type Block(random_type* random) {
  auto [e1, e2] = Edge_pair(random);
  vector_type e3 = Cross_product(e1, e2);
  NormalizeInPlace(&e3);
  // The third edge leans at most about 20 degrees from the normal of the first two, so the three
  // can't fall into one plane and the block keeps its volume.
  e3 = Tilted(e3, random) * float(random->Uniform(0.8, 2));
  // The origin is the block's centre, which is what its `encloses_origin` entry in kShapeRows
  // rests on.
  return Shape(block_shape, {Vector_argument((e1 + e2 + e3) * -0.5f), Vector_argument(e1), Vector_argument(e2),
                             Vector_argument(e3)});
}

// A closed loop of n points around the origin in the plane z = 0, star-shaped (concave now and then), at radii
// scaled by size; the first point is repeated at the end.
std::vector<vector_type> Loop(random_type* random, int n, double size, bool concave) {
  std::vector<vector_type> loop;
  double turn = random->Uniform(0, 2 * M_PI);
  for (int i = 0; i < n; i++) {
    // The jitter is at most a quarter of a step each way, so neighbouring points stay at least
    // half a step apart and keep their order around the origin; the outline can't cross itself.
    // With n = 4 the step is 90 degrees and neighbours are 45 to 135 degrees apart.
    double angle = turn + 2 * M_PI * (i + random->Uniform(-0.25, 0.25)) / n;
    // In a concave loop the odd points are pulled inwards. With n = 5 these are points 1 and 3,
    // while points 4 and 0, which meet where the loop closes, both stay far out.
    double r = size * (concave && i % 2 ? random->Uniform(0.35, 0.6) : random->Uniform(0.85, 1));
    loop.push_back({float(r * std::cos(angle)), float(r * std::sin(angle)), 0});
  }
  loop.push_back(loop.front());
  return loop;
}

shape_type Polygon(random_type* random) {
  bool hole = random->Chance(0.3);
  // An outline around a hole is never made concave, as its inner points could come as near as 0.35
  // to a hole that reaches out to 0.3.
  std::vector<vector_type> vertices = Loop(random, random->Integer(3, 10), 1, !hole && random->Chance(0.4));
  if (hole) {
    std::vector<vector_type> inner = Loop(random, random->Integer(3, 6), 0.3, false);
    // Appended backwards, so that the hole runs the opposite way round to the outline. Its closing
    // point equals its first, so it is still closed after the reversal. A square with a triangular
    // hole gives 5 + 4 = 9 vertices.
    vertices.insert(vertices.end(), inner.rbegin(), inner.rend());
  }
  return Shape(polygon_shape, {Vector_array_argument(vertices), Nil_array_argument()});
}

shape_type Shaded_polygon(random_type* random) {
  std::vector<vector_type> vertices = Loop(random, random->Integer(3, 9), 1, random->Chance(0.3)), normals;
  for (size_t i = 0; i < vertices.size(); i++) normals.push_back(Tilted({0, 0, 1}, random));
  // The last vertex repeats the first, so it must have the same normal too; otherwise one corner
  // would carry two.
  normals.back() = normals.front();
  return Shape(shaded_polygon_shape, {Vector_array_argument(vertices), Vector_array_argument(normals),
                                      Nil_array_argument()});
}

// A mesh given as faces of 1-based vertex numbers: its edges (each once, numbered from 1) and its faces as
// signed edge numbers, a 0 between faces.
struct mesh_faces_type {
  // Faces refer to these by position plus one.
  std::vector<vector_type> vertices;
  // The corners of each face in order, without repeating the first; Mesh_shape adds the closing
  // edge itself.
  std::vector<std::vector<int>> faces;
};

// Walks round each face and numbers an edge when it first turns up. Faces {1,2,3} and {1,3,4} give
// the edges 1-2, 2-3, 1-3, 3-4 and 1-4 and the face list 1 2 -3 0 3 4 -5: the edge 1-3 is walked
// from 3 to 1 in the first face, hence -3, and forwards in the second.
shape_type Mesh_shape(const mesh_faces_type& mesh, bool smooth, bool closed) {
  std::map<std::pair<int, int>, int> numbers;
  std::vector<int> edges, faces;
  for (const std::vector<int>& face : mesh.faces) {
    // Put before each face but the first, so the list doesn't end with a 0.
    if (!faces.empty()) faces.push_back(0);
    for (size_t i = 0; i < face.size(); i++) {
      int from = face[i], to = face[(i + 1) % face.size()];
      // The smaller vertex number comes first in the key, so two faces that walk an edge in
      // opposite directions find the same entry.
      auto found = numbers.find({std::min(from, to), std::max(from, to)});
      if (found == numbers.end()) {
        found = numbers.emplace(std::pair{std::min(from, to), std::max(from, to)}, int(numbers.size()) + 1).first;
        edges.push_back(found->first.first);
        edges.push_back(found->first.second);
      }
      // Edges are stored from the smaller vertex to the larger; the minus sign marks a walk
      // against that direction.
      faces.push_back(from < to ? found->second : -found->second);
    }
  }
  return Shape(mesh_shape, {Vector_array_argument(mesh.vertices),
                            Integer_array_argument(edges, {int(edges.size() / 2), 2}), Integer_array_argument(faces),
                            Nil_array_argument(), Nil_array_argument(), Boolean_argument(smooth),
                            Boolean_argument(false), Boolean_argument(closed)});
}

// A closed mesh: a globe of rings and segments with its rings' radii jittered, quads between two poles. A
// ring's radius is the mean of a draw per corner; one radius per ring keeps every quad flat, as the
// renderers differ on a warped face (the z-buffer culls and clips it whole, the others its triangles).
mesh_faces_type Globe(random_type* random) {
  int rings = random->Integer(2, 6), segments = random->Integer(3, 10);
  mesh_faces_type mesh;
  mesh.vertices.push_back({0, 0, -1});
  for (int r = 1; r <= rings; r++) {
    // Spaces the rings evenly and leaves the poles out: three rings lie at -45, 0 and 45 degrees.
    double latitude = M_PI * r / (rings + 1) - M_PI / 2, radius = 0;
    for (int s = 0; s < segments; s++) radius += random->Uniform(0.8, 1) / segments;
    for (int s = 0; s < segments; s++) {
      double longitude = 2 * M_PI * s / segments;
      mesh.vertices.push_back({float(radius * std::cos(latitude) * std::cos(longitude)),
                               float(radius * std::cos(latitude) * std::sin(longitude)),
                               float(radius * std::sin(latitude))});
    }
  }
  mesh.vertices.push_back({0, 0, 1});
  int north = int(mesh.vertices.size());
  // The 1-based number of a ring's vertex: 1 is the south pole, and ring 1 starts at 2. The
  // remainder joins the last segment to the first: with 4 segments, at(1, 4) is 2 again.
  auto at = [segments](int r, int s) { return 2 + (r - 1) * segments + s % segments; };
  // Here s + 1 comes before s, unlike at the north pole, because this cap is seen from below. All
  // faces thus run counterclockwise seen from outside, and neighbours walk their common edge in
  // opposite directions.
  for (int s = 0; s < segments; s++) mesh.faces.push_back({1, at(1, s + 1), at(1, s)});
  for (int r = 1; r < rings; r++)
    for (int s = 0; s < segments; s++) mesh.faces.push_back({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)});
  for (int s = 0; s < segments; s++) mesh.faces.push_back({north, at(rings, s), at(rings, s + 1)});
  return mesh;
}

// An open mesh: a height field of triangles over the square [-1, 1]².
mesh_faces_type Height_field(random_type* random) {
  // The number of cells along a side, so there are (n + 1)² vertices and 2n² triangles: 9 and 8
  // for n = 2.
  int n = random->Integer(2, 7);
  double a = random->Uniform(-0.4, 0.4), b = random->Uniform(1, 4);
  mesh_faces_type mesh;
  for (int j = 0; j <= n; j++)
    for (int i = 0; i <= n; i++) {
      double x = 2.0 * i / n - 1, y = 2.0 * j / n - 1;
      mesh.vertices.push_back({float(x), float(y), float(a * std::sin(b * x) * std::cos(b * y))});
    }
  // Must match the order of the loops above, with i running fastest: for n = 2 the middle vertex
  // at(1, 1) is 1 + 3 + 1 = 5.
  auto at = [n](int i, int j) { return 1 + j * (n + 1) + i; };
  for (int j = 0; j < n; j++)
    for (int i = 0; i < n; i++) {
      // Both triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1) and run
      // counterclockwise seen from above.
      mesh.faces.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      mesh.faces.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  return mesh;
}

shape_type Mesh(random_type* random) {
  bool closed = random->Chance(0.6);
  // The flag that chooses the maker is also passed on as the mesh's closed argument, so the two
  // can't disagree.
  return Mesh_shape(closed ? Globe(random) : Height_field(random), random->Chance(0.5), closed);
}

shape_type Blob(random_type* random) {
  int n = random->Integer(1, 4);
  std::vector<vector_type> centres;
  std::vector<double> radii, strengths;
  // The three arrays run in parallel, with one entry in each for every centre.
  for (int i = 0; i < n; i++) {
    centres.push_back(random->In_ball(0.5));
    radii.push_back(random->Uniform(0.4, 0.7));
    strengths.push_back(random->Uniform(0.8, 1.5));
  }
  return Shape(blob_shape, {Vector_array_argument(centres), Scalar_array_argument(radii),
                            Scalar_array_argument(strengths), Scalar_argument(random->Uniform(0.2, 0.6))});
}

// A box of density samples over [-1, 1]³, highest near a random point, with the sample positions given.
shape_type Volume(random_type* random) {
  int n = random->Integer(4, 7);
  vector_type peak = random->In_ball(0.3);
  double reach = random->Uniform(0.7, 1.1);
  std::vector<double> densities;
  std::vector<vector_type> points;
  // k runs fastest. Densities and points are pushed in the same step and share the dimensions {n,
  // n, n}, so a sample and its position have the same index.
  for (int i = 0; i < n; i++)
    for (int j = 0; j < n; j++)
      for (int k = 0; k < n; k++) {
        // Spreads the samples from -1 to 1 with both ends included: for n = 5 they lie at -1,
        // -0.5, 0, 0.5 and 1.
        vector_type p = {float(2.0 * i / (n - 1) - 1), float(2.0 * j / (n - 1) - 1), float(2.0 * k / (n - 1) - 1)};
        vector_type d = p - peak;
        // Falls with the squared distance from the peak: 1 at the peak, 0.75 at half the reach, 0
        // at the reach and negative beyond it.
        densities.push_back(std::round(100 * (1 - Dot_product(d, d) / (reach * reach))) / 100);
        points.push_back(p);
      }
  return Shape(volume_shape, {Scalar_array_argument(densities, {n, n, n}), Vector_array_argument(points, {n, n, n}),
                              Scalar_argument(random->Uniform(0.3, 0.6)), Boolean_argument(random->Chance(0.5)),
                              Boolean_argument(random->Chance(0.5))});
}

// A clamped uniform knot vector for that many control points of that order.
std::vector<double> Knots(int points, int order) {
  // The ends are repeated `order` times and the inner knots evenly spaced, points + order knots in
  // all. Five points of order 3 give 0 0 0 0.33 0.67 1 1 1. Needs at least as many points as the
  // order, or the count comes out wrong.
  std::vector<double> knots;
  int inner = points - order;
  for (int i = 0; i < order; i++) knots.push_back(0);
  for (int i = 1; i <= inner; i++) knots.push_back(std::round(100.0 * i / (inner + 1)) / 100);
  for (int i = 0; i < order; i++) knots.push_back(1);
  return knots;
}

shape_type Nurbs(random_type* random) {
  int order_u = random->Integer(2, 4), order_v = random->Integer(2, 4);
  // Never fewer points than the order, as Knots requires. That also makes at least 2 each way, so
  // the divisions by nu - 1 and nv - 1 below are defined.
  int nu = order_u + random->Integer(0, 2), nv = order_v + random->Integer(0, 2);
  std::vector<vector_type> points;
  std::vector<double> weights;
  for (int j = 0; j < nv; j++)
    for (int i = 0; i < nu; i++) {
      points.push_back({float(2.0 * i / (nu - 1) - 1), float(2.0 * j / (nv - 1) - 1), float(random->Uniform(-0.6, 0.6))});
      // Drawn even when the weights are dropped afterwards, so weighted and plain surfaces use up
      // the same number of draws.
      weights.push_back(random->Uniform(0.5, 2));
    }
  bool weighted = random->Chance(0.5);
  return Shape(nurbs_shape, {Integer_argument(order_u), Integer_argument(order_v),
                             Scalar_array_argument(Knots(nu, order_u)), Scalar_array_argument(Knots(nv, order_v)),
                             Vector_array_argument(points),
                             weighted ? Scalar_array_argument(weights) : Nil_array_argument(), Integer_argument(4),
                             Boolean_argument(false), Integer_argument(random->Integer(2, 8)), Scalar_argument(0.01),
                             Boolean_argument(true), Boolean_argument(false), Boolean_argument(random->Chance(0.5)),
                             Boolean_argument(false), Boolean_argument(false), Integer_argument(0)});
}

// A bicubic patch in Hermite form: corners of the square [-1, 1]² raised or lowered, tangents along its sides
// and small twists.
shape_type Patch(random_type* random) {
  auto lift = [random] { return float(random->Uniform(-0.5, 0.5)); };
  // The first two entries of the first two rows are the corners; the last two entries of the last
  // two rows are the twists, which have only a z part. The tangents have length 2 in the plane,
  // the side of the square, so along a side x or y runs evenly from -1 to 1 and only the height
  // curves.
  std::vector<vector_type> g = {
      {-1, -1, lift()}, {1, -1, lift()}, {2, 0, lift()}, {2, 0, lift()},
      {-1, 1, lift()},  {1, 1, lift()},  {2, 0, lift()}, {2, 0, lift()},
      {0, 2, lift()},   {0, 2, lift()},  {0, 0, lift()}, {0, 0, lift()},
      {0, 2, lift()},   {0, 2, lift()},  {0, 0, lift()}, {0, 0, lift()},
  };
  return Shape(patch_shape, {Integer_argument(random->Integer(2, 10)), Integer_argument(random->Integer(2, 10)),
                             Vector_array_argument(g), Boolean_argument(random->Chance(0.5)), Boolean_argument(false),
                             Boolean_argument(false), Vector_argument({0, 0, 0}), Vector_argument({1, 1, 0})});
}

// The makers and names, by kind.
struct shape_row_type {
  const char* name;
  shape_maker make;
  // Tells whether the kind as a whole surrounds the origin; a shape's own cut doesn't change it.
  bool encloses_origin;
};

// Indexed by shape_kind_type, so the rows must stand in the order of that enumeration.
const shape_row_type kShapeRows[] = {
    {"sphere", Sphere, true},
    {"cylinder", Cylinder, false},
    {"cone", Cone, false},
    {"paraboloid", Paraboloid, false},
    {"hyperboloid1", Hyperboloid1, false},
    {"hyperboloid2", Hyperboloid2, false},
    {"torus", Torus, false},
    {"ring", Ring, false},
    {"disk", Disk, false},
    {"plane", Plane, false},
    {"triangle", Triangle, false},
    {"shaded_triangle", Shaded_triangle, false},
    {"parallelogram", Parallelogram, false},
    {"block", Block, true},
    {"polygon", Polygon, false},
    {"shaded_polygon", Shaded_polygon, false},
    {"mesh", Mesh, false},
    {"blob", Blob, false},
    {"volume", Volume, false},
    {"nurbs_mesh", Nurbs, false},
    {"bicubic_patch", Patch, false},
};
// Catches a missing or surplus row but not two that are swapped.
static_assert(std::size(kShapeRows) == shape_kinds, "one row per shape kind");

}  // namespace

// Like the two lookups below, uses the kind as an index without a check, so it must be a real kind
// and not the count shape_kinds.
const char* Shape_name(shape_kind_type kind) { return kShapeRows[kind].name; }

shape_type Make_shape(shape_kind_type kind, random_type* random) { return kShapeRows[kind].make(random); }

bool Encloses_origin(const shape_kind_type kind) { return kShapeRows[kind].encloses_origin; }

argument_type Vector_argument(vector_type v) { return {argument_type::vector, {v.x, v.y, v.z}, {}}; }

argument_type Scalar_argument(double value) { return {argument_type::scalar, {value}, {}}; }

argument_type Boolean_argument(bool value) { return {argument_type::boolean, {value ? 1.0 : 0.0}, {}}; }

argument_type Integer_argument(int value) { return {argument_type::integer, {double(value)}, {}}; }

// The numbers lie flat, three to a vector, while the dimensions count vectors: two vectors give 6
// numbers and dimensions {2}. Dimensions that are passed in are taken as they are, so their
// product must be the number of vectors.
argument_type Vector_array_argument(const std::vector<vector_type>& vectors, std::vector<int> dims) {
  argument_type a{argument_type::vector_array, {}, dims.empty() ? std::vector<int>{int(vectors.size())} : dims};
  for (vector_type v : vectors) a.numbers.insert(a.numbers.end(), {v.x, v.y, v.z});
  return a;
}

argument_type Scalar_array_argument(const std::vector<double>& values, std::vector<int> dims) {
  return {argument_type::scalar_array, values, dims.empty() ? std::vector<int>{int(values.size())} : dims};
}

// The values are kept as doubles like those of the other arguments, which hold an int exactly.
argument_type Integer_array_argument(const std::vector<int>& values, std::vector<int> dims) {
  return {argument_type::integer_array, std::vector<double>(values.begin(), values.end()),
          dims.empty() ? std::vector<int>{int(values.size())} : dims};
}

// Fills the place of an array that a shape does without, such as the weights of an unweighted
// NURBS surface, so that later arguments keep their positions.
argument_type Nil_array_argument() { return {argument_type::nil_array, {}, {}}; }

}  // namespace picture_diff
