// The calls into the display library.
#include "render/display_calls.h"

display_calls_type display_calls = {};

void Start_video() { display_calls.init_video(); }
