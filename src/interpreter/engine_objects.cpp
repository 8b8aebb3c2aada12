// The registry of engine objects: ids handed to applet objects in place of pointers.
#include "interpreter/engine_objects.h"

#include <cstdio>
#include <unordered_map>

#include "interpreter/runtime_error.h"

namespace {

// One registered object.
struct engine_object_entry_type {
  void* object;                                // the engine object
  const engine_object_class_type* object_class;  // its class
};

// The registry's state: the objects by id and the next id to hand out.
struct engine_object_registry_type {
  std::unordered_map<int32_t, engine_object_entry_type> objects;  // registered objects by id
  int32_t next_id = 1;                                           // the next id; ids are not reused
};

engine_object_registry_type& Registry() {
  static engine_object_registry_type registry;
  return registry;
}

// Stops the run with a message about an object of a class.
[[noreturn]] void Object_error(const char* format, const char* name, const char* other = "") {
  char message[256];
  std::snprintf(message, sizeof message, format, name, other);
  Runtime_error(message);
}

// The entry of an id, checked against the class expected.
engine_object_entry_type& Checked_entry(int32_t id, const engine_object_class_type* object_class) {
  if (id == 0) Object_error("Tried to use a %s with value \"none\".", object_class->name);
  auto found = Registry().objects.find(id);
  if (found == Registry().objects.end()) {
    Object_error("Tried to use a %s that does not exist.", object_class->name);
  }
  if (found->second.object_class != object_class) {
    Object_error("Tried to use a %s as a %s.", found->second.object_class->name, object_class->name);
  }
  return found->second;
}

}  // namespace

void Init_engine_objects() {
  Free_engine_objects();
  Registry().next_id = 1;
}

void Free_engine_objects() {
  auto& objects = Registry().objects;
  while (!objects.empty()) {
    engine_object_entry_type entry = objects.begin()->second;
    objects.erase(objects.begin());
    if (entry.object_class->destroy) entry.object_class->destroy(entry.object);
  }
}

int32_t Register_engine_object(void* object, const engine_object_class_type* object_class) {
  engine_object_registry_type& registry = Registry();
  if (registry.next_id == INT32_MAX) Runtime_error("No more engine objects.");
  int32_t id = registry.next_id++;
  registry.objects[id] = engine_object_entry_type{object, object_class};
  return id;
}

void* Get_engine_object(int32_t id, const engine_object_class_type* object_class) {
  return Checked_entry(id, object_class).object;
}

void* Release_engine_object(int32_t id, const engine_object_class_type* object_class) {
  void* object = Checked_entry(id, object_class).object;
  Registry().objects.erase(id);
  return object;
}

int32_t Engine_object_count() { return int32_t(Registry().objects.size()); }
