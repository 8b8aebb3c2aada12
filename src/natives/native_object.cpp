// The primitive instance that a native shape leaves for the interpreter.
#include "natives/native_object.h"

object_inst_type* native_object_inst_ptr = nullptr;
