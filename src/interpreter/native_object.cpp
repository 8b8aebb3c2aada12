// Native objects and the instance a native shape leaves.
#include "interpreter/native_object.h"

#include "render/z_texture.h"
#include "interpreter/engine_objects.h"
#include "interpreter/memrefs.h"
#include "interpreter/typed_access.h"

// Ties applet objects to engine objects through an id kept in a field of the applet object.
// Setting registers the engine object and stores the id it gets; looking up and releasing both
// start from Native_object_id, and an id of 0 gives null without asking the registry. Releasing
// also writes 0 back into the field, so a second release of the same applet object finds nothing
// and returns null.
object_inst_type* native_object_inst_ptr = nullptr;

namespace {

void Release_texture(void* object) { static_cast<z_texture_type*>(object)->Release(); }

}  // namespace

const engine_object_class_type texture_object_class = {"texture", Release_texture};

void Set_native_object(int32_t memref, void* object, const engine_object_class_type* object_class) {
  Set_memref_integer(memref, kNativeObjectField, Register_engine_object(object, object_class));
}

int32_t Native_object_id(int32_t memref) {
  data_type field = Get_memref_data(memref, kNativeObjectField);
  switch (field.kind) {
    case error_kind:  // never set: the object had no "new"
      return 0;
    case long_kind:
      return field.value.word;
    default:
      return Get_memref_integer(memref, kNativeObjectField);
  }
}

void* Get_native_object(int32_t memref, const engine_object_class_type* object_class) {
  int32_t id = Native_object_id(memref);
  return id == 0 ? nullptr : Get_engine_object(id, object_class);
}

void* Release_native_object(int32_t memref, const engine_object_class_type* object_class) {
  int32_t id = Native_object_id(memref);
  if (id == 0) return nullptr;
  void* object = Release_engine_object(id, object_class);
  // Only the word is replaced in a copy of the record, so a field holding a long 7 becomes a long
  // 0 and not an integer 0.
  data_type none = Get_memref_data(memref, kNativeObjectField);
  none.value.word = 0;  // of the kind it held
  Set_memref_data(memref, kNativeObjectField, none);
  return object;
}
