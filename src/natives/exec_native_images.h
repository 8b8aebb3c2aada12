// The image natives: "image" objects whose field 2 holds the id of an image_type in the engine-object
// registry (0 after "free"). An image made by name loads in the background; its size, colours and status
// come from the image the loader decodes. Every native but "free" stops the run on a freed image.
#pragma once

#include <cstdint>

class image_type;
struct engine_object_class_type;

// The registry class of images.
extern const engine_object_class_type image_object_class;

// The image of an applet image object; stops the run when it holds none.
image_type* Get_image_object(int32_t object);

void Exec_new_image();
void Eval_get_color_image();
void Exec_free_image();
void Eval_image_get_dimensions();
void Eval_image_download_status();
void Exec_image_finish_loading();
