// Backend slots 35 to 40 of a window that OpenGL draws: the vertex, normal and texture-coordinate client
// arrays and indexed draws of triangles, quads and lines.
#pragma once

// Installs the six slots on the backend table.
void Install_ogl_arrays();

void Set_ogl_vertex_array(float* vertices);
void Set_ogl_normal_array(float* normals);
void Set_ogl_texture_array(float* coordinates);
// count indices (a multiple of 3, 4 or 2); a count of 0 draws nothing.
void Draw_ogl_triangle_array(int count, const unsigned* indices);
void Draw_ogl_quad_array(int count, const unsigned* indices);
void Draw_ogl_line_array(int count, const unsigned* indices);
