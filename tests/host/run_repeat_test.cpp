// Many runs of one applet in one process, as both front ends make them: each run ends by itself or by the
// host's stop at some point of its life, and leaves the process as it found it for the next.
#include <dirent.h>
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include "render/video_settings.h"
#include "display/video_windows.h"
#include "display/window_valid.h"
#include "foundation/exit.h"
#include "foundation/message_queue.h"
#include "host/host_stop.h"
#include "host/host_window.h"
#include "natives/ovx_main.h"
#include "host_fixture.h"
#include "ov_test.h"
#include "program/assembler.h"

namespace hosttest {
namespace {

const std::string kHello = OV_BUILD_DIR "/examples/hello.ovvm";

// The entries of a /proc folder of this process.
int Entries(const char* folder) {
  DIR* dir = opendir(folder);
  if (dir == nullptr) return -1;
  int count = 0;
  while (readdir(dir) != nullptr) count++;
  closedir(dir);
  return count;
}

// What a run may leave behind.
struct ProcessState {
  size_t heap;
  int fds;
  int threads;
};

ProcessState Now() {
  return {ovtest::Heap_in_use(), Entries("/proc/self/fd"), Entries("/proc/self/task")};
}

// The engine's exit in the plug-in: the run's end releases it as a stop does and ends the thread only.
[[noreturn]] void Thread_exit(int) {
  OVHostStop();
  End_engine_thread();
}

// When the host stops the run.
enum class Stop { kNone, kBeforeStart, kAfterProgram };

struct RunKind {
  const char* name;
  bool keep_window;  // a shown window is kept after the program
  Stop stop;
};

// The engine thread: runs OVXMain on the command line given (the program word first).
void* Engine(void* words) {
  OVExitHook previous = Set_exit_hook(Thread_exit);
  Init_exit_handlers();  // as the plug-in's engine thread starts
  Arguments arguments(*static_cast<const std::vector<std::string>*>(words));
  struct Restore {
    OVExitHook hook;
    ~Restore() { Set_exit_hook(hook); }
  } restore{previous};
  OVXMain(arguments.count(), arguments.data());
  return nullptr;
}

class RunRepeatTest : public StartupTest {
 protected:
  void TearDown() override {
    mainWindow = nullptr;
    current_window_ptr = nullptr;
    Release_assembled_tree();
    StartupTest::TearDown();
  }

  // One run on a thread of its own; false when it did not end within the time given.
  bool Play(const RunKind& run, std::vector<std::string> words = {"Orvantium3D", kHello}) {
    mainWindow = run.stop == Stop::kBeforeStart ? nullptr : &window_;
    if (run.keep_window) {
      Init_video();  // started already, so that the run keeps the window below
      current_window_ptr = reinterpret_cast<backend_window*>(&window_record_);
    }
    testing::internal::CaptureStdout();
    pthread_t engine;
    if (pthread_create(&engine, nullptr, Engine, &words) != 0) return false;
    if (run.stop == Stop::kAfterProgram) {
      // The window is kept once the program has ended: the engine then waits for the host.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      OVHostStop();
    }
    bool ended = false;
    for (int i = 0; i < 500 && !ended; i++) {
      ended = pthread_tryjoin_np(engine, nullptr) == 0;
      if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    output_ = testing::internal::GetCapturedStdout();
    if (!ended) {
      OVHostStop();
      pthread_join(engine, nullptr);
    }
    current_window_ptr = nullptr;
    return ended;
  }

  OVHostWindow window_{true};  // the host window of the runs
  int window_record_ = 0;      // stands in for an open display window
  std::string output_;         // what the last run printed
};

TEST_F(RunRepeatTest, ManyRunsLeaveNeitherMemoryNorHandlesNorThreadsBehind) {
  const RunKind runs[] = {
      {"ends by itself", false, Stop::kNone},
      {"stopped after the program", true, Stop::kAfterProgram},
      {"stopped before it starts", true, Stop::kBeforeStart},
  };
  constexpr int kWarmRuns = 5;
  constexpr int kRuns = 30;
  for (const RunKind& run : runs) {
    ProcessState warm = {};
    for (int i = 1; i <= kRuns; i++) {
      ASSERT_TRUE(Play(run)) << run.name << ": run " << i << " did not end";
      // A run stopped before it starts ends at its first event check, whether or not it printed.
      if (run.stop != Stop::kBeforeStart) {
        ASSERT_NE(output_.find("Hello from the Orvantium 3D Player!\n"), std::string::npos) << run.name << output_;
      }
      EXPECT_EQ(g_MessageQueue, nullptr) << run.name << ": run " << i;
      EXPECT_EQ(Exit_handler_count(), 0) << run.name << ": run " << i;
      if (i == kWarmRuns) warm = Now();
    }
    ProcessState end = Now();
    EXPECT_EQ(end.fds, warm.fds) << run.name;
    EXPECT_EQ(end.threads, warm.threads) << run.name;
    // A few pooled records may be kept; a run's own allocations may not pile up.
    EXPECT_LT(end.heap, warm.heap + 8 * 1024) << run.name << ": " << (end.heap - warm.heap) << " bytes more after "
                                               << (kRuns - kWarmRuns) << " runs";
  }
}

// Applets that leave shapes, pictures and picking behind, each followed by another applet in the same
// process: the next run starts from a clean graphics state and plays to its end.
TEST_F(RunRepeatTest, TheNextAppletRunsAfterOneThatDrewAndPicked) {
  const std::string applets = OV_BUILD_DIR "/tests/applets/";
  struct Case {
    std::vector<std::string> words;  // the command line after the program word
    const char* prints;              // a line the run prints
  };
  const Case cases[] = {
      {{applets + "natives_picking.ovvm", "-renderer", "ogl", "-frames", "41"}, "centre: TRUE 9\n"},
      {{applets + "natives_collision.ovvm"}, "closest to plane: built 0.0000 0.0000 2.0000\n"},
  };
  const RunKind run = {"ends by itself", false, Stop::kNone};
  for (const Case& c : cases) {
    std::vector<std::string> words = {"Orvantium3D"};
    words.insert(words.end(), c.words.begin(), c.words.end());
    for (int i = 1; i <= 2; i++) {
      ASSERT_TRUE(Play(run, words)) << c.words[0] << ": run " << i << " did not end";
      EXPECT_NE(output_.find(c.prints), std::string::npos) << c.words[0] << ": run " << i << "\n" << output_;
    }
    ASSERT_TRUE(Play(run)) << "hello after " << c.words[0] << " did not end";
    EXPECT_NE(output_.find("Hello from the Orvantium 3D Player!\n"), std::string::npos) << c.words[0] << output_;
    EXPECT_EQ(g_MessageQueue, nullptr) << c.words[0];
    EXPECT_EQ(Exit_handler_count(), 0) << c.words[0];
  }
}

}  // namespace
}  // namespace hosttest
