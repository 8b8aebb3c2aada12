// The engine lock and its mutex class.
#include "foundation/engine_lock.h"

#include "foundation/errors.h"

namespace {

// Reports a platform mutex call that failed: the lock is broken and the engine cannot go on safely.
void Check_mutex_result(int result, const char* what) {
  if (result != 0) OVError(kErrInternal, result, __FILE__, __LINE__, "The engine lock could not be %s.", what);
}

}  // namespace

OVMutex g_Lock;

namespace {

// Initialises g_Lock when the engine's code is loaded, before any of its threads runs (g_Lock, defined above
// in this file, is constructed first).
struct engine_lock_loader_type {
  engine_lock_loader_type() { g_Lock.Init(); }
} s_EngineLockLoader;

}  // namespace

OVMutex::~OVMutex() {
  if (initialised_) pthread_mutex_destroy(&mutex_);
}

void OVMutex::Init() {
  Check_mutex_result(pthread_mutex_init(&mutex_, nullptr), "created");
  initialised_ = true;
}

void OVMutex::Lock() {
  Check_mutex_result(pthread_mutex_lock(&mutex_), "taken");
  holder_.store(std::this_thread::get_id());
}

bool OVMutex::TryLock() {
  if (pthread_mutex_trylock(&mutex_) != 0) return false;
  holder_.store(std::this_thread::get_id());
  return true;
}

void OVMutex::Unlock() {
  holder_.store(std::thread::id());
  Check_mutex_result(pthread_mutex_unlock(&mutex_), "released");
}
