#include "raytrace/mesh_tracer.h"

#include "foundation/transform.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "raytrace/intersection_kinds.h"
#include "raytrace/last_hit.h"
#include "raytrace/ray_outline.h"
#include "raytrace/voxel_tree.h"

namespace {

const vector_type& Position(const point_type* point) { return point->point_geometry->position; }

const point_type* Start_point(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->first_point : directed->edge->second_point;
}

const point_type* End_point(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->second_point : directed->edge->first_point;
}

bool Has_point(const cycle_type* cycle, const point_type* point) {
  for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next) {
    if (Start_point(d) == point) return true;
  }
  return false;
}

// Whether the ray passes through the cycle, by the outline rule (ray_outline.h).
bool Ray_through_cycle(const cycle_type* cycle, const cross_axes_type& axes) {
  bool inside = false;
  for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next)
    inside ^= Cuts_x_axis(Across(axes, Position(Start_point(d))), Across(axes, Position(End_point(d))));
  return inside;
}

const vertex_type* Start_vertex(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->first_vertex : directed->edge->second_vertex;
}

const vertex_type* End_vertex(const directed_edge_type* directed) {
  return directed->orientation ? directed->edge->second_vertex : directed->edge->first_vertex;
}

// A face's distance from its mailbox, or from test(face), which then fills the mailbox.
template <class Test>
float Node_distance(face_node_type* node, const ray_type& ray, Test test) {
  if (Mailbox_answers(node->mailbox, ray)) return node->mailbox.distance;
  const float w = test(node->face);
  Fill_mailbox(&node->mailbox, ray, w);
  return w;
}

// Where the ray meets one face, seen across the ray through axes, inside the span (bounds count), or 1e38.
float Face_distance(const ray_type& ray, const cross_axes_type& axes, float t_min, float t_max, const face_type* face) {
  const cycle_type* cycle = face->first_cycle;
  if (!cycle || !cycle->first_directed_edge) return kMissDistance;
  if (source_point_ptr && Has_point(cycle, source_point_ptr)) return kMissDistance;
  const vector_type n = face->face_geometry->normal;
  const vector_type p = Position(Start_point(cycle->first_directed_edge));
  const float den = Dot_product(ray.direction, n);
  if (den == 0.0f) return kMissDistance;
  const float w = Dot_product(p - ray.origin, n) / den;
  if (!(w >= 1e-6f) || !Ray_through_cycle(cycle, axes)) return kMissDistance;
  return w >= t_min && w <= t_max ? w : kMissDistance;
}

// Tests the faces of a leaf; a new nearest hit lowers *result and goes to target_face_ptr.
void Test_face_leaf(const mesh_voxel_type* leaf, const ray_type& ray, const cross_axes_type& axes, float t_min,
                    float t_max, float* result) {
  for (const face_node_ref_type* ref = leaf->faces; ref; ref = ref->next) {
    face_node_type* node = ref->node;
    if (node->face == source_face_ptr) continue;
    const float w = Node_distance(node, ray, [&](const face_type* face) {
      return Face_distance(ray, axes, t_min, t_max, face);
    });
    if (w < *result) {
      *result = w;
      target_face_ptr = node->face;
    }
  }
}

// A crossing of a face's outer cycle with the x axis of the ray's frame: where (x, and the depth z along the
// ray) and how far along which edge.
struct axis_crossing {
  float x, z, along;
  const directed_edge_type* edge;
};

// The ray passes through the face between two crossings, a on the -x side and b on the +x side; across is
// the weight of b.
struct frame_hit {
  float depth;
  axis_crossing a, b;
  float across;
};

// Where the ray passes through the face's outer cycle, seen in the ray's own frame (the ray its z axis): an
// odd number of crossings of the cycle with the frame's x axis beyond 1e-6, the depth blended between the
// nearest crossings on either side.
bool Frame_hit(const trans_type& to_frame, const face_type* face, frame_hit* hit) {
  const cycle_type* cycle = face->first_cycle;
  if (!cycle) return false;
  int count = 0;
  bool below = false, above = false;
  for (const directed_edge_type* d = cycle->first_directed_edge; d; d = d->next) {
    vector_type p = Position(Start_vertex(d)->point), q = Position(End_vertex(d)->point);
    Transform_point(&p, &to_frame);
    Transform_point(&q, &to_frame);
    if ((p.y > 0) == (q.y > 0)) continue;
    const float s = p.y / (p.y - q.y);
    const axis_crossing c{p.x + s * (q.x - p.x), p.z + s * (q.z - p.z), s, d};
    if (c.x > 1e-6f) count++;
    if (c.x > 0 && (!above || c.x < hit->b.x)) {
      hit->b = c;
      above = true;
    } else if (c.x <= 0 && (!below || c.x > hit->a.x)) {
      hit->a = c;
      below = true;
    }
  }
  if (count % 2 == 0 || !above || !below) return false;
  hit->across = -hit->a.x / (hit->b.x - hit->a.x);
  hit->depth = hit->a.z + hit->across * (hit->b.z - hit->a.z);
  return true;
}

