// Binds the natives into the layers below that call them: the interpreter's native services and the
// physics steps of pictures. Every program that runs applets calls it once before the engine starts.
#pragma once

void Install_natives();
