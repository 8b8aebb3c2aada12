// The registry of engine objects (windows, sounds, sockets, packers, physics actors ...) that applet
// objects refer to. Applet data never holds an engine pointer: a native stores the object's 32-bit id in
// a field of its applet object and looks the object up by id and expected class. A nil, unknown (released
// or forged) or wrong-class id stops the run through Runtime_error. Ids are never reused within a run.
#pragma once

#include <cstdint>

// A class of engine object, defined once by the native module that makes such objects.
struct engine_object_class_type {
  const char* name;               // what the applet calls it in error reports, e.g. "data packer"
  void (*destroy)(void* object);  // frees an object left registered when the registry is emptied; may be null
};

// Destroys every object still registered and restarts the ids at 1.
void Init_engine_objects();

// Destroys every object still registered.
void Free_engine_objects();

// Registers an object of a class and returns its new id (never 0).
int32_t Register_engine_object(void* object, const engine_object_class_type* object_class);

// The object of an id, which must be registered with that class.
void* Get_engine_object(int32_t id, const engine_object_class_type* object_class);

// Removes an id from the registry and returns its object, which the caller now frees; checked as by
// Get_engine_object.
void* Release_engine_object(int32_t id, const engine_object_class_type* object_class);

// The number of objects registered.
int32_t Engine_object_count();
