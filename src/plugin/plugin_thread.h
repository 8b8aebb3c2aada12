// The plug-in's applet download thread, which becomes the engine thread: started with the engine's stack
// and waited for with a time limit, since work outside the interpreter (a blocked system call) may not notice a
// stop.
#pragma once

#include <pthread.h>

#include <functional>
#include <memory>

struct plugin_thread_end_type;

// One started thread; holds none when end is null.
struct plugin_thread_type {
  pthread_t thread;                              // the running thread
  std::shared_ptr<plugin_thread_end_type> end;   // shared with the thread, which marks its end there
  std::shared_ptr<plugin_thread_end_type> let_go;  // the end of the thread the last join let go, if any
};

// Starts function(argument) on a new thread with the engine's stack; false, and no thread, when none could
// be made.
bool Start_plugin_thread(plugin_thread_type* thread, void (*function)(void*), void* argument);

// Whether the record holds a thread not yet joined or detached.
bool Has_plugin_thread(const plugin_thread_type& thread);

// Waits up to timeout_ms milliseconds for the thread to end (by returning or by a thread exit) and joins it:
// true. Past that it detaches the thread and keeps it as let go: false. Either way the record holds no
// thread afterwards.
bool Join_plugin_thread(plugin_thread_type* thread, int timeout_ms);

// Whether a thread that a join let go is still running.
bool Let_go_thread_running(const plugin_thread_type& thread);

// Has the thread that the last join let go run action once it has left its function (before it counts as
// ended); runs it at once when the thread has left it already, or when no thread was let go.
void At_let_go_thread_end(plugin_thread_type* thread, std::function<void()> action);
