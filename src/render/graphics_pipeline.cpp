// The graphics pipeline's set-up and the shading of the current surface's faces, vertices and edge points.
#include "render/graphics_pipeline.h"

#include "render/backend.h"
#include "render/video_settings.h"
#include "modeller/b_rep.h"
#include "render/camera.h"
#include "render/kind_colors.h"
#include "render/lights.h"
#include "render/projections.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"

// Chooses how the current object is coloured and projected, then shades its faces, vertices and
// edge points through that choice. SetupPipeline fills g_pipeline from the attributes, the
// backend's abilities and the render state; it has to run before Shade_b_rep_faces, which calls
// shade_face unchecked while the constructor leaves it null. The full routines describe coordinate
// frames and sample values before asking for a colour, the fast ones pass little more than
// location, normal and direction. Colours land in the face, vertex and point data, where positions
// and normals must already be present.
GraphicsPipeline g_pipeline;
object_attributes_type attributes;

namespace {

bool Is_black(const color_type& c) { return c == black_color; }

// The view ray from the eye to p: its unit direction and length (a zero direction at the eye).
vector_type View_direction(vector_type p, float* distance) {
  vector_type d = p - eye_point;
  *distance = Vector_length(d);
  // Without the test a point at the eye would divide by zero. An offset of (0, 3, 4) has length 5
  // and gives (0, 0.6, 0.8).
  return *distance > 0.0f ? d * (1.0f / *distance) : zero_vector;
}

// The frames of a full sample; the surface axes go to the shader or the primitive frame.
void Describe_frames() {
  Inval_coords();
  Set_coord_stack_data(coord_stack_ptr, normal_stack_ptr, shader_stack_height);
  Set_shader_to_object(&shader_axes, &normal_shader_axes);
  Set_ray_object(hierarchical_obj.primitive);
}

void Describe_values(vector_type location, vector_type normal, vector_type direction, vector_type uv,
                     float distance) {
  Set_location(&location, world_coords);
  Set_normal(&normal, world_coords);
  Set_direction(&direction, world_coords);
  Set_location(&uv, uv_coords);
  Set_distance(distance);
  shading_calls.set_lighting_point(&location);
}

// A full sample at a vertex of a face, with the vertex's primitive axes and texture coordinate.
color_type Shade_vertex_sample(vector_type location, vector_type normal, vector_type direction, float distance,
                               const vertex_geometry_type* g) {
  Describe_frames();
  Set_surface_to_prim(&g->u_tangent, &g->v_tangent);
  Describe_values(location, normal, direction, g->texture, distance);
  return g_pipeline.color(&location, &normal, &direction, &attributes, &hierarchical_obj);
}

// The vertex at which a face's first cycle starts.
vertex_type* First_face_vertex(const face_type* face) {
  // The face needs a first cycle with at least one directed edge, as neither pointer is tested. A
  // false orientation means the edge is walked from its second vertex.
  const directed_edge_type* directed = face->first_cycle->first_directed_edge;
  return directed->orientation ? directed->edge->first_vertex : directed->edge->second_vertex;
}

// A vertex that passes gets both color and back_color; for the others the vertex routines leave
// back_color untouched.
bool Two_sided(const point_data_type* point, const vertex_type* vertex) {
  return point->silhouette == on_silhouette && vertex->vertex_geometry->normal_agreement == 1;
}

// The vertex normal turned to the side of the eye-facing face normal.
vector_type Face_side_normal(vector_type normal, const face_data_type* face, vector_type direction) {
  // The direction runs away from the eye, so a positive product means the face normal does too and
  // is negated: direction (0, 0, -1) with normal (0, 0, -1) gives 1, hence m is (0, 0, 1). A
  // product of 0 keeps the normal.
  vector_type m = Dot_product(direction, face->normal) >= 1e-6f ? -face->normal : face->normal;
  return Vector_towards(normal, m);
}

// The colour model, as the ray tracer installed it, and its face operations.
struct color_choice_type {
  // A member pointer rather than a function, so that the constants below can exist before
  // shading_calls is filled; SetupPipeline looks the function up.
  pipeline_color_function shading_calls_type::*color;
  void (*shade_face_vertex)(vertex_type*, point_data_type*, face_data_type*);
  void (*shade_face)(face_type*, face_data_type*);
};

constexpr color_choice_type kShaderChoice{&shading_calls_type::shader_color, Shade_b_rep_face_vertex,
                                          Shade_b_rep_face};
// The fast colour functions are paired with the fast shading routines, which describe no frames
// and pass a null path; a colour function that needs either must not be paired with them.
constexpr color_choice_type kFastMaterialChoice{&shading_calls_type::fast_material_color,
                                                Fast_shade_b_rep_face_vertex, Fast_shade_b_rep_face};
constexpr color_choice_type kMaterialChoice{&shading_calls_type::material_color, Shade_b_rep_face_vertex,
                                            Shade_b_rep_face};
constexpr color_choice_type kFastLambertianChoice{&shading_calls_type::fast_lambertian_color,
                                                  Fast_shade_b_rep_face_vertex, Fast_shade_b_rep_face};
constexpr color_choice_type kLambertianChoice{&shading_calls_type::lambertian_color, Shade_b_rep_face_vertex,
                                              Shade_b_rep_face};

// The surface colour installed when the sample is coloured.
color_type Surface_color(const vector_type* location, const vector_type* normal, const vector_type* direction,
                         const object_attributes_type* attributes, const hierarchical_object_type* path) {
  // Looked up at each call, because g_pipeline is constructed during static initialisation, when
  // the function may not be installed yet.
  return shading_calls.surface_color(location, normal, direction, attributes, path);
}

// An effect of the frame, narrowed by the attributes when they set it.
bool Effective(bool global, bool is_set, bool own) { return is_set ? global && own : global; }

}  // namespace

