// The engine thread of the standalone player: runs OVXMain on a thread of its own and tells the host
// thread when it has ended, however it ends.
#pragma once

#include <pthread.h>

// The engine's entry: OVXMain, or a test's stand-in that looks at the arguments first.
using EngineMain = int (*)(int argc, char** argv);

// One engine thread and what the host thread knows of it.
struct EngineThread {
  pthread_t thread;         // the thread running the engine
  int argc;                 // the engine's argument count
  char** argv;              // its arguments: the program word, the applet path, the rest; null-terminated
  int ended_fd;             // an eventfd that becomes readable when the thread has ended
  EngineMain engine_main;   // what the thread runs; null: OVXMain
  bool announce;            // the thread first prints the windowRef line (windows the application made)
};

// Starts function(argument) on a new thread with the engine thread's stack; false when none could be made.
bool Start_with_engine_stack(pthread_t* thread, void* (*function)(void*), void* argument);

// Starts the engine on a new thread (OrvantiumThread); false when no thread could be made.
bool Start_engine_thread(EngineThread* engine);

// Waits up to timeout_ms milliseconds (-1: for ever) for the thread to end, and joins it when it has.
bool Join_engine_thread(EngineThread* engine, int timeout_ms);
