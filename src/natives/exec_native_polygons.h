// The polygon, point and line natives. One vertex array holds a polygon's outline and then its holes, each
// loop closed by repeating its first vertex; the outline record chains the hole records after it.
#pragma once

// "polygon": vertices, texture points (none, or one per vertex).
void Exec_polygon();

// "shaded_polygon": vertices, normals (one per vertex), texture points (none, or one per vertex).
void Exec_shaded_polygon();

// "points", "line": the vectors in order; no vectors make no shape.
void Exec_points();
void Exec_line();