GraphicsPipeline::GraphicsPipeline()
    : color(Surface_color),
      project_points(Project_points_to_points),
      project_point(Project_point_to_point),
      shade_face_vertex(Shade_b_rep_face_vertex),
      shade_face(nullptr),
      backend_lighting(0) {}

void GraphicsPipeline::SetupPipeline(const object_attributes_type* a) {
  backend_caps caps{};
  backend.Get_caps(current_window_ptr, caps);
  // The attributes can only switch an effect off: global true with own false gives false, while
  // global false stays false whatever the object sets.
  bool s = Effective(shadows, a->is_set[shadows_attribute], a->shadows);
  bool r = Effective(reflections, a->is_set[reflections_attribute], a->reflections);
  bool fog_allowed = fog_factor == 0.0f || caps.hardware_fog;
  bool plain = !s && !r && ray_kind != shadow_ray;
  const material_type* material = a->is_set[material_attribute] ? a->material : nullptr;
  backend_lighting = 0;
  color_choice_type choice = kLambertianChoice;
  // The first match wins: a shader outranks a material, and a material gets the fast model only
  // when it neither emits nor refracts, the sample is plain, fog is no obstacle and facets is not
  // 0.
  if (a->is_set[shader_attribute]) {
    choice = kShaderChoice;
  } else if (material && fog_allowed && Is_black(material->emissive) && Is_black(material->refraction) && plain &&
             facets != 0) {
    choice = kFastMaterialChoice;
    // The limit has to exceed the number of lights: a limit of 8 allows 7 lights, not 8.
    backend_lighting = caps.light_limit > Get_num_lights();
  } else if (material) {
    choice = kMaterialChoice;
  } else if (plain && fog_allowed) {
    choice = kFastLambertianChoice;
  }
  // Copies the function as it stands now, so a later change in shading_calls reaches a chosen
  // model only at the next set-up.
  color = shading_calls.*choice.color;
  shade_face_vertex = choice.shade_face_vertex;
  shade_face = choice.shade_face;
  bool perspective_mapping = !current_projection_ptr || current_projection_ptr->kind == perspective;
  // With hardware projection the null functions replace the engine's own, and the early return
  // keeps backend_lighting. Otherwise Set_engine_projection clears it, so the backend lights only
  // what it also projects.
  if (perspective_mapping && caps.hardware_projection && facets != 0 && use_z_hardware) {
    project_points = Null_project_points_to_points;
    project_point = Null_project_point_to_point;
    return;
  }
  Set_engine_projection();
}

// Returns to the constructor's state, with shade_face null, so SetupPipeline has to follow before
// faces are shaded.
void Init_graphics_pipeline() { g_pipeline = GraphicsPipeline(); }

void Set_engine_projection() {
  bool perspective_mapping = !current_projection_ptr || current_projection_ptr->kind == perspective;
  g_pipeline.backend_lighting = 0;
  g_pipeline.project_points = Project_points_to_points;
  g_pipeline.project_point = perspective_mapping ? Perspective_point_to_point : Project_point_to_point;
}

void Shade_b_rep_faces(surface_type* surface) {
  for (face_type* face = surface->topology->first_face; face; face = face->next) {
    face_data_type* data = Get_face_data(face->id);
    if (data->front_facing) g_pipeline.shade_face(face, data);
  }
}

void Shade_b_rep_vertices(surface_type* surface) {
  bool closed = surface->closure == closed_surface;
  for (vertex_type* vertex = surface->topology->first_vertex; vertex; vertex = vertex->next) {
    if (!vertex->first_face_ref) continue;
    point_data_type* point = Get_point_data(vertex->point->id);
    face_data_type* face = Get_face_data(vertex->first_face_ref->face->id);
    // On a closed surface a vertex amid turned-away faces is hidden. Only the first face is
    // tested, so points on edges or the silhouette, which may also border a visible face, are
    // shaded regardless. An open surface can show its back, so nothing is skipped.
    if (closed && !vertex->point->on_edge && point->silhouette != on_silhouette && !face->front_facing) continue;
    g_pipeline.shade_face_vertex(vertex, point, face);
  }
}

