// Native objects: the applet objects of native classes, whose field 2 holds the id of an engine object in
// the engine-object registry (0 for none), and the primitive instance that a native shape leaves for the
// interpreter.
#pragma once

#include <cstdint>

struct engine_object_class_type;
struct object_inst_type;

// The field of a native object that holds its engine object's id.
constexpr long kNativeObjectField = 2;

// Set by a native shape to the instance it made, or null when it made none (a degenerate shape).
extern object_inst_type* native_object_inst_ptr;

// The class of texture objects: their engine objects are z_texture_type records, each holding one
// reference.
extern const engine_object_class_type texture_object_class;

// Registers an engine object of a class and stores its id in the applet object's field 2.
void Set_native_object(int32_t memref, void* object, const engine_object_class_type* object_class);

// The id that field 2 of an applet object holds, as an integer or a long; 0 when it was never set.
int32_t Native_object_id(int32_t memref);

// The engine object of an applet object; null when field 2 holds 0 or was never set. An unknown, released or
// wrong-class id stops the run.
void* Get_native_object(int32_t memref, const engine_object_class_type* object_class);

// Removes the applet object's engine object from the registry, clears field 2 and returns the object for
// the caller to free; null when field 2 holds 0 or was never set.
void* Release_native_object(int32_t memref, const engine_object_class_type* object_class);
