// The engine thread. It ends by returning from OVXMain or, on a stop, by the stop path's thread exit; a
// guard object marks the end in both cases, since the thread exit unwinds the stack. An OVExit on this
// thread ends the whole process through the player's exit hook.
#include "player/engine_thread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>

#include "host/host_window.h"
#include "interpreter/native_stack.h"
#include "natives/ovx_main.h"

namespace {

// Makes the end-of-thread event readable when the thread's function is left.
class EndNotice {
 public:
  explicit EndNotice(int fd) : fd_(fd) {}
  ~EndNotice() {
    uint64_t one = 1;
    ssize_t written = write(fd_, &one, sizeof one);
    (void)written;  // an eventfd takes a write of 8 bytes unless its count would overflow
  }
  EndNotice(const EndNotice&) = delete;
  EndNotice& operator=(const EndNotice&) = delete;

 private:
  int fd_;  // the eventfd
};

void* OrvantiumThread(void* argument) {
  EngineThread* engine = static_cast<EngineThread*>(argument);
  EndNotice notice(engine->ended_fd);
  if (engine->announce) {
    std::printf("\n\n#### windowRef = %" PRIxPTR " ##### \n", reinterpret_cast<uintptr_t>(mainWindow.load()));
    std::fflush(stdout);
  }
  (engine->engine_main ? engine->engine_main : OVXMain)(engine->argc, engine->argv);
  return nullptr;
}

}  // namespace

bool Start_with_engine_stack(pthread_t* thread, void* (*function)(void*), void* argument) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstacksize(&attributes, kEngineStackSize);
  int failed = pthread_create(thread, &attributes, function, argument);
  pthread_attr_destroy(&attributes);
  return failed == 0;
}

bool Start_engine_thread(EngineThread* engine) {
  engine->ended_fd = eventfd(0, EFD_CLOEXEC);
  if (engine->ended_fd < 0) return false;
  if (Start_with_engine_stack(&engine->thread, OrvantiumThread, engine)) return true;
  close(engine->ended_fd);
  engine->ended_fd = -1;
  return false;
}

bool Join_engine_thread(EngineThread* engine, int timeout_ms) {
  pollfd ended = {engine->ended_fd, POLLIN, 0};
  int ready;
  do {
    ready = poll(&ended, 1, timeout_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  pthread_join(engine->thread, nullptr);
  close(engine->ended_fd);
  engine->ended_fd = -1;
  return true;
}
