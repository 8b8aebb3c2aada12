// The camera: the applet's eye settings turned into the world-to-eye transformations of a picture.
//
// Eye space has x to the right, y forward along the view direction and z up. Set_eye runs once per frame
// after the camera values have been copied from the applet; the renderers draw with one of its results.
#pragma once

#include <cstdint>

#include "foundation/transform.h"
#include "render/stereo.h"

// How the applet's world coordinates are handed.
enum eye_coords_kind_type : int32_t {
  left_handed = 0,   // world x appears mirrored on the screen
  right_handed = 1,  // x right, y forward and z up map straight into eye space
};

// Which eye a transformation is made for.
enum eye_kind_type : int32_t {
  center_eye = 0,  // the camera itself
  left_eye = 1,    // turned by half the stereo separation about the look-at point, to the viewer's left
  right_eye = 2,   // turned as far to the viewer's right
};

// The camera position and the point it looks at, in world coordinates.
extern vector_type eye_point;
extern vector_type lookat_point;

// Extra turns in degrees: about the view direction, then the up axis, then the right axis.
extern float roll;
extern float delta_yaw;
extern float delta_pitch;

// The handedness of the world; starts left-handed.
extern eye_coords_kind_type eye_coords_kind;

// The world-to-eye transformations of the centre, left and right eyes, made by Set_eye.
extern trans_type eye_trans;
extern trans_type left_eye_trans;
extern trans_type right_eye_trans;

// Puts every camera value and result back to its start value (0, left-handed).
void Init_camera();

// Fills eye_trans and, in stereo, left_eye_trans and right_eye_trans; without stereo all three are the
// centre eye.
void Set_eye();

// The world-to-eye transformation of one eye; an unknown eye or coordinate kind is an impossible case.
trans_type Find_eye_trans(eye_kind_type eye);

// Copies "left_handed" or "right_handed" into buffer (at least 13 chars) and returns it.
char* Eye_coords_kind_to_str(char* buffer, eye_coords_kind_type kind);

// Prints that word.
void Write_eye_coords_kind(eye_coords_kind_type kind);
