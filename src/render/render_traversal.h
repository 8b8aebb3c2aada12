// The render traversal: draws one hidden-line, shaded or shaded-line picture by walking the view tree,
// culling each instance once, pushing its transformation, attributes and shading frames, and sending each
// surface to the vertex-array renderer or, on a backend without vertex arrays, to the software shaders,
// hiders and line drawers.
//
// The traversal state exists only during Render_scene; the nearest-first depth range and the backend
// projection are set before the walks. Engine thread only.
#pragma once

#include <cstdint>

#include "foundation/coord_axes.h"
#include "foundation/transform.h"
#include "foundation/transform_stack.h"
#include "modeller/bounds.h"
#include "render/attributes.h"
#include "render/object_paths.h"
#include "render/queued_surfaces.h"
#include "render/visibility.h"

struct surface_type;
struct material_type;
struct view_object_inst_type;

// The traversal's stacks: object-to-eye transformations (base world_to_eye), shader transformations, the
// frames and normal frames of the nesting levels, and the attributes.
extern trans_stack_type* trans_stack_ptr;
extern trans_stack_type* shader_stack_ptr;
extern coord_stack_type* coord_stack_ptr;
extern coord_stack_type* normal_stack_ptr;
extern attributes_stack_type* attributes_stack_ptr;

// The most instances a picture nests, from the scene's down to a primitive: the walk's transformation stack
// holds world_to_eye and then a level for each (as does the point-plot and wireframe walk's); one more stops the
// picture with "transformation stack overflow". The ray tracer takes the same limit.
constexpr int32_t kMaxPictureLevels = kMaxStackHeight - 1;

// The coordinate-stack height at which the innermost shader transformation applies, and its axes.
extern int32_t shader_stack_height;
extern coord_axes_type shader_axes;
extern coord_axes_type normal_shader_axes;

// The ray objects of the surface being drawn and of its enclosing complex objects (32 recorded at most).
extern hierarchical_object_type hierarchical_obj;

// The frame's world-to-eye transformation and its inverse.
extern trans_type world_to_eye;
extern trans_type eye_to_world;

// Set during the walk that collects layered surfaces.
extern uint8_t grabLayeredObjects;

// The heads and tails of the translucent, toolbar, overlay and underlay queues; each pair starts at an
// empty record of its own.
extern alphaSurfaces* firstSurface;
extern alphaSurfaces* currentSurface;
extern alphaSurfaces* firstToolbar;
extern alphaSurfaces* currentToolbar;
extern LayeredObject* firstOverlayObject;
extern LayeredObject* currentOverlayObject;
extern LayeredObject* firstUnderlayObject;
extern LayeredObject* currentUnderlayObject;

// Puts the translucent queue's head and tail back at their empty record.
void Reset_alpha_surfaces();
// Put the overlay's and the underlay's head and tail back at their empty records.
void Reset_overlay_heads();
void Reset_underlay_heads();

// Manual near and far planes, set by the render natives; frames use them only while on and 0 < near < far,
// both finite, else the range derived from the scene.
extern uint8_t g_manualNearFar;
extern float g_z_near;
extern float g_z_far;

// Puts the traversal's manual planes back to their start values (off, 0.01, 1000), the four queue heads
// at their empty records, and frees the layered objects still queued, the stacks of a frame that never
// ended, and the references of the drawing attributes.
void Init_render_traversal();

// The transformation over which an instance's bounds are made: M, after the unit box's map onto a complex
// instance's extent box.
trans_type Bounds_trans(const view_object_inst_type* inst, const trans_type& M);

// An instance's visibility under T, knowing the caller's; unbounded kinds are partially visible.
visibility_type Instance_visibility(const view_object_inst_type* inst, visibility_type visibility,
                                    const trans_type& T);

// Pushes the user clipping plane of a clipping-plane instance: through M's origin, its normal M.x × M.y
// turned by the sign of M's determinant so that a mirrored frame cuts the same side.
void Push_user_clipping_plane(const trans_type& M);

// Draws the picture of the view tree under root as seen through W.
void Render_scene(view_object_inst_type* root, trans_type W);

// Draws an instance and its members; visibility is what the caller knows of its bounds.
void Render_sub_objects(view_object_inst_type* inst, visibility_type visibility, const trans_type* trans);

// Sets material m on the backend when the attributes mark it set.
void Set_marked_material(const object_attributes_type& a, attribute_kind_type kind, material_type* m, bool lit);

// Fills the surface's vertex and index arrays, placed by object_trans, unless they are filled.
void Ensure_arrays(surface_type* surface, const trans_type& object_trans);

// Draws one surface of a surface instance; clip: it may cross the view volume or a clipping plane.
void Draw_surface(surface_type* surface, trans_type object_trans, bool clip);

// The software choices: for a surface of the scene, and for a unit surface that stands for bounds.
void Render_surface2(surface_type* surface, trans_type object_trans, bool clip);
void Render_surface(surface_type* surface, bool clip);

// Draws the unit surface of a bounds kind, placed by the transformation stack's top.
void Render_surface_bounds(bounding_kind_type kind, bool clip);

// The nearest and farthest depth of an instance's bounds seen through W; in perspective the nearest is that
// of the bounds' part inside the current viewport's pyramid, which the software path draws however near.
void Get_object_z_range(float* near, float* far, view_object_inst_type* inst, const trans_type* W);

// The near and far planes rounded outwards to powers of two; a near of 0 or not finite is far / 100.
void Round_z_range(float* near, float* far);

// Push the instance's frame and normal frame (out: its own transformation); push its shader frame.
void Push_shading_trans(view_object_inst_type* inst, const trans_type* trans, trans_type* out);
void Push_shader_trans(view_object_inst_type* inst, const trans_type* shading_trans);

// An instance that may be drawn as its bounds when small.
bool Simplifyable_object(view_object_inst_type* inst);

// Drawn as its bounds: smaller than min_feature_size seen through T, simplifyable, and with bounds to draw.
bool Simplified(view_object_inst_type* inst, const trans_type& T);

// Replaces the corners of square or box bounds by their projections.
void Project_bounds(bounding_type* bounds);

// Draws the underlay list without shadows; the shader variant does nothing.
void Render_NonShader_Shadows(view_object_inst_type* inst, visibility_type visibility, const trans_type* trans);
void Render_Shader_Shadows(view_object_inst_type* inst, visibility_type visibility, const trans_type* trans);
