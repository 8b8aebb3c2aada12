// Depth-tested points and lines of surfaces.
#include "render/z_surface_lines.h"

#include "render/backend.h"
#include "render/current_window.h"
#include "foundation/errors.h"
#include "modeller/b_rep.h"
#include "modeller/geometry.h"
#include "modeller/topology.h"
#include "render/display_windows.h"
#include "render/edge_selection.h"
#include "render/graphics_pipeline.h"
#include "render/render_state.h"
#include "render/render_traversal.h"
#include "render/shader_steps.h"
#include "render/shading_coords.h"
#include "render/surface_data.h"
#include "render/surface_steps.h"
#include "render/z_buffers.h"
#include "render/z_lines.h"
#include "render/z_phong.h"

namespace {

// Width of a thin line.
constexpr float kThin = -1.0f;

// The outline colours; kept while an edge shader colours the lines.
color_type s_weak_edge_color{};
color_type s_bold_edge_color{};

using point_test = bool (*)(const surface_type*, const point_type*);

// The selection for point plots and wireframes, which place the whole surface; outlines and
// silhouettes pass a narrower test.
bool Every_point(const surface_type*, const point_type*) { return true; }

void Add_end(const vertex_type* vertex, bool clip) { Add_z_vertex(Fed_position(vertex, clip)); }

// The shading values are set first and Add_z_vertex comes last, so that the vertex is added with
// its own texture, normal, tangents and shading point. The shading point is the point's
// transformed position, whatever position Fed_position picks for drawing.
void Add_phong_end(vertex_type* vertex, bool clip) {
  point_data_type* point = Point_data_of(vertex);
  vertex_data_type* data = Vertex_data_of(vertex);
  Set_z_texture(&vertex->vertex_geometry->texture);
  Set_z_normal(&data->normal);
  Set_z_vectors(&data->u_axis, &data->v_axis);
  Set_z_vertex(&point->position);
  Add_z_vertex(Fed_position(vertex, clip));
}

// Any negative width means a thin line, not just kThin; a width of 0 still goes to the thick line
// routine.
void Finish_line(float width) {
  if (width < 0.0f)
    Draw_z_line();
  else
    Draw_z_thick_line(width);
}

// Sets no colour itself: both ends take the z colour the caller set last.
void Plain_line(vertex_type* a, vertex_type* b, bool clip, float width) {
  Begin_z_line();
  Add_end(a, clip);
  Add_end(b, clip);
  Finish_line(width);
}

// A line of an object with an edge shader, coloured by its shading: the first point's edge colour, the
// vertices' first colours, or per pixel.
void Edge_shaded_line(vertex_type* a, vertex_type* b, bool clip, float width) {
  switch (attributes.shading) {
    case face_shading:
      // One colour, that of a's point, serves the whole line, so swapping a and b can change how
      // it looks.
      Set_z_color(&Point_data_of(a)->color);
      Plain_line(a, b, clip, width);
      return;
    case vertex_shading:
      Begin_z_line();
      // The colour is set again before each end is added, so that the two ends can differ and the
      // line can blend between them. For surfaces drawn here, Place_points has filled these
      // colours.
      Set_z_color(&Vertex_data_of(a)->color);
      Add_end(a, clip);
      Set_z_color(&Vertex_data_of(b)->color);
      Add_end(b, clip);
      Finish_line(width);
      return;
    case pixel_shading:
      Begin_z_line();
      // The list is marked as Phong before its ends are added, since they bring normals and
      // texture values along with their positions.
      Set_z_phong_list();
      Add_phong_end(a, clip);
      Add_phong_end(b, clip);
      if (width < 0.0f)
        Phong_z_line();
      else
        Phong_z_thick_line(width);
      Update_window();
      return;
  }
  // An unknown shading value draws nothing; it is only reported.
  OVError(kErrBadCase, attributes.shading, __FILE__, __LINE__, nullptr);
}

// In the current z colour (the edge colour of line pictures), or edge-shaded by the object's shading.
void Line(vertex_type* a, vertex_type* b, bool clip, float width) {
  if (!Has_edge_shader()) return Plain_line(a, b, clip, width);
  Edge_shaded_line(a, b, clip, width);
}

void Draw_edge(edge_type* edge, bool clip) { Line(edge->first_vertex, edge->second_vertex, clip, kThin); }

void Set_z_edge_color(color_type color) { Set_z_color(&color); }

// Dithering off; with an edge shader oriented lighting and the z mode, else the colour.
void Start_lines(color_type color, bool point_plot) {
  Set_video_dither(false);
  if (Has_edge_shader()) {
    Set_lighting_mode(oriented_lighting);
    // With an edge shader the colour argument goes unused. A plotted point has a single colour, so
    // flat is enough, while a vertex-shaded line may have a different colour at each end and needs
    // gouraud.
    Set_z_mode(point_plot ? flat_z_mode : gouraud_z_mode);
    return;
  }
  Set_z_color(&color);
}

void Bind_points(surface_type* surface, bool with_vertices) {
  geometry_type* geometry = surface->geometry;
  Set_geometry(geometry);
  Bind_point_geometry(surface, geometry);
  Init_point_data(surface);
  // Vertex data holds the normals, tangents and first colours that edge shading reads; without an
  // edge shader the callers here skip it.
  if (!with_vertices) return;
  Bind_vertex_geometry(surface, geometry);
  Init_vertex_data(surface);
}

// Positions are overwritten in place, so successive calls compose: Place_points uses this to go
// from object to world and then on to eye space. Calling it twice with the same transform would
// apply it twice.
void Transform_needed(surface_type* surface, const trans_type* t, point_test needed) {
  for (point_type* point = surface->topology->first_point; point; point = point->next)
    if (needed(surface, point)) Transform_point(&Get_point_data(point->id)->position, t);
}

// Reads the position and writes the separate projected field, so the points must already be in eye
// space. Points that fail the test keep whatever projection they had, and must not be drawn
// unclipped.
void Project_needed(surface_type* surface, point_test needed) {
  for (point_type* point = surface->topology->first_point; point; point = point->next) {
    point_data_type* data = Get_point_data(point->id);
    if (needed(surface, point)) data->projected = g_pipeline.project_point(&data->position);
  }
}

// Uses only the three axes and adds no offset, as suits a direction: with x_axis = (0, 1, 0), v =
// (2, 0, 0) gives (0, 2, 0). Scaled axes change the length, so the caller normalizes the result.
vector_type Rotate(vector_type v, const trans_type& t) { return t.x_axis * v.x + t.y_axis * v.y + t.z_axis * v.z; }

// With an edge shader the needed points go through world space, where the vertices that use them are
// shaded: each vertex's edge colour becomes its first colour too, for vertex-shaded lines.
void Place_points(surface_type* surface, trans_stack_type* stack, point_test needed, bool whole_geometry) {
  if (!Has_edge_shader()) return Transform_needed(surface, &Stack_top(stack), needed);
  trans_type T = Object_to_world(stack);
  Transform_needed(surface, &T, needed);
  // Normals are transformed either all together here or one by one in the loop below, never both
  // ways, as a second pass would turn them twice.
  bool all_vertices = whole_geometry || surface->topology->every_vertex_on_edge;
  if (all_vertices) Transform_vertex_geometry(&T);
  for (vertex_type* vertex = surface->topology->first_vertex; vertex; vertex = vertex->next) {
    if (!needed(surface, vertex->point)) continue;
    vertex_data_type* data = Vertex_data_of(vertex);
    if (!all_vertices) data->normal = Normalize(Rotate(data->normal, T));
    // Shading has to happen between the two point transforms, while the positions are in world
    // space.
    Shade_b_rep_vertex(vertex);
    // Copied right after shading, because vertices that share a point also share its data and the
    // next one may replace the colour.
    data->color = Point_data_of(vertex)->color;
  }
  // The same test as in the first pass, so that no point is left in world space or moved by
  // world_to_eye alone.
  Transform_needed(surface, &world_to_eye, needed);
}

// A surface without edges: its points, each in its edge colour when edge_shaded.
void Draw_surface_points(surface_type* surface, bool clip, bool edge_shaded) {
  Begin_z_points();
  for (point_type* point = surface->topology->first_point; point; point = point->next) {
    point_data_type* data = Get_point_data(point->id);
    // Without edge shading the points take the z colour already in force, so the caller must have
    // set it.
    if (edge_shaded) Set_z_color(&data->color);
    // Unclipped points are read from the projected field, which must have been filled by then;
    // clipped ones are given in eye space.
    Add_z_vertex(clip ? &data->position : &data->projected);
  }
  Draw_z_points();
}

vector_type Collected_position(const vertex_type* vertex, bool clip) { return *Fed_position(vertex, clip); }

// The hard edges between faces turned away are collected too for the edges of a line picture's object seen
// from both sides, whose every face the hiders draw with its edges.
void Collect_segments(surface_type* surface, bool clip) {
  EdgeArray& array = surface->edge_arrays;
  bool line_picture = attributes.render_mode == hidden_line || attributes.render_mode == shaded_line;
  bool back_edges = line_picture && Seen_from_both_sides(surface);
  for (edge_type* edge = surface->topology->first_edge; edge; edge = edge->next) {
    if (edge->kind == duplicate_edge) continue;
    int32_t state = Get_edge_data(edge->id)->silhouette;
    vector_type a = Collected_position(edge->first_vertex, clip);
    vector_type b = Collected_position(edge->second_vertex, clip);
    // A silhouette edge is collected whatever its kind. Off the silhouette only hard edges count:
    // the undecided ones, and the rest too when back_edges is set.
    if (state == on_silhouette)
      array.AddSil(a, b);
    else if (edge->kind == hard_edge && (state == undecided_silhouette || back_edges))
      array.AddEdge(a, b);
  }
}

void Draw_segments(const float* values, int32_t count, color_type color, float width) {
  Set_z_color(&color);
  // The count is in floats, six to a segment, and an incomplete tail is ignored: a count of 14
  // draws the segments at 0 and 6 and stops at 12.
  for (int32_t i = 0; i + 6 <= count; i += 6) {
    vector_type a{values[i], values[i + 1], values[i + 2]};
    vector_type b{values[i + 3], values[i + 4], values[i + 5]};
    Begin_z_line();
    Add_z_vertex(&a);
    Add_z_vertex(&b);
    Finish_line(width);
  }
}

// The software path draws the collected segments at once, in the object's colour, and empties the array.
void Draw_collected(EdgeArray& array) {
  *array.edge_color = *array.sil_color = attributes.color;
  // Silhouettes are drawn first, at half of silWidth, then the remaining hard edges as thin lines.
  Draw_segments(array.sils, array.sil_count, *array.sil_color, silWidth / 2.0f);
  Draw_segments(array.edges, array.edge_count, *array.edge_color, kThin);
  array.Reset();
}

// A backend whose vertex array entry is the no-op cannot take the collected arrays, so their
// segments have to be drawn here.
bool Software_backend() { return backend.SetVertexArray == NoopPtrF; }

}  // namespace

