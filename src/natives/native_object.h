// The primitive instance that a native shape leaves for the interpreter to add to the shape being built.
#pragma once

struct object_inst_type;

// Set by a native shape to the instance it made, or null when it made none (a degenerate shape).
extern object_inst_type* native_object_inst_ptr;
