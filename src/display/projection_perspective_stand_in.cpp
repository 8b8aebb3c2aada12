// Until the video windows keep their backend projection, every window projects in perspective.
#include "display/video_settings.h"

bool is_projection_perspective() { return true; }