void Render_line(vertex_type* a, vertex_type* b) { Line(a, b, true, kThin); }
// The visible variants pass clip as false, so the ends' points must already be projected; the
// other two start from unprojected positions.
void Render_visible_line(vertex_type* a, vertex_type* b) { Line(a, b, false, kThin); }
void Render_thick_line(vertex_type* a, vertex_type* b, float width) { Line(a, b, true, width); }
void Render_visible_thick_line(vertex_type* a, vertex_type* b, float width) { Line(a, b, false, width); }

void Pointplot_z_surface(surface_type* surface, trans_stack_type* stack, bool clip) {
  bool edge_shaded = Has_edge_shader();
  Start_lines(attributes.color, true);
  Bind_points(surface, edge_shaded);
  Place_points(surface, stack, Every_point, true);
  Set_z_clipping(clip, Project_points_to_points);
  Draw_surface_points(surface, clip, edge_shaded);
}

void Wireframe_z_surface(surface_type* surface, edge_orientation_type orientation, trans_stack_type* stack,
                         bool clip) {
  bool edge_shaded = Has_edge_shader();
  Start_lines(attributes.color, false);
  // An unknown orientation ends the call before any geometry is bound or moved, though the dither
  // and colour state has already changed.
  if (!Known_orientation(orientation)) return;
  bool front = orientation == front_edges;
  if (front)
    Prepare_silhouette_data(surface, &Stack_top(stack), edge_shaded);
  else
    Bind_points(surface, edge_shaded);
  Place_points(surface, stack, Every_point, true);
  Set_z_clipping(clip, front ? g_pipeline.project_points : Project_points_to_points);
  if (!surface->topology->first_edge) return Draw_surface_points(surface, clip, false);
  for (edge_type* edge = surface->topology->first_edge; edge; edge = edge->next)
    if (Wireframe_edge(edge, orientation)) Draw_edge(edge, clip);
}

