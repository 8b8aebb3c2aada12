// Lights and materials of the vertex-array renderer: the scene's light list in OpenGL lights 0 to 7 and the
// OpenGL material of a surface from its attributes, with a separate back material where the attributes carry
// one. Engine thread only; a GL context must be current.
#pragma once

#include "render/attributes.h"
#include "render/lights.h"

// Loads the light list (in world coordinates, under world_to_eye) into lights 0 to 7, a ninth or later light
// overwriting light 7, and disables the lights the list leaves unused. No lights: light 0 black.
void setLights();

// The material of a surface's front (back false) or back side, by the shadow switch.
void applyMaterial(const object_attributes_type* attributes, bool back);
void applyMaterial_NoShadow(const object_attributes_type* attributes, bool back);
void applyMaterial_NonShaderShadow(const object_attributes_type* attributes, bool back);

// Texture and material for one face selector (GL_FRONT, GL_BACK or GL_FRONT_AND_BACK).
void applyMaterial_NoShadow_Normal(const object_attributes_type* attributes, unsigned long face);
void applyMaterial_NonShaderShadow_Normal(const object_attributes_type* attributes, unsigned long face);

// The material of translucent surfaces: always the front material on both faces, textured whatever
// enable_textures says.
void applyMaterial_Toolbar(const object_attributes_type* attributes);
