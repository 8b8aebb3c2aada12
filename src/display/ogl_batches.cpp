// The OpenGL backend's triangle batches.
#include "display/ogl_batches.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/backend_window.h"
#include "display/ogl_drawing.h"
#include "display/ogl_materials.h"
#include "display/ogl_state.h"
#include "render/video_settings.h"
#include "modeller/clipping.h"
#include "render/graphics_pipeline.h"
#include "render/surface_data.h"
#include "render/viewports.h"
#include "render/z_clipping.h"
#include "render/z_holes.h"
#include "render/z_pipeline.h"
#include "render/z_triangles.h"

namespace {

// The triangle chain kept from call to call.
z_triangle_type s_triangles = {};

// Smallest depth used when a vertex is mapped onto the image plane.
constexpr float kMinDepth = 1e-6f;

// Vertex colours replace OpenGL's current colour: 2-D drawing after a batch uses the window's again.
void Restore_window_color() {
  if (const backend_window* window = current_window_ptr) glColor3f(window->red, window->green, window->blue);
}

bool Window_points_projected() { return current_window_ptr && current_window_ptr->projection.projected; }

// A projected point's depth, or an eye-space point's distance from the eye.
float Distance_from_eye(const z_vertex_type& v, bool projected) {
  if (projected) return v.position.z;
  return std::sqrt(v.position.x * v.position.x + v.position.y * v.position.y + v.position.z * v.position.z);
}

float Mean_distance(const z_vertex_type& a, const z_vertex_type& b, const z_vertex_type& c) {
  bool projected = Window_points_projected();
  return (Distance_from_eye(a, projected) + Distance_from_eye(b, projected) + Distance_from_eye(c, projected)) / 3;
}

bool Current_material_lit() {
  return current_window_ptr && current_window_ptr->material_set->current &&
         current_window_ptr->material_set->current->lit;
}

// The pending polygon's points are projected (h, v, depth), not in eye space: clipping projects through the
// pipeline's projector, else the points come at the positions of the surface's last projection pass.
bool Pending_points_projected() {
  if (z_clipping_enabled) return g_pipeline.project_point != Null_project_point_to_point;
  return Points_projected();
}

template <class F>
void For_each_vertex(z_vertex_list_type* chain, F f) {
  for (; chain; chain = chain->next)
    for (z_vertex_type* v = chain->first; v; v = v->next) f(v->position);
}

void To_image_plane(vector_type& p) {
  float depth = std::max(p.y, kMinDepth);
  p = {p.x / depth, p.z / depth, depth};
}

void From_image_plane(vector_type& p) { p = {p.x * p.z, p.z, p.y * p.z}; }

// Maps the vertices of the chain's triangles back from the image plane, each once.
void Triangles_from_image_plane(z_triangle_type* chain) {
  std::vector<z_vertex_type*> vertices;
  for (z_triangle_type* t = chain; t; t = t->next)
    if (t->in_use) vertices.insert(vertices.end(), {t->a, t->b, t->c});
  std::sort(vertices.begin(), vertices.end());
  vertices.erase(std::unique(vertices.begin(), vertices.end()), vertices.end());
  for (z_vertex_type* v : vertices) From_image_plane(v->position);
}

// Clipped points are projected by the pipeline's projector, the identity when OpenGL projects.
void Clip_pending_polygon() {
  Clip_and_project_z_polygon(z_polygon_list, current_viewport_ptr, current_projection_ptr);
  for (z_vertex_list_type* hole = z_hole_list; hole; hole = hole->next)
    Clip_and_project_z_polygon(hole, current_viewport_ptr, current_projection_ptr);
}

void Copy_color(z_vertex_type* v, const color_type& color) { v->color = color; }

void Batch(z_vertex_type* a, z_vertex_type* b, z_vertex_type* c, OVMaterial* material, OVVertexBuffer* buffer) {
  BatchTriangle(a, b, c, material, buffer);
}

// Hole removal and triangulation of the pending polygon; each triangle batched. Both work on x and y, where
// eye-space points lie in the plane of the picture only after projection: they go to (x / y, z / y, y) for
// them and back afterwards.
void Batch_triangulated(OVMaterial* material, OVVertexBuffer* buffer, bool unprojected) {
  if (unprojected) {
    For_each_vertex(z_polygon_list, To_image_plane);
    For_each_vertex(z_hole_list, To_image_plane);
  }
  Remove_z_holes(z_polygon_list, &z_hole_list);
  Triangulate_z_polygons(z_polygon_list, &s_triangles);
  if (unprojected) Triangles_from_image_plane(&s_triangles);
  for (z_triangle_type* t = &s_triangles; t; t = t->next) {
    if (!t->in_use) continue;
    if (t->kind != gouraud_z_list) {
      Copy_color(t->a, *t->color);
      Copy_color(t->b, *t->color);
      Copy_color(t->c, *t->color);
    }
    Batch(t->a, t->b, t->c, material, buffer);
  }
  Recycle_z_triangles(&s_triangles);
}

// Whether a quad, in the plane of the picture, turns opposite ways at its second and fourth corners and alike
// at its first and third: concave at the second or fourth, so the diagonal from its first corner runs outside.
bool Concave_at_second_or_fourth(const z_vertex_list_type* list, bool projected) {
  vector_type p[4];
  const z_vertex_type* v = list->first;
  for (vector_type& q : p) {
    q = v->position;
    if (!projected) To_image_plane(q);
    v = v->next;
  }
  auto turn = [&p](int i) {
    const vector_type &a = p[(i + 3) % 4], &b = p[i], &c = p[(i + 1) % 4];
    return (double(b.x) - a.x) * (double(c.y) - a.y) - (double(b.y) - a.y) * (double(c.x) - a.x);
  };
  return turn(1) * turn(3) < 0.0 && turn(0) * turn(2) > 0.0;
}

void Batch_pending(OVMaterial* material, OVVertexBuffer* buffer, bool projected) {
  z_vertex_list_type* list = z_polygon_list;
  if (list->vertex_number < 3) return;
  if (z_hole_list || list->vertex_number > 4 ||
      (list->vertex_number == 4 && Concave_at_second_or_fourth(list, projected))) {
    Batch_triangulated(material, buffer, !projected);
    return;
  }
  if (list->kind != gouraud_z_list)
    for (z_vertex_type* v = list->first; v; v = v->next) Copy_color(v, list->color);
  z_vertex_type* first = list->first;
  z_vertex_type* second = first->next;
  if (list->vertex_number == 3) {
    Batch(first, second, list->last, material, buffer);
    return;
  }
  z_vertex_type* third = second->next;
  Batch(first, second, third, material, buffer);
  Batch(third, list->last, first, material, buffer);
}

}  // namespace