void Outline_z_surface(surface_type* surface, object_attributes_type object, edge_orientation_type orientation,
                       outline_kind_type outline, trans_stack_type* stack, bool clip) {
  bool edge_shaded = Has_edge_shader();
  if (!edge_shaded) {
    // Both colours stay in file-level variables, and the weak one is derived from the bold, so
    // they are updated together.
    s_bold_edge_color = object.color;
    s_weak_edge_color = Weak_edge_color(s_bold_edge_color);
  }
  Start_lines(s_bold_edge_color, false);
  Prepare_silhouette_data(surface, &Stack_top(stack), edge_shaded);
  Place_points(surface, stack, Outline_point_needed, false);
  // Projects by the same test that Place_points was given, so each point projected has been
  // brought to eye space first.
  Set_z_clipping(clip, [surface] { Project_outline_points(surface); });
  if (!surface->topology->first_edge) {
    Set_z_color(&s_bold_edge_color);
    return Draw_surface_points(surface, clip, false);
  }
  // Outline_passes chooses the edges and their order and calls back for colour and drawing. With
  // an edge shader, face and vertex shading set their own colour for each line, overriding the
  // pass colour.
  Outline_passes(surface, orientation, outline, s_weak_edge_color, s_bold_edge_color, Set_z_edge_color,
                 [clip](edge_type* e) { Draw_edge(e, clip); });
}

