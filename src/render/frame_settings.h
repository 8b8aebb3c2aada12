// The renderer's settings that the engine start-up reads and the standard options write.
#pragma once

// Pictures are shown on screen; the applet's "show_pictures" global sets it.
extern bool show_pictures;

// The frame number at which an animation starts; the option -starting_frame sets it.
extern int starting_frame_number;

// Pictures shown, animations starting at frame 1: the values before a run.
void Init_frame_settings();
