// Loading shared libraries and looking up their symbols.
#pragma once

#include "foundation/file.h"

// A loaded library.
struct __SHARED_LIB_STRUCT {
  void* handle;  // the dynamic loader's handle
};

// Loads the library at path with all its symbols bound at once; null when it cannot be loaded.
__SHARED_LIB_STRUCT* shared_lib_load(const OVFile& path);

// The address of the named symbol, or null.
void* shared_lib_get_proc(__SHARED_LIB_STRUCT* lib, const char* name);

// Closes the library and frees the handle; null is ignored.
void shared_lib_unload(__SHARED_LIB_STRUCT* lib);