void Silhouette_z_surface(surface_type* surface, edge_orientation_type orientation, trans_stack_type* stack,
                          bool clip) {
  bool edge_shaded = Has_edge_shader();
  Start_lines(attributes.color, false);
  Prepare_silhouette_data(surface, &Stack_top(stack), edge_shaded);
  Place_points(surface, stack, Silhouette_point_needed, false);
  Set_z_clipping(clip, [surface] { Project_silhouette_points(surface); });
  // Tested before the orientation, so a surface without edges shows its points even when the
  // orientation is unknown.
  if (!surface->topology->first_edge) return Draw_surface_points(surface, clip, false);
  if (!Known_orientation(orientation)) return;
  Collect_segments(surface, clip);
  // With any other backend the segments stay in the surface's edge arrays after this call.
  if (Software_backend()) Draw_collected(surface->edge_arrays);
}

// Works in place on the points that Project_outline_points later reads, so t has to bring them to
// eye space, or a further transform must follow before projection.
void Transform_outline_points(surface_type* surface, trans_type t) {
  Transform_needed(surface, &t, Outline_point_needed);
}

void Project_outline_points(surface_type* surface) { Project_needed(surface, Outline_point_needed); }

void Transform_silhouette_points(surface_type* surface, trans_type t) {
  Transform_needed(surface, &t, Silhouette_point_needed);
}

void Project_silhouette_points(surface_type* surface) { Project_needed(surface, Silhouette_point_needed); }
