// A headless picture window for the tests: the object and picture units started on the software renderer and
// a window of a chosen size opened with the default viewing.
#pragma once

#include "../display/video_fixture.h"
#include "display/video_settings.h"
#include "render/display_windows.h"
#include "render/picture_driver.h"
#include "render/render_state.h"

class PictureWindowTest : public videotest::VideoTest {
 protected:
  // Run from a derived SetUp after VideoTest::SetUp.
  void Open_picture_window(pixel_type size, const char* name) {
    g_strForcedRenderer = "t3d";
    Init_object_units();
    Init_picture_units();
    Init_picture_driver();
    window_size = size;
    Set_window_viewing();
    Init_window(name, &window_);
  }

  int32_t window_ = 0;  // the picture window
};
