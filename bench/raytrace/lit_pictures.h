// The pictures of the lit scenes: ours from the current window, povray's traced from our eye, and their
// comparison.
#pragma once

#include <string>

#include "frame_compare.h"
#include "frames.h"
#include "lit_scenes.h"

// The current window's picture.
picture_diff::frame_type Window_frame();

// povray's picture of the scene seen through eye_trans at size, its best trace CPU time of runs traces in
// seconds (negative when povray is missing or fails), the scene's text left in folder.
double Povray_lit_picture(const lit_scene& scene, pixel_type size, int runs, const std::string& folder,
                          picture_diff::frame_type* picture);

// Where the two pictures disagree: covered pixels with nothing covered within a pixel of them in the other,
// and colours inside the surfaces more than 10 apart in some channel.
struct lit_mismatch {
  picture_diff::mismatch_type coverage, colors;
};
lit_mismatch Compare_lit_pictures(const picture_diff::frame_type& ours, const picture_diff::frame_type& theirs);
