// Convex polyhedra as applets pass them (vertex, edge and face arrays) and the geometric utilities of the
// closest-approach, interpenetration and swept-collision natives. All arithmetic is single precision.
//
// A face is a run of face entries closed by FACE_END: entry +k is edge k from its first vertex to its
// second, -k the other way. Loading checks every vertex and edge number and gives each face at least two
// entries, so the utilities never index outside the tables. Entries after the last FACE_END form no face.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "foundation/transform.h"
#include "foundation/vector.h"

// The face table's marker for the applet's 0 that closes a face.
constexpr int32_t FACE_END = 32767;

// The engine copy of a polyhedron.
struct convex_polyhedron_type {
  std::vector<vector_type> vertices;           // vertex number k at index k - 1
  std::vector<std::array<int32_t, 2>> edges;   // first and second vertex indices, from 0
  std::vector<int32_t> faces;                  // the applet's face entries, each 0 as FACE_END
};

// Copies the three arrays at the counter (vertices, edges, faces) and advances it; numbers out of range
// and faces of fewer than two entries stop the run.
void Load_convex_polyhedron(long* counter, convex_polyhedron_type* polyhedron);

// The copies of one array each, as Load_convex_polyhedron makes them (unchecked).
void LoadMeshVertArray(int32_t array, std::vector<vector_type>* vertices);
void LoadMeshEdgeArray(int32_t array, std::vector<std::array<int32_t, 2>>* edges);
void LoadMeshFaceArray(int32_t array, std::vector<int32_t>* faces);

// Stops the run when a vertex or edge number is out of range or a face has fewer than two entries.
void Check_convex_polyhedron(const convex_polyhedron_type& polyhedron);

// A face entry as a signed edge index from 0: FACE_END stays, e <= 0 gives e + 1, e > 0 gives e - 1.
int32_t GetFaceIndex(int32_t entry);

// The start S and end E of entry i's directed edge, and the first and second vertex of its edge as the
// edge table lists them.
vector_type Entry_start(const convex_polyhedron_type& p, size_t i);
vector_type Entry_end(const convex_polyhedron_type& p, size_t i);
vector_type Entry_first_vertex(const convex_polyhedron_type& p, size_t i);
vector_type Entry_second_vertex(const convex_polyhedron_type& p, size_t i);

// Calls visit(first entry, marker position) for each face in order until it returns true; returns whether
// one did.
template <class Visit>
bool For_each_face(const convex_polyhedron_type& p, Visit visit) {
  size_t first = 0;
  for (size_t i = 0; i < p.faces.size(); i++) {
    if (p.faces[i] != FACE_END) continue;
    if (visit(first, i)) return true;
    first = i + 1;
  }
  return false;
}

// v / |v|, or the zero vector when v·v is not above 0.
vector_type NormalizeOrZero(vector_type v);

// The average of the first n vertices.
vector_type GetMeshCenter(const vector_type* vertices, size_t n);

// NormalizeOrZero(d1 × d2) for the directed edges of entries i and i + 1.
vector_type GetFaceNormal(const convex_polyhedron_type& p, size_t i);

// NormalizeOrZero((E - S) × face_normal) for entry j: the edge's outward normal within the face.
vector_type GetEdgeNormal(const convex_polyhedron_type& p, size_t j, vector_type face_normal);

// Whether origin + t'·direction meets the plane for some 0 <= t' < *t; on a hit *t becomes t'.
bool DoesRayHitPlane(vector_type origin, vector_type direction, vector_type plane_point, vector_type normal,
                     float* t);

// Whether the point lies inside or on the polyhedron.
bool IsPointInBounds(vector_type point, const convex_polyhedron_type& p);

// Whether the segment from corner to t(corner) crosses a face of the polyhedron within its edges.
bool DoesCornerHitFace(const convex_polyhedron_type& p, vector_type corner, const trans_type& t);

// The nearest point to point of the convex face of entries first..last: its projection on the face's plane
// when that lies within the face, else the nearest point of the face's edges.
vector_type Closest_point_face_approach(vector_type point, const convex_polyhedron_type& p, size_t first,
                                        size_t last);

// The nearest points a on segment p1-p2 and b on q1-q2, parallel and zero-length segments included.
void Line_closest_approach(vector_type p1, vector_type p2, vector_type q1, vector_type q2, vector_type* a,
                           vector_type* b);

// The number of FACE_END markers among the first count entries.
size_t GetNumFaces(const std::vector<int32_t>& faces, size_t count);

// A sphere parameter: a scalar radius, then a vector centre.
struct sphere_type {
  float radius;        // the radius
  vector_type center;  // the centre
};
sphere_type Get_sphere_param(long* counter);

// A transformation parameter: the record's header slot is skipped, then x, y and z axes and origin.
trans_type Get_trans_param(long* counter);
