// Binds the display library into the renderers below it that call it. Every program that opens windows or
// draws calls it once at start-up, before the picture units start.
#pragma once

void Install_display();
