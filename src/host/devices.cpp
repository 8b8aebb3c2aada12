// Least start-up of the input devices.
#include "host/devices.h"

void Init_devices() {}
