// The graphics pipeline: per surface, how a shaded sample gets its colour (an applet shader, a material or
// Lambertian shading, each in a full or a fast form), how points are projected (by the engine or the
// backend) and whether the backend lights the surface; and the b-rep shading that colours the faces,
// vertices and edge points of the current surface's working records through it.
//
// The full forms describe each sample to the shading coordinates (frames, uv axes, ray object, values)
// before the colour call; the fast forms set only the lighting point. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/vector.h"
#include "render/attributes.h"
#include "render/shading_calls.h"

struct hierarchical_object_type;
struct surface_type;
struct vertex_type;
struct face_type;
struct point_data_type;
struct face_data_type;

// The pipeline's choices for the surface being drawn.
struct GraphicsPipeline {
  pipeline_color_function color;                                      // colours a sample
  void (*project_points)();                                           // projects the surface's points
  vector_type (*project_point)(const vector_type*);                   // eye space to (h, v, depth)
  void (*shade_face_vertex)(vertex_type*, point_data_type*, face_data_type*);  // colours a face's vertex
  void (*shade_face)(face_type*, face_data_type*);                    // colours a face
  uint8_t backend_lighting;                                           // the backend lights the surface

  // The installed surface colours, engine projection, full vertex shading, no face operation yet, no backend
  // lighting.
  GraphicsPipeline();

  // Sets every choice for a surface drawn with the attributes a.
  void SetupPipeline(const object_attributes_type* a);
};

// The one pipeline.
extern GraphicsPipeline g_pipeline;

// The attributes of the object being drawn, the attributes of every colour call.
extern object_attributes_type attributes;

// Puts the pipeline's starting choices back.
void Init_graphics_pipeline();

// The engine projects points (the current projection's mapping), whatever the last surface chose: a traced
// picture's screen cells and its shaders' screen coordinates are the engine's, also after a picture that the
// backend projected.
void Set_engine_projection();

// Colour every front-facing face; every vertex with a face (on a closed surface only those on an edge, on a
// silhouette or of a front face); every vertex's point for edges when the attributes have an edge shader.
void Shade_b_rep_faces(surface_type* surface);
void Shade_b_rep_vertices(surface_type* surface);
void Shade_b_rep_edges(surface_type* surface);

// Colours the point of a vertex for edge drawing.
void Shade_b_rep_vertex(vertex_type* vertex);

// The full sample at a world location with its normal, unit view direction, texture coordinate, texture
// axes and eye distance. Shade_edge_point does the same for a point of an edge.
color_type Shade_point(vector_type location, vector_type normal, vector_type direction, vector_type uv,
                       vector_type u_axis, vector_type v_axis, float distance);
color_type Shade_edge_point(vector_type location, vector_type normal, vector_type direction, vector_type uv,
                            vector_type u_axis, vector_type v_axis, float distance);

// The face and face-vertex operations: full, or fast without shading coordinates. Normals are turned to the
// eye; a vertex on a silhouette whose normal agrees with its faces gets a shade for each side.
void Shade_b_rep_face(face_type* face, face_data_type* data);
void Fast_shade_b_rep_face(face_type* face, face_data_type* data);
void Shade_b_rep_face_vertex(vertex_type* vertex, point_data_type* point, face_data_type* face);
void Fast_shade_b_rep_face_vertex(vertex_type* vertex, point_data_type* point, face_data_type* face);
