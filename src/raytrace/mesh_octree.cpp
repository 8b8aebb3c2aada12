/*
 * Builds octrees over the faces of a surface or the triangles of a mesh, and steps a ray from leaf
 * to leaf. A build lists every item in the root, then runs passes that split one level at a time
 * and link the new voxels to their neighbours. The splitting code is shared by both trees through
 * templates, with small overloads hiding whether a voxel holds faces or triangles. Items are nodes
 * owned by the instance's mesh data; voxels hold only references to them, so a node may appear in
 * several leaves.
 */
#include "raytrace/mesh_octree.h"

#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "raytrace/octree.h"
#include "raytrace/voxel_tree.h"
#include "render/display_colors.h"
#include "render/display_windows.h"
#include "render/projections.h"
#include "render/show_b_rep.h"
#include "render/view_objects.h"
#include "render/visibility.h"

namespace {

constexpr const char* kTriangleSource = "renderer/tri_voxels";

const vector_type& Position(const point_type* point) { return point->point_geometry->position; }

// Clears the window and draws the surface in black wireframe through voxel_trans, which centres the
// instance in front of the eye.
void Draw_mesh_surface(ray_object_inst_type* inst, const trans_type* object_trans, const trans_type* eye_trans) {
  trans_type placing = Axes_to_trans(inst->object_axes);
  Transform_trans(&placing, object_trans);
  voxel_trans = Center_object(placing, eye_trans, current_projection_ptr);
  Clear_window();
  view_object_inst_type placed;
  placed.kind = surface_view_inst;
  placed.surface = inst->mesh_data->surface;
  placed.bounding_kind = box_bounds;
  Set_render_mode_attributes(&placed.attributes, wireframe);
  Set_edge_mode_attributes(&placed.attributes, outline_edges);
  Set_color_attributes(&placed.attributes, black_color);
  Show_scene(&placed, &voxel_trans, -1);
}

// The root must carry level 1, because the first pass of Build_passes looks for voxels of that
// level.
template <class Voxel>
Voxel* New_root(Voxel* (*new_voxel)()) {
  Voxel* root = new_voxel();
  root->level = 1;
  for (int side = 0; side < kExtentBoxSize; side++) root->extent[side] = unit_extent_box[side];
  return root;
}

// The passes of a build: level 1 always, then deeper ones while the last one split something.
template <class Voxel>
void Build_passes(Voxel* root) {
  for (int level = 1; level <= kMaxOctreePasses; level++) {
    bool done = true;
    Subdivide_octree_level(root, level, &done);
    // Linking waits until the whole level has been split, since a voxel's neighbour may be split
    // later in the same pass.
    Link_octree_fringe(root, level);
    if (done) break;
  }
}

// Compares boxes only, so a face can be listed in a voxel it merely passes near. That costs a
// spare intersection test but loses no hit.
bool Face_meets(const face_node_type* node, const float* box) { return !Disjoint_extent_boxes(node->extent, box); }

bool Triangle_meets(const triangle_node_type* node, const float* box) {
  return Triangle_in_extent_box(node->triangle, box);
}

void Add_ref(face_node_ref_type** list, face_node_type* node) {
  face_node_ref_type* ref = New_face_node_ref();
  ref->node = node;
  ref->next = *list;
  *list = ref;
}

void Add_ref(triangle_node_ref_type** list, triangle_node_type* node) {
  triangle_node_ref_type* ref = New_triangle_node_ref();
  ref->node = node;
  ref->next = *list;
  *list = ref;
}

// These overloads let the templates below reach the item list of either kind of voxel.
face_node_ref_type** Items(mesh_voxel_type* voxel) { return &voxel->faces; }
triangle_node_ref_type** Items(triangle_voxel_type* voxel) { return &voxel->triangles; }
void Free_refs(face_node_ref_type** refs) { Free_face_node_refs(refs); }
void Free_refs(triangle_node_ref_type** refs) { Free_triangle_node_refs(refs); }

// Items of the leaf that meet its box, counted up to one more than a leaf may hold.
template <class Voxel, class Meets>
int Crowding(Voxel* voxel, Meets meets) {
  // Stops at 13, which is enough to know that the leaf is too full, however long its list is.
  int count = 0;
  for (auto* ref = *Items(voxel); ref && count <= kMaxLeafItems; ref = ref->next)
    if (meets(ref->node, voxel->extent)) count++;
  return count;
}

// Descends to the voxels of the given level and splits the crowded ones. The caller sets *done to
// true beforehand; it comes back false if any voxel below was split, which asks for another pass.
template <class Voxel, class Meets>
void Subdivide(Voxel* voxel, int level, bool* done, Voxel* (*new_voxel)(), Meets meets) {
  if (voxel->level < level) {
    *done = true;
    // A leaf above the current level was found sparse enough in an earlier pass and stays a leaf.
    if (!voxel->subdivided) return;
    bool all_done = true;
    for (int c = 0; c < 8; c++) {
      bool child_done = true;
      Subdivide(voxel->children[c >> 2][(c >> 1) & 1][c & 1], level, &child_done, new_voxel, meets);
      all_done = all_done && child_done;
    }
    *done = all_done;
    return;
  }
  if (voxel->subdivided) return;
  // The level test makes the root split even when it holds 12 items or fewer.
  if (Crowding(voxel, meets) <= kMaxLeafItems && voxel->level > 1) {
    *done = true;
    return;
  }
  // The list is detached before the split because a split voxel keeps no items: Free_tree recycles
  // references for leaves only.
  auto* refs = *Items(voxel);
  *Items(voxel) = nullptr;
  Split_into_children(voxel, new_voxel);
  for (int c = 0; c < 8; c++) {
    Voxel* child = voxel->children[c >> 2][(c >> 1) & 1][c & 1];
    if (draw_voxels) Draw_voxel_box(child->extent, child->level);
    // An item is listed in each child it meets, so one that straddles the centre can get up to
    // eight references.
    for (auto* ref = refs; ref; ref = ref->next)
      if (meets(ref->node, child->extent)) Add_ref(Items(child), ref->node);
  }
  // Only the parent's references go back to the pool; the nodes are still used by the children.
  Free_refs(&refs);
  *done = false;
}

// Boxes the points of all the face's cycles. Both ends of each edge are taken, so edge direction
// does not matter. Point geometry must be bound first.
face_node_type* New_face_node_of(face_type* face) {
  face_node_type* node = New_face_node();
  node->face = face;
  Init_extent_box(node->extent);
  for (const cycle_type* cycle = face->first_cycle; cycle; cycle = cycle->next)
    for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next) {
      Extend_extent_box_to_point(node->extent, Position(d->edge->first_point));
      Extend_extent_box_to_point(node->extent, Position(d->edge->second_point));
    }
  return node;
}

