// The renderer's settings that the engine start-up reads and the standard options write.
#include "render/frame_settings.h"

bool show_pictures = true;
int starting_frame_number = 1;

void Init_frame_settings() {
  show_pictures = true;
  starting_frame_number = 1;
}
