// User clipping planes on the OpenGL path: the planes of a list as OpenGL clip planes 0 to 5. Least
// version: no cap is drawn for a cut solid.
#pragma once

struct clipping_plane_type;

// Enables one OpenGL clip plane per plane of the list (eye space; the camera's model-view matrix current);
// a seventh or later plane replaces the equation of plane 5. A null list does nothing.
void addClipPlane(const clipping_plane_type* list);

// Disables OpenGL clip planes 0 to 5.
void disableClipPlanes();

// The cap of the list's first plane: not drawn yet.
void DrawClipPlane(const clipping_plane_type* list);