// Sides come in pairs per axis: 0 and 1 are x, 2 and 3 are y, 4 and 5 are z.
float Coordinate(vector_type v, int side) { return Component(v, side / 2); }

}  // namespace

void Voxelize_mesh(ray_object_inst_type* inst, const trans_type* object_trans, const trans_type* eye_trans) {
  ray_mesh_data_type* data = inst->mesh_data;
  // Existing face nodes mark the octree as already built.
  if (!data || data->face_nodes || !data->surface) return;
  // A blob's facets are a chain of surfaces, one per metaball: every one of them takes part.
  for (surface_type* surface = data->surface; surface; surface = surface->next) {
    // Binding comes before the drawing and the build, as Position reads through the bound point
    // geometry.
    Set_geometry(surface->geometry);
    Bind_point_geometry(surface, surface->geometry);
    Bind_face_geometry(surface, surface->geometry);
  }
  if (draw_voxels) Draw_mesh_surface(inst, object_trans, eye_trans);
  mesh_voxel_type* root = New_root(New_mesh_voxel);
  // Appending at the tail keeps the nodes in face order across all surfaces, while the root's
  // references, added at the front, run in reverse.
  face_node_type** tail = &data->face_nodes;
  for (surface_type* surface = data->surface; surface; surface = surface->next)
    for (face_type* face = surface->topology->first_face; face; face = face->next) {
      face_node_type* node = New_face_node_of(face);
      *tail = node;
      tail = &node->next;
      Add_ref(&root->faces, node);
    }
  Build_passes(root);
  data->mesh_voxels = root;
  if (draw_voxels) Update_window();
}

// Binds no geometry itself, so the triangles' points must already have theirs, and each
// frame_inverse must be set.
void Voxelize_triangles(ray_object_inst_type* inst, const trans_type* object_trans, const trans_type* eye_trans) {
  ray_mesh_data_type* data = inst->mesh_data;
  if (!data || data->triangle_nodes) return;
  if (draw_voxels && data->surface) Draw_mesh_surface(inst, object_trans, eye_trans);
  triangle_voxel_type* root = New_root(New_triangle_voxel);
  triangle_node_type** tail = &data->triangle_nodes;
  for (triangle_type* triangle = data->triangles; triangle; triangle = triangle->next) {
    triangle_node_type* node = New_triangle_node();
    node->triangle = triangle;
    *tail = node;
    tail = &node->next;
    Add_ref(&root->triangles, node);
  }
  Build_passes(root);
  data->triangle_voxels = root;
  if (draw_voxels) Update_window();
}