void Shade_b_rep_edges(surface_type* surface) {
  if (!attributes.is_set[edge_shader_attribute]) return;
  for (vertex_type* vertex = surface->topology->first_vertex; vertex; vertex = vertex->next)
    Shade_b_rep_vertex(vertex);
}

// The colour goes to the point, not the vertex, so among vertices sharing a point the last one
// shaded decides it.
void Shade_b_rep_vertex(vertex_type* vertex) {
  point_data_type* point = Get_point_data(vertex->point->id);
  const vertex_geometry_type* g = vertex->vertex_geometry;
  float distance;
  vector_type direction = View_direction(point->position, &distance);
  point->color = Shade_edge_point(point->position, Get_vertex_data(vertex->id)->normal, direction, g->texture,
                                  g->u_tangent, g->v_tangent, distance);
}

// Unlike Shade_vertex_sample, this hands the axes to the shader frame instead of the primitive's.
// Frames, axes and values are all set before the colour call, which may read them.
color_type Shade_point(vector_type location, vector_type normal, vector_type direction, vector_type uv,
                       vector_type u_axis, vector_type v_axis, float distance) {
  Describe_frames();
  Set_surface_to_shader(&u_axis, &v_axis);
  Describe_values(location, normal, direction, uv, distance);
  return g_pipeline.color(&location, &normal, &direction, &attributes, &hierarchical_obj);
}

color_type Shade_edge_point(vector_type location, vector_type normal, vector_type direction, vector_type uv,
                            vector_type u_axis, vector_type v_axis, float distance) {
  return Shade_point(location, normal, direction, uv, u_axis, v_axis, distance);
}

// One sample, at the vertex where the first cycle starts, colours the whole face. The face and
// point are recorded in hierarchical_obj first, since that path is handed to the colour function.
void Shade_b_rep_face(face_type* face, face_data_type* data) {
  vertex_type* vertex = First_face_vertex(face);
  vector_type p = Get_point_data(vertex->point->id)->position;
  hierarchical_obj.face = face;
  hierarchical_obj.point = vertex->point;
  float distance;
  vector_type direction = View_direction(p, &distance);
  vector_type n = Dot_product(direction, data->normal) > 0.0f ? -data->normal : data->normal;
  data->color = Shade_vertex_sample(p, n, direction, distance, vertex->vertex_geometry);
}

// Samples the same vertex as Shade_b_rep_face but describes no frames, texture coordinate or
// distance, and the null path means the colour function must do without one.
void Fast_shade_b_rep_face(face_type* face, face_data_type* data) {
  vector_type p = Get_point_data(First_face_vertex(face)->point->id)->position;
  Inval_coords();
  vector_type direction = Normalize(p - eye_point);
  vector_type n = Dot_product(data->normal, direction) > 0.0f ? -data->normal : data->normal;
  shading_calls.set_lighting_point(&p);
  data->color = g_pipeline.color(&p, &n, &direction, &attributes, nullptr);
}

void Shade_b_rep_face_vertex(vertex_type* vertex, point_data_type* point, face_data_type* face) {
  vertex_data_type* data = Get_vertex_data(vertex->id);
  const vertex_geometry_type* g = vertex->vertex_geometry;
  // A vertex can belong to several faces, so no single face is recorded in the path.
  hierarchical_obj.face = nullptr;
  hierarchical_obj.point = vertex->point;
  float distance;
  vector_type direction = View_direction(point->position, &distance);
  Set_lighting_mode(unoriented_lighting);
  if (Two_sided(point, vertex)) {
    data->color = Shade_vertex_sample(point->position, data->normal, direction, distance, g);
    data->back_color = Shade_vertex_sample(point->position, -data->normal, direction, distance, g);
    return;
  }
  vector_type n = Face_side_normal(data->normal, face, direction);
  data->color = Shade_vertex_sample(point->position, n, direction, distance, g);
}

void Fast_shade_b_rep_face_vertex(vertex_type* vertex, point_data_type* point, face_data_type* face) {
  vertex_data_type* data = Get_vertex_data(vertex->id);
  vector_type p = point->position;
  vector_type direction = Normalize(p - eye_point);
  if (Two_sided(point, vertex)) {
    vector_type back = -data->normal;
    shading_calls.set_lighting_point(&p);
    data->color = g_pipeline.color(&p, &data->normal, &direction, &attributes, nullptr);
    // Each colour call is preceded by its own set_lighting_point, even though the position is
    // unchanged.
    shading_calls.set_lighting_point(&p);
    data->back_color = g_pipeline.color(&p, &back, &direction, &attributes, nullptr);
    return;
  }
  vector_type n = Face_side_normal(data->normal, face, direction);
  Set_lighting_mode(unoriented_lighting);
  shading_calls.set_lighting_point(&p);
  data->color = g_pipeline.color(&p, &n, &direction, &attributes, nullptr);
}
