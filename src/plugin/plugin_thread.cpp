// The plug-in's engine thread. The thread marks its end from a guard object, so that a thread exit, which
// unwinds the stack, marks it too; the mark lives in a shared record that a detached thread keeps alive.
#include "plugin/plugin_thread.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "interpreter/native_stack.h"

struct plugin_thread_end_type {
  std::mutex lock;
  std::condition_variable ended_signal;
  bool left = false;              // the thread's function has been left
  bool ended = false;             // and the action at its end has run
  void (*function)(void*);        // what the thread runs
  void* argument;
  std::function<void()> at_end;   // run by the thread once it has left its function
};

namespace {

// Marks the end of the thread when the thread's function is left, however it is left, after running the
// action set for its end. The action must not throw: an unwind of the thread's exit may be under way.
class EndMark {
 public:
  explicit EndMark(std::shared_ptr<plugin_thread_end_type> end) : end_(std::move(end)) {}
  ~EndMark() {
    std::function<void()> action;
    {
      std::lock_guard<std::mutex> hold(end_->lock);
      end_->left = true;
      action.swap(end_->at_end);
    }
    if (action) action();
    {
      std::lock_guard<std::mutex> hold(end_->lock);
      end_->ended = true;
    }
    end_->ended_signal.notify_all();
  }
  EndMark(const EndMark&) = delete;
  EndMark& operator=(const EndMark&) = delete;

 private:
  std::shared_ptr<plugin_thread_end_type> end_;
};

void* Run_plugin_thread(void* argument) {
  std::unique_ptr<std::shared_ptr<plugin_thread_end_type>> handed(
      static_cast<std::shared_ptr<plugin_thread_end_type>*>(argument));
  plugin_thread_end_type* end = handed->get();
  EndMark mark(std::move(*handed));
  end->function(end->argument);
  return nullptr;
}

}  // namespace

bool Start_plugin_thread(plugin_thread_type* thread, void (*function)(void*), void* argument) {
  auto end = std::make_shared<plugin_thread_end_type>();
  end->function = function;
  end->argument = argument;
  auto* handed = new std::shared_ptr<plugin_thread_end_type>(end);
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kEngineStackSize);
  int failed = pthread_create(&thread->thread, &attributes, Run_plugin_thread, handed);
  pthread_attr_destroy(&attributes);
  if (failed != 0) {
    delete handed;
    return false;
  }
  thread->end = std::move(end);
  return true;
}

bool Has_plugin_thread(const plugin_thread_type& thread) { return thread.end != nullptr; }

bool Join_plugin_thread(plugin_thread_type* thread, int timeout_ms) {
  std::shared_ptr<plugin_thread_end_type> end = std::move(thread->end);
  thread->end = nullptr;
  bool ended;
  {
    std::unique_lock<std::mutex> hold(end->lock);
    ended = end->ended_signal.wait_for(hold, std::chrono::milliseconds(timeout_ms), [&] { return end->ended; });
  }
  if (ended) {
    pthread_join(thread->thread, nullptr);
  } else {
    pthread_detach(thread->thread);
    thread->let_go = std::move(end);
  }
  return ended;
}

bool Let_go_thread_running(const plugin_thread_type& thread) {
  if (!thread.let_go) return false;
  std::lock_guard<std::mutex> hold(thread.let_go->lock);
  return !thread.let_go->ended;
}

void At_let_go_thread_end(plugin_thread_type* thread, std::function<void()> action) {
  if (thread->let_go) {
    std::lock_guard<std::mutex> hold(thread->let_go->lock);
    if (!thread->let_go->left) {
      thread->let_go->at_end = std::move(action);
      return;
    }
  }
  action();
}