// The blend of a vertex value over the hit: along edge a (A to B), along edge b (C to D), then across.
template <class Value>
void Fill_frame_blend(interpolation_type* blend, const frame_hit& hit, Value value) {
  blend->u = hit.a.along;
  blend->v = hit.b.along;
  blend->t = hit.across;
  blend->A = value(Start_vertex(hit.a.edge));
  blend->B = value(End_vertex(hit.a.edge));
  blend->C = value(Start_vertex(hit.b.edge));
  blend->D = value(End_vertex(hit.b.edge));
}

vector_type Texture_of(const vertex_type* vertex) { return vertex->vertex_geometry->texture; }
vector_type Normal_of(const vertex_type* vertex) { return vertex->vertex_geometry->normal; }

// The distance of a face by the ray's frame test (bounds count), or 1e38.
float Frame_distance(const trans_type& to_frame, float t_min, float t_max, const face_type* face) {
  const cycle_type* cycle = face->first_cycle;
  if (!cycle || (source_point_ptr && Has_point(cycle, source_point_ptr))) return kMissDistance;
  frame_hit hit;
  if (!Frame_hit(to_frame, face, &hit)) return kMissDistance;
  return hit.depth >= 1e-6f && hit.depth >= t_min && hit.depth <= t_max ? hit.depth : kMissDistance;
}

// The frame walk: each face's distance by its frame test, fill(hit) for each new nearest face.
template <class Fill>
float Frame_walk(const ray_type& ray, float t_min, float t_max, mesh_voxel_type* root, Fill fill) {
  trans_type frame = Vector_to_trans(&ray.origin, &ray.direction), to_frame;
  Inverse_trans(&to_frame, &frame);
  return Walk_leaves(ray, root, [&](const mesh_voxel_type* leaf, float* result) {
    for (const face_node_ref_type* ref = leaf->faces; ref; ref = ref->next) {
      face_node_type* node = ref->node;
      if (node->face == source_face_ptr) continue;
      const float w = Node_distance(node, ray, [&](const face_type* face) {
        return Frame_distance(to_frame, t_min, t_max, face);
      });
      if (w >= *result) continue;
      frame_hit hit;
      if (!Frame_hit(to_frame, node->face, &hit)) continue;
      *result = w;
      target_face_ptr = node->face;
      fill(node->face, hit);
    }
  });
}

}  // namespace

float Face_intersection(const ray_type& ray, float t_min, float t_max, const face_type* face) {
  return Face_distance(ray, Cross_axes(ray), t_min, t_max, face);
}

float Fast_mesh_intersection(ray_type ray, float t_min, float t_max, mesh_voxel_type* root) {
  const cross_axes_type axes = Cross_axes(ray);
  return Walk_leaves(ray, root, [&](const mesh_voxel_type* leaf, float* result) {
    Test_face_leaf(leaf, ray, axes, t_min, t_max, result);
  });
}

float Smooth_mesh_intersection(ray_type ray, float t_min, float t_max, mesh_voxel_type* root,
                               interpolation_type* normal, interpolation_type* texture) {
  return Frame_walk(ray, t_min, t_max, root, [&](const face_type*, const frame_hit& hit) {
    Fill_frame_blend(normal, hit, Normal_of);
    Fill_frame_blend(texture, hit, Texture_of);
  });
}

float Mesh_intersection(ray_type ray, float t_min, float t_max, mesh_voxel_type* root, vector_type* normal,
                        interpolation_type* texture) {
  return Frame_walk(ray, t_min, t_max, root, [&](const face_type* face, const frame_hit& hit) {
    *normal = face->face_geometry->normal;
    Fill_frame_blend(texture, hit, Texture_of);
  });
}
