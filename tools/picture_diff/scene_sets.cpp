// Sets of flat primitives: flat groups and sets that share edges and corners.
#include "scene_sets.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "scene_shapes.h"

namespace picture_diff {

namespace {

// A multiple of 1/16 in [low, high].
double Sixteenths(random_type* random, double low, double high) {
  return random->Integer(int(std::ceil(low * 16)), int(std::floor(high * 16))) / 16.0;
}

appearance_type Plain_color(random_type* random) {
  appearance_type look;
  look.has_color = true;
  for (double& c : look.color) c = std::round(random->Uniform(0.15, 1) * 100) / 100;
  return look;
}

shape_type Flat_shape(shape_kind_type kind, std::vector<argument_type> arguments) {
  shape_type shape;
  shape.kind = kind;
  shape.arguments = std::move(arguments);
  return shape;
}

void Add(node_type* group, shape_type shape, const appearance_type& look) {
  node_type member = New_node(shape_node);
  member.shape = std::move(shape);
  member.shape.appearance = look;
  group->members.push_back(std::move(member));
}

shape_type Triangle_of(vector_type a, vector_type b, vector_type c) {
  return Flat_shape(triangle_shape, {Vector_argument(a), Vector_argument(b), Vector_argument(c)});
}

// A shaded triangle whose corner normals are its face's.
shape_type Shaded_triangle_of(vector_type a, vector_type b, vector_type c) {
  vector_type n = Cross_product(b - a, c - a);
  NormalizeInPlace(&n);
  return Flat_shape(shaded_triangle_shape, {Vector_argument(a), Vector_argument(b), Vector_argument(c),
                                            Vector_argument(n), Vector_argument(n), Vector_argument(n)});
}

shape_type Parallelogram_of(vector_type corner, vector_type edge1, vector_type edge2) {
  return Flat_shape(parallelogram_shape, {Vector_argument(corner), Vector_argument(edge1), Vector_argument(edge2)});
}

// A polygon without holes through the corners given, closed by repeating the first.
shape_type Polygon_of(std::vector<vector_type> corners) {
  corners.push_back(corners.front());
  return Flat_shape(polygon_shape, {Vector_array_argument(corners), Nil_array_argument()});
}

// A disk (inner radius 0) or a ring, swept from `start` to `end` degrees.
shape_type Round_of(vector_type centre, vector_type normal, double inner, double outer, double start, double end) {
  std::vector<argument_type> arguments = {Vector_argument(centre), Vector_argument(normal)};
  if (inner > 0) arguments.push_back(Scalar_argument(inner));
  arguments.push_back(Scalar_argument(outer));
  arguments.push_back(Scalar_argument(start));
  arguments.push_back(Scalar_argument(end));
  shape_type shape = Flat_shape(inner > 0 ? ring_shape : disk_shape, arguments);
  shape.cut = end - start < 360;
  return shape;
}

// The corners of a regular polygon of n sides in the plane z = 0.
std::vector<vector_type> Regular(int n, vector_type centre, double radius, double turn) {
  std::vector<vector_type> corners;
  for (int i = 0; i < n; i++) {
    double angle = turn + 2 * M_PI * i / n;
    corners.push_back(centre + vector_type{float(radius * std::cos(angle)), float(radius * std::sin(angle)), 0});
  }
  return corners;
}

// Squares of a board: tiled (neighbours share edges), checkered (they share corners) or spaced apart.
void Board(random_type* random, node_type* group) {
  const double kCells[] = {0.125, 0.25, 0.5};
  double cell = kCells[random->Integer(0, 2)];
  int most = std::min(int(2 / cell), 8), n = random->Integer(2, most), m = random->Integer(2, most);
  int layout = random->Integer(0, 2);
  double side = layout == 2 ? cell * 0.75 : cell;
  appearance_type looks[2] = {Plain_color(random), Plain_color(random)};
  for (int i = 0; i < n; i++)
    for (int j = 0; j < m; j++) {
      if (layout == 1 && (i + j) % 2) continue;
      vector_type corner = {float((i - n / 2.0) * cell), float((j - m / 2.0) * cell), 0};
      Add(group, Parallelogram_of(corner, {float(side), 0, 0}, {0, float(side), 0}), looks[(i + j) % 2]);
    }
}

// One large rectangle, parallelogram or many-sided polygon.
void Floor(random_type* random, node_type* group) {
  if (random->Chance(0.3)) {
    Add(group, Polygon_of(Regular(random->Integer(5, 12), {0, 0, 0}, 1, random->Uniform(0, M_PI))), Plain_color(random));
    return;
  }
  float h = float(Sixteenths(random, 0.375, 1)), skew = random->Chance(0.5) ? 0 : float(Sixteenths(random, -0.5, 0.5));
  Add(group, Parallelogram_of({-1, -h, 0}, {2, 0, 0}, {skew, 2 * h, 0}), Plain_color(random));
}

// An arrow, or a plate with a disk or a triangle beside it.
void Sign(random_type* random, node_type* group) {
  if (random->Chance(0.4)) {
    Add(group, Polygon_of({{-1, -0.25f, 0}, {0.25f, -0.25f, 0}, {0.25f, -0.625f, 0}, {1, 0, 0}, {0.25f, 0.625f, 0},
                           {0.25f, 0.25f, 0}, {-1, 0.25f, 0}}),
        Plain_color(random));
    return;
  }
  Add(group, Polygon_of(Regular(random->Integer(3, 8), {-0.4f, 0, 0}, 0.6, random->Uniform(0, M_PI))),
      Plain_color(random));
  if (random->Chance(0.5))
    Add(group, Round_of({0.625f, 0, 0}, {0, 0, 1}, 0, 0.3125, 0, 360), Plain_color(random));
  else
    Add(group, Triangle_of({0.375f, -0.375f, 0}, {1, -0.375f, 0}, {0.6875f, 0.375f, 0}), Plain_color(random));
}

// One to four disks and rings, each in its own quarter of the square, now and then cut.
void Disks(random_type* random, node_type* group) {
  int count = random->Integer(1, 4), first = random->Integer(0, 3);
  for (int i = 0; i < count; i++) {
    int quarter = (first + i) % 4;
    vector_type centre = {quarter % 2 ? 0.5f : -0.5f, quarter / 2 ? 0.5f : -0.5f, 0};
    double outer = Sixteenths(random, 0.125, 0.4375), inner = random->Chance(0.3) ? outer * 0.5 : 0;
    double start = 0, end = 360;
    if (random->Chance(0.25)) {
      start = 15 * random->Integer(0, 23);
      end = start + 15 * random->Integer(4, 20);
    }
    Add(group, Round_of(centre, {0, 0, random->Chance(0.5) ? 1.0f : -1.0f}, inner, outer, start, end),
        Plain_color(random));
  }
}

// The vector with its coordinates turned one place (x to y, y to z, z to x) `turns` times.
vector_type Turned(vector_type v, int turns) {
  for (int i = 0; i < turns; i++) v = {v.z, v.x, v.y};
  return v;
}

void Turn_arguments(node_type* group, int turns) {
  for (node_type& member : group->members)
    for (argument_type& a : member.shape.arguments) {
      if (a.kind != argument_type::vector && a.kind != argument_type::vector_array) continue;
      for (size_t i = 0; i + 2 < a.numbers.size(); i += 3) {
        vector_type v = Turned({float(a.numbers[i]), float(a.numbers[i + 1]), float(a.numbers[i + 2])}, turns);
        a.numbers[i] = v.x;
        a.numbers[i + 1] = v.y;
        a.numbers[i + 2] = v.z;
      }
    }
}

// The screen directions of shared edges through the origin: along x, diagonal, along y ... every 45 degrees.
const int kDirections[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};

// A depth offset: none mostly, else a multiple of 1/16 within the bound.
float Depth(random_type* random, double chance, double bound) {
  return random->Chance(chance) ? 0 : float(Sixteenths(random, -bound, bound));
}

// Two primitives on either side of an edge through the origin, each a triangle, shaded triangle,
// parallelogram or polygon, folded about the edge now and then.
void Pair(random_type* random, node_type* group) {
  const int* d = kDirections[random->Integer(0, 3)];
  vector_type along = {float(d[0]), float(d[1]), Depth(random, 0.5, 0.5)}, side = {float(-d[1]), float(d[0]), 0};
  vector_type p = along * float(random->Chance(0.4) ? 0 : -Sixteenths(random, 0.125, 0.75));
  vector_type q = along * float(Sixteenths(random, 0.25, 1));
  for (float sign : {1.0f, -1.0f}) {
    vector_type out = side * (sign * float(Sixteenths(random, 0.25, 0.875))) + vector_type{0, 0, Depth(random, 0.5, 0.5)};
    vector_type from = sign > 0 ? p : q, to = sign > 0 ? q : p;
    vector_type apex = p + (q - p) * float(Sixteenths(random, 0, 1)) + out;
    switch (random->Integer(0, 3)) {
      case 0:
        Add(group, Triangle_of(from, to, apex), Plain_color(random));
        break;
      case 1:
        Add(group, Shaded_triangle_of(from, to, apex), Plain_color(random));
        break;
      case 2:
        Add(group, Parallelogram_of(from, to - from, out), Plain_color(random));
        break;
      default:
        Add(group, Polygon_of({from, to, to + out, from + out * 0.5f}), Plain_color(random));
        break;
    }
  }
}

// Triangles and parallelograms around a corner at the origin, between spokes 45 or 90 degrees apart: all the
// way round, or two to five of them.
void Fan(random_type* random, node_type* group) {
  bool whole = random->Chance(0.5);
  int step = whole && random->Chance(0.5) ? 2 : 1, sectors = whole ? 8 / step : random->Integer(2, 5);
  int first = random->Integer(0, 7);
  std::vector<vector_type> spokes;
  for (int i = 0; i < sectors + (whole ? 0 : 1); i++) {
    const int* d = kDirections[(first + i * step) % 8];
    float r = float(Sixteenths(random, 0.375, 1));
    spokes.push_back({d[0] * r, d[1] * r, Depth(random, 0.6, 0.375)});
  }
  for (int i = 0; i < sectors; i++) {
    vector_type a = spokes[size_t(i)], b = spokes[size_t(i + 1) % spokes.size()];
    if (random->Chance(0.7))
      Add(group, Triangle_of({0, 0, 0}, a, b), Plain_color(random));
    else
      Add(group, Parallelogram_of({0, 0, 0}, a, b), Plain_color(random));
  }
}

// Sectors of one disk or ring around the origin, meeting at longitudes 15 degrees apart: all the way round, or
// part of it.
void Sectors(random_type* random, node_type* group) {
  double outer = Sixteenths(random, 0.5, 1), inner = random->Chance(0.4) ? Sixteenths(random, 0.125, outer - 0.125) : 0;
  vector_type normal = {float(Sixteenths(random, -0.5, 0.5)), float(Sixteenths(random, -0.5, 0.5)), -1};
  int start = 15 * random->Integer(0, 23), span = random->Chance(0.5) ? 24 : random->Integer(4, 20);
  std::vector<int> cuts = {0, span};
  for (int n = random->Integer(1, 4); n > 0; n--) cuts.push_back(random->Integer(1, span - 1));
  std::sort(cuts.begin(), cuts.end());
  cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
  for (size_t i = 0; i + 1 < cuts.size(); i++)
    Add(group, Round_of({0, 0, 0}, normal, inner, outer, start + 15 * cuts[i], start + 15 * cuts[i + 1]),
        Plain_color(random));
}

// A grid of squares in the plane z = 0 whose sides are a whole number of pixels long and lie a whole number of
// pixels from the origin, each square whole or cut along a diagonal into two triangles.
void Grid(random_type* random, node_type* group, double pixel) {
  int n = random->Integer(2, 6), m = random->Integer(2, 6), i0 = random->Integer(-n, 0), j0 = random->Integer(-m, 0);
  float cell = float(random->Integer(3, 12) * pixel);
  bool cut = random->Chance(0.4);
  for (int i = i0; i < i0 + n; i++)
    for (int j = j0; j < j0 + m; j++) {
      vector_type corner = {i * cell, j * cell, 0}, right = {cell, 0, 0}, up = {0, cell, 0};
      if (!cut) {
        Add(group, Parallelogram_of(corner, right, up), Plain_color(random));
        continue;
      }
      Add(group, Triangle_of(corner, corner + right, corner + right + up), Plain_color(random));
      Add(group, Triangle_of(corner, corner + right + up, corner + up), Plain_color(random));
    }
}

}  // namespace

node_type Make_flat_group(random_type* random, int flat_axis) {
  const double kWeights[] = {3, 2, 2, 2};
  void (*const kMakers[])(random_type*, node_type*) = {Board, Floor, Sign, Disks};
  node_type group = New_node(group_node);
  kMakers[random->Weighted(kWeights)](random, &group);
  Turn_arguments(&group, (flat_axis + 1) % 3);
  return group;
}

node_type Make_shared_edge_set(random_type* random, double pixel) {
  const double kWeights[] = {3, 3, 1.5, 2};
  void (*const kMakers[])(random_type*, node_type*) = {Pair, Fan, Sectors};
  node_type group = New_node(group_node);
  int which = random->Weighted(kWeights);
  if (which < 3)
    kMakers[which](random, &group);
  else
    Grid(random, &group, pixel);
  return group;
}

}  // namespace picture_diff
