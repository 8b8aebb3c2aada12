// OVStackMutex: a scoped guard over an OVMutex, with which the engine draws each frame under g_Lock.
#pragma once

#include "interpreter/engine_lock.h"

// Locks the mutex on construction when asked to, and unlocks it on destruction only if it locked it, on
// every way out of the scope.
class OVStackMutex {
 public:
  // Takes the mutex now when lock_now is set.
  OVStackMutex(OVMutex& mutex, bool lock_now) : mutex_(mutex), locked_(lock_now) {
    if (locked_) mutex_.Lock();
  }
  ~OVStackMutex() {
    if (locked_) mutex_.Unlock();
  }
  OVStackMutex(const OVStackMutex&) = delete;
  OVStackMutex& operator=(const OVStackMutex&) = delete;

 private:
  OVMutex& mutex_;  // the guarded mutex
  bool locked_;     // the constructor locked it
};
