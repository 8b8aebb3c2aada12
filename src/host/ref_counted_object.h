// The reference-counted base of shared engine objects (resources, textures).
#pragma once

#include <atomic>

// The count starts at 1; Release deletes the object when the count drops to 0 or below. Counts change
// atomically, so several threads may hold references.
class OVRefCountedObject {
 public:
  OVRefCountedObject() = default;
  virtual ~OVRefCountedObject() = default;
  OVRefCountedObject(const OVRefCountedObject&) = delete;
  OVRefCountedObject& operator=(const OVRefCountedObject&) = delete;

  // Adds a reference; returns the new count.
  virtual int AddRef();

  // Drops a reference, deleting the object at 0 or below; returns the new count.
  virtual int Release();

 private:
  std::atomic<int> ref_count_{1};  // references held
};
