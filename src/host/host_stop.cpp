// The host's stop: mainWindow is cleared under a lock so that a waiting engine thread cannot miss it.
#include "host/host_stop.h"

#include <pthread.h>

#include <condition_variable>
#include <mutex>

#include "host/host_window.h"

namespace {

// The lock and condition of the stop; they hold no state of their own.
struct HostStopSignal {
  std::mutex lock;                  // guards mainWindow's change to null
  std::condition_variable stopped;  // notified when mainWindow becomes null
};

HostStopSignal& Stop_signal() {
  static HostStopSignal signal;
  return signal;
}

[[noreturn]] void End_calling_thread() { pthread_exit(nullptr); }

Engine_stop_handler s_stop_handler = End_calling_thread;

}  // namespace

void OVHostStop() {
  HostStopSignal& signal = Stop_signal();
  {
    std::lock_guard<std::mutex> hold(signal.lock);
    mainWindow = nullptr;
  }
  signal.stopped.notify_all();
}

void Wait_for_host_stop() {
  HostStopSignal& signal = Stop_signal();
  std::unique_lock<std::mutex> hold(signal.lock);
  signal.stopped.wait(hold, [] { return mainWindow == nullptr; });
}

void Set_engine_stop_handler(Engine_stop_handler handler) { s_stop_handler = handler ? handler : End_calling_thread; }

void Is_window_valid() {
  if (!mainWindow) s_stop_handler();
}