void Subdivide_octree_level(mesh_voxel_type* voxel, int level, bool* done) {
  Subdivide(voxel, level, done, New_mesh_voxel, Face_meets);
}

void Link_octree_fringe(mesh_voxel_type* voxel, int level) { Link_fringe(voxel, level); }

void Subdivide_octree_level(triangle_voxel_type* voxel, int level, bool* done) {
  Subdivide(voxel, level, done, New_triangle_voxel, Triangle_meets);
}

void Link_octree_fringe(triangle_voxel_type* voxel, int level) { Link_fringe(voxel, level); }

mesh_voxel_type* Next_voxel(mesh_voxel_type* voxel, ray_type ray) { return Next_leaf(voxel, ray); }

triangle_voxel_type* Next_voxel(triangle_voxel_type* voxel, ray_type ray) { return Next_leaf(voxel, ray); }

bool Triangle_beyond_side(const triangle_type* triangle, const float* box, int side) {
  if (side < 0 || side >= kExtentBoxSize) {
    OVError(kErrBadCase, 0, kTriangleSource, 0, nullptr);
    return false;
  }
  // Odd sides are upper bounds, even ones lower: side 3 is the upper y bound. A vertex exactly on
  // the side's plane is not beyond it.
  const bool upper = side % 2 == 1;
  for (const vertex_type* vertex : triangle->vertices) {
    const float c = Coordinate(Position(vertex->point), side);
    if (upper ? !(c > box[side]) : !(c < box[side])) return false;
  }
  return true;
}

// Runs the cheap tests first: a vertex inside accepts, a separating side rejects, and only then
// are edges tried. The last step catches a large triangle that cuts the box with all its own edges
// outside.
bool Triangle_in_extent_box(const triangle_type* triangle, const float* box) {
  vector_type p[3];
  for (int n = 0; n < 3; n++) {
    p[n] = Position(triangle->vertices[n]->point);
    if (Point_in_extent_box(p[n], box)) return true;
  }
  for (int side = 0; side < kExtentBoxSize; side++)
    if (Triangle_beyond_side(triangle, box, side)) return false;
  for (int n = 0; n < 3; n++)
    if (Line_in_extent_box(p[n], p[(n + 1) % 3], box)) return true;
  vector_type corners[2][2][2];
  for (int c = 0; c < 8; c++) {
    vector_type& corner = corners[c >> 2][(c >> 1) & 1][c & 1];
    // The bits of c pick the bounds, 4 for x, 2 for y, 1 for z: c = 5 gives upper x, lower y,
    // upper z. In the triangle's unit frame the edge test becomes simple.
    corner = {box[c >> 2], box[2 + ((c >> 1) & 1)], box[4 + (c & 1)]};
    Transform_point(&corner, &triangle->frame_inverse);
  }
  // The twelve edges: each pair of corners that differ on one axis only.
  for (int c = 0; c < 8; c++)
    for (int bit = 1; bit <= 4; bit <<= 1) {
      // Taking only clear bits visits each edge once, from its lower corner: c = 1 with bit 2
      // gives the edge 1 to 3.
      if (c & bit) continue;
      const int d = c | bit;
      if (Line_in_unit_triangle(corners[c >> 2][(c >> 1) & 1][c & 1], corners[d >> 2][(d >> 1) & 1][d & 1]))
        return true;
    }
  return false;
}

// Finds where the segment crosses z = 0. From (0.2, 0.2, 1) to (0.4, 0.4, -1), f is 0.5 and the
// point (0.3, 0.3) is inside. Segments parallel to the plane and points on the triangle's border
// do not count.
bool Line_in_unit_triangle(vector_type from, vector_type to) {
  if (from.z == to.z) return false;
  const float f = -from.z / (to.z - from.z);
  // The small margin keeps a segment that ends on the plane from being lost to rounding.
  if (!(f > -1e-6f && f < 1.000001f)) return false;
  const float x = from.x + f * (to.x - from.x), y = from.y + f * (to.y - from.y);
  return x > 0 && y > 0 && x + y < 1;
}
