// The engine lock: the one mutex that the engine thread holds while it draws a frame and that the host
// thread takes before it changes the window or the shared queues.
#pragma once

#include <pthread.h>

#include <atomic>
#include <thread>

// A mutex around one platform mutex with default attributes: not recursive, so a thread that holds it must
// not lock it again.
class OVMutex {
 public:
  OVMutex() = default;
  virtual ~OVMutex();
  OVMutex(const OVMutex&) = delete;
  OVMutex& operator=(const OVMutex&) = delete;

  // Creates the platform mutex; called once, before the mutex is used.
  void Init();

  // Waits for the mutex and takes it.
  void Lock();

  // Takes the mutex when no thread holds it; false, and nothing taken, when one does (the caller included).
  bool TryLock();

  // Releases the mutex, which the calling thread holds.
  void Unlock();

  // Whether the calling thread holds the mutex: code that may run inside a frame asks this instead of
  // locking again.
  bool HeldByCaller() const { return holder_.load() == std::this_thread::get_id(); }

 private:
  pthread_mutex_t mutex_{};  // the platform mutex
  bool initialised_ = false;  // Init has run: the destructor destroys the mutex
  std::atomic<std::thread::id> holder_{};  // the thread that holds the mutex; no thread while it is free
};

// The engine lock, constructed and initialised when the engine's code is loaded and destroyed at exit.
extern OVMutex g_Lock;
