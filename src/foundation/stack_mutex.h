// OVStackMutex: a scoped guard over an OVMutex, with which the engine draws each frame under g_Lock.
#pragma once

#include "foundation/engine_lock.h"

// Holds the mutex from construction (when asked to) or from Lock, and releases it on Unlock or on
// destruction if it holds it, on every way out of the scope.
class OVStackMutex {
 public:
  // Takes the mutex now when lock_now is set.
  OVStackMutex(OVMutex& mutex, bool lock_now) : mutex_(mutex) {
    if (lock_now) Lock();
  }
  virtual ~OVStackMutex() { Unlock(); }
  OVStackMutex(const OVStackMutex&) = delete;
  OVStackMutex& operator=(const OVStackMutex&) = delete;

  // Takes the mutex unless the guard holds it.
  void Lock() {
    if (held_) return;
    mutex_.Lock();
    held_ = true;
  }
  // Releases the mutex if the guard holds it.
  void Unlock() {
    if (!held_) return;
    held_ = false;
    mutex_.Unlock();
  }
  // Whether the guard holds the mutex.
  bool Held() const { return held_; }

 private:
  OVMutex& mutex_;     // the guarded mutex
  bool held_ = false;  // the guard holds it
};
