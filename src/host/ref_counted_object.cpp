// The reference-counted base.
#include "host/ref_counted_object.h"

int OVRefCountedObject::AddRef() { return ++ref_count_; }

int OVRefCountedObject::Release() {
  // Kept in a local, because ref_count_ is gone after the delete.
  int count = --ref_count_;
  if (count <= 0) delete this;
  return count;
}
