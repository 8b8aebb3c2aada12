// Square pictures of the line-picture fixture in a filled render mode, at 200 x 200 under a grey ambient light,
// for comparing the software renderer with OpenGL.
#pragma once

#include "../render/line_picture_fixture.h"

namespace shadedpictures {

constexpr int kSide = 200;

class ShadedPictures : public linepictures::LinePictures {
 protected:
  // Opens the renderer's window for a picture in the mode (the picture's and the objects') and returns the top
  // of the model attributes, which the next primitives take.
  object_attributes_type* Open_picture(const char* renderer, render_mode_type mode) {
    Open(renderer, {kSide, kSide});
    render_mode = mode;
    ambient_color = {0.5f, 0.5f, 0.5f};
    object_attributes_type* top = Top_attributes(model_attr_stack_ptr);
    Set_render_mode_attributes(top, mode);
    return top;
  }
};

}  // namespace shadedpictures
