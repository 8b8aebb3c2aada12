// Shared libraries over dlopen, dlsym and dlclose.
#include "foundation/shared_lib.h"

#include <dlfcn.h>

// Keeps the dynamic loader's handle in a heap struct, which the caller passes to each symbol
// lookup and hands back once for unloading, after which the struct is gone.
__SHARED_LIB_STRUCT* shared_lib_load(const OVFile& path) {
  std::string file = path.Swizzle();
  if (file.empty()) return nullptr;
  void* handle = dlopen(file.c_str(), RTLD_NOW);
  if (!handle) return nullptr;
  return new __SHARED_LIB_STRUCT{handle};
}

void* shared_lib_get_proc(__SHARED_LIB_STRUCT* lib, const char* name) {
  if (!lib || !name) return nullptr;
  return dlsym(lib->handle, name);
}

void shared_lib_unload(__SHARED_LIB_STRUCT* lib) {
  if (!lib) return;
  dlclose(lib->handle);
  delete lib;
}