void OGLVertexBuffer::Add(const z_vertex_type& v) {
  std::copy_n(&v.position.x, 3, positions_[count_]);
  textures_[count_][0] = v.texture.x;
  textures_[count_][1] = v.texture.y;
  if (Current_material_lit())
    std::copy_n(&v.normal.x, 3, normals_[count_]);
  else
    std::copy_n(&v.color.red, 3, colors_[count_]);
  count_++;
}

void OGLVertexBuffer::CheckFull(OVMaterialSet* set) {
  if (count_ >= kCapacity || !current_window_ptr || !current_window_ptr->double_buffer) Flush(set);
}

void OGLVertexBuffer::Draw_indices(const OVMaterial& material) const {
  glBegin(GL_TRIANGLES);
  for (uint16_t i : material.indices) {
    if (material.lit)
      glNormal3fv(normals_[i]);
    else
      glColor3fv(colors_[i]);
    glTexCoord2fv(textures_[i]);
    glVertex3fv(positions_[i]);
  }
  glEnd();
}

void OGLVertexBuffer::Flush(OVMaterialSet* set) {
  OGL3D(false);
  Load_ogl_3d_matrices();
  for (OVMaterial* material : set->materials) {
    if (material->indices.empty()) continue;
    material->Activate();
    Draw_indices(*material);
    material->indices.clear();
    material->DeActivate();
  }
  count_ = 0;
  Restore_window_color();
}

void OVAlphaVertexBuffer::Add(const z_vertex_type& a, const z_vertex_type& b, const z_vertex_type& c,
                              OVMaterial* material) {
  faces_.push_back({{a, b, c}, material, Mean_distance(a, b, c)});
}

void OVAlphaVertexBuffer::Flush() {
  if (faces_.empty()) return;
  std::stable_sort(faces_.begin(), faces_.end(),
                   [](const face_type& p, const face_type& q) { return p.distance > q.distance; });
  Init();
  Begin();
  OVMaterial* active = nullptr;
  for (const face_type& face : faces_) {
    if (!face.material->IsActivated()) {
      End();
      if (active) active->DeActivate();
      face.material->Activate();
      active = face.material;
      Begin();
    }
    for (const z_vertex_type& v : face.vertices) Vertex(&v);
  }
  End();
  if (active) active->DeActivate();
  faces_.clear();
}

void OGLAlphaVertexBuffer::Init() {
  OGL3D(false);
  Load_ogl_3d_matrices();
}
void OGLAlphaVertexBuffer::Begin() { glBegin(GL_TRIANGLES); }
void OGLAlphaVertexBuffer::End() {
  glEnd();
  Restore_window_color();
}

void OGLAlphaVertexBuffer::Vertex(const z_vertex_type* v) {
  glColor3f(v->color.red, v->color.green, v->color.blue);
  glTexCoord2f(v->texture.x, v->texture.y);
  glVertex3f(v->position.x, v->position.y, v->position.z);
}

void BatchTriangle(const z_vertex_type* a, const z_vertex_type* b, const z_vertex_type* c, OVMaterial* material,
                   OVVertexBuffer* buffer) {
  if (material->IsTransparent()) {
    current_window_ptr->alpha_buffer->Add(*a, *b, *c, material);
    return;
  }
  auto first = uint16_t(buffer->GetSize());
  buffer->Add(*a);
  buffer->Add(*b);
  buffer->Add(*c);
  material->AddIndex(first);
  material->AddIndex(uint16_t(first + 1));
  material->AddIndex(uint16_t(first + 2));
  buffer->CheckFull(current_window_ptr->material_set);
}

void Process_3d_polygon(OVMaterial* material, OVVertexBuffer* buffer) {
  if (!z_polygon_list) {
    if (z_hole_list) Free_z_vertex_lists(&z_hole_list);
    return;
  }
  bool projected = Pending_points_projected();
  if (z_clipping_enabled) Clip_pending_polygon();
  Set_ogl_point_space(projected);
  Batch_pending(material, buffer, projected);
  if (z_hole_list) Free_z_vertex_lists(&z_hole_list);
  Free_z_vertex_lists(&z_polygon_list);
}

void Flush_ogl_batches() {
  backend_window* window = current_window_ptr;
  if (!window || !window->vertex_buffer) return;
  window->vertex_buffer->Flush(window->material_set);
  window->alpha_buffer->Flush();
}

void Free_ogl_triangles() {
  Free_z_triangles(s_triangles.next);
  s_triangles = {};
}
