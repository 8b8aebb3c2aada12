// The engine start-up running applets in-process: the arguments they receive, their folder as a resource
// folder, and a window kept open after the program until the host stops the engine.
#include <pthread.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <set>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "display/video_windows.h"
#include "render/video_settings.h"
#include "host/host_stop.h"
#include "host/ov_log.h"
#include "host/image_files.h"
#include "host/resource_loader.h"
#include "host/standard_arguments.h"
#include "host/host_window.h"
#include "foundation/exit.h"
#include "foundation/hashtable.h"
#include "foundation/message_queue.h"
#include "interpreter/native_names.h"
#include "natives/ovx_main.h"
#include "host_fixture.h"
#include "image_sources.h"
#include "program/assembler.h"
#include "host/images.h"

namespace hosttest {
namespace {

const std::string kExamples = OV_BUILD_DIR "/examples";
const std::string kHello = kExamples + "/hello.ovvm";

// Changes the working folder for one scope.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::string& folder) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }
  ScopedCwd(const ScopedCwd&) = delete;
  ScopedCwd& operator=(const ScopedCwd&) = delete;

 private:
  std::filesystem::path old_;  // the folder to return to
};

class OVXRunTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    mainWindow = &window_;
  }
  void TearDown() override {
    mainWindow = nullptr;
    Release_assembled_tree();
    StartupTest::TearDown();
  }

  static std::vector<std::string> Search_paths() {
    std::vector<std::string> paths;
    std::string path;
    for (int i = 0; CResourceFinder::Instance()->GetSearchPath(i, &path); i++) paths.push_back(path);
    return paths;
  }

  OVHostWindow window_{true};  // the host window of the runs
};

TEST_F(OVXRunTest, TheAppletReceivesTheArgumentsLeftAfterTheEngineOptions) {
  ovtest::ExitReport report = Run({"Orvantium3D", kHello, "-rp", "1", "/res", "a", "-frames", "9", "b", "-bench"});
  EXPECT_EQ(report.status, 0);
  EXPECT_EQ(report.output, "Hello from the Orvantium 3D Player!\nArguments: 2\n  a\n  b\n");
  EXPECT_EQ(g_num_frames, 9);
  EXPECT_TRUE(g_benchmark);
}

// The plug-in runs applets one after another in one process: a page's options end with its applet.
TEST_F(OVXRunTest, ASecondRunStartsWithoutTheOptionsAndFramesOfTheFirst) {
  Run({"Orvantium3D", kHello, "-width", "300", "-height", "200", "-frames", "3", "-bench", "-starting_frame", "5",
       "-renderer", "t3d", "-log_sysinfo"});
  ASSERT_EQ(g_h_size, 300);
  g_frames_shown = 2;  // as a run that showed two frames
  ovtest::ExitReport report = Run({"Orvantium3D", kHello});
  EXPECT_EQ(report.output, "Hello from the Orvantium 3D Player!\nArguments: 0\n");
  EXPECT_FALSE(s_StandardArguments.width_set);
  EXPECT_FALSE(s_StandardArguments.height_set);
  EXPECT_EQ(g_h_size, 0);
  EXPECT_EQ(g_v_size, 0);
  EXPECT_EQ(g_num_frames, 0);
  EXPECT_EQ(g_frames_shown, 0) << "a frame limit counts this run's frames";
  EXPECT_FALSE(g_benchmark);
  EXPECT_EQ(starting_frame_number, 1) << "the start-up's own, not the option's 5";
  EXPECT_EQ(g_strForcedRenderer, "");
  EXPECT_FALSE(g_log_sysinfo);
}

// Standard output sent into a pipe for one scope, so that a test can follow what another thread prints.
class StdoutPipe {
 public:
  StdoutPipe() {
    std::fflush(stdout);
    saved_ = dup(1);
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    read_end_ = ends[0];
    dup2(ends[1], 1);
    close(ends[1]);
  }
  ~StdoutPipe() {
    std::fflush(stdout);
    dup2(saved_, 1);
    close(saved_);
    close(read_end_);
  }
  StdoutPipe(const StdoutPipe&) = delete;
  StdoutPipe& operator=(const StdoutPipe&) = delete;

  // Reads until the text has been printed; what was read.
  std::string Read_until(const std::string& text) {
    char buffer[256];
    while (text_.find(text) == std::string::npos) {
      ssize_t n = read(read_end_, buffer, sizeof buffer);
      if (n <= 0) break;
      text_.append(buffer, size_t(n));
    }
    return text_;
  }

 private:
  int saved_;         // the real standard output
  int read_end_;      // what the engine prints comes out here
  std::string text_;  // read so far
};

// OVXMain on a thread of its own, as the front ends run it.
struct EngineRun {
  explicit EngineRun(std::vector<std::string> texts) : arguments(std::move(texts)) {}
  Arguments arguments;     // its command line
  int exit_status = -2;    // the status it passed to OVExit; -2 when it ended without OVExit
};

void* Run_engine(void* data) {
  EngineRun* run = static_cast<EngineRun*>(data);
  try {
    OVXMain(run->arguments.count(), run->arguments.data());
  } catch (const ovtest::ExitCalled& exit) {
    run->exit_status = exit.status;
  }
  return nullptr;
}

// Runs an applet that leaves a window open; checks while the engine keeps it, then stops the engine.
class KeptWindowTest : public OVXRunTest {
 protected:
  void SetUp() override {
    OVXRunTest::SetUp();
    Init_video();  // started already, so the run's start-up keeps the window below
    current_window_ptr = reinterpret_cast<backend_window*>(&window_record_);
  }

  // Starts OVXMain and returns once the applet's last line has been printed.
  void Start(const std::vector<std::string>& texts) {
    StdoutPipe out;
    run_ = std::make_unique<EngineRun>(texts);
    ASSERT_EQ(pthread_create(&engine_, nullptr, Run_engine, run_.get()), 0);
    started_ = true;
    output_ = out.Read_until("Arguments: 0\n");
  }
  // The host's stop; waits for the engine thread.
  void Stop() {
    OVHostStop();
    pthread_join(engine_, nullptr);
    started_ = false;
  }
  void TearDown() override {
    if (started_) Stop();
    OVXRunTest::TearDown();
  }

  int window_record_ = 0;              // stands in for an open display window
  std::unique_ptr<EngineRun> run_;     // the engine thread's run
  pthread_t engine_{};                 // the engine thread
  bool started_ = false;               // the thread runs
  std::string output_;                 // what the applet printed
};

TEST_F(KeptWindowTest, TheWindowIsKeptUntilTheHostStopsTheEngine) {
  Start({"Orvantium3D", kHello});
  EXPECT_EQ(output_, "Hello from the Orvantium 3D Player!\nArguments: 0\n");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(pthread_tryjoin_np(engine_, nullptr), EBUSY) << "the engine waits for the host";
  Stop();
  EXPECT_EQ(run_->exit_status, -2) << "a stop ends the engine thread, not the run";
  EXPECT_EQ(mainWindow.load(), nullptr);
}

TEST_F(KeptWindowTest, TheAppletsFolderFollowsTheResourceFoldersOfTheCommandLine) {
  struct Case {
    std::string cwd;
    std::string path;
  };
  const Case cases[] = {
      {home_.path(), kHello},
      {OV_BUILD_DIR, "examples/hello.ovvm"},
      {kExamples, "hello.ovvm"},
      {kExamples, "./hello.ovvm"},
  };
  for (const Case& c : cases) {
    Reset_startup_state();
    mainWindow = &window_;
    Init_video();  // started already, so the run's start-up keeps the window below
    current_window_ptr = reinterpret_cast<backend_window*>(&window_record_);
    ScopedCwd cwd(c.cwd);
    Start({"Orvantium3D", c.path, "-rp", "2", "/res", "rel"});
    std::vector<std::string> paths = Search_paths();
    Stop();
    ASSERT_EQ(paths.size(), 3u) << c.path;
    EXPECT_EQ(paths[0], "/res");
    EXPECT_EQ(paths[1], "rel");
    EXPECT_EQ(paths[2].front(), '/') << paths[2];
    EXPECT_EQ(std::filesystem::canonical(paths[2]), std::filesystem::canonical(kExamples)) << paths[2];
  }
}

TEST_F(KeptWindowTest, AStopReleasesTheRunSoThatASecondRunStartsAsTheFirst) {
  std::set<hashtable_type*> first_tables;
  for (int run = 1; run <= 2; run++) {
    if (run == 2) {  // a new host window, as a front end gives the next applet
      mainWindow = &window_;
      Init_video();
      current_window_ptr = reinterpret_cast<backend_window*>(&window_record_);
    }
    const int before = Exit_handler_count();
    Start({"Orvantium3D", kHello});
    EXPECT_EQ(output_, "Hello from the Orvantium 3D Player!\nArguments: 0\n") << run;
    EXPECT_GT(Exit_handler_count(), before) << "the run registers its own handlers";
    std::set<hashtable_type*> tables = {native_model_data_table, native_render_data_table};
    Stop();
    EXPECT_EQ(native_model_data_table, nullptr);
    EXPECT_EQ(native_render_data_table, nullptr);
    EXPECT_EQ(g_MessageQueue, nullptr) << "the run's handlers ran at the stop";
    EXPECT_EQ(Exit_handler_count(), before) << "and were forgotten";
    if (run == 1) first_tables = tables;
    else EXPECT_EQ(tables, first_tables) << "the second run's name tables come from the pool";
  }
}

TEST_F(OVXRunTest, WithoutAWindowTheRunEnds) {
  current_window_ptr = nullptr;
  ovtest::ExitReport report = Run({"Orvantium3D", kHello});
  EXPECT_EQ(report.status, 0);
  EXPECT_NE(mainWindow.load(), nullptr);
}

TEST_F(KeptWindowTest, TheRunsStartUpShowsPicturesAgain) {
  show_pictures = false;  // left over from before the run; the start-up sets it back
  Start({"Orvantium3D", kHello});
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_TRUE(show_pictures);
  EXPECT_EQ(pthread_tryjoin_np(engine_, nullptr), EBUSY) << "a shown window is kept";
  Stop();
}

// The pixels of an image as bytes, row by row.
std::string Pixels(const image_type& image) {
  return std::string(reinterpret_cast<const char*>(image.pixels), size_t(image.width) * image.height * 3);
}

// The same rows in the opposite order.
std::string Rows_reversed(const std::string& pixels, int width) {
  const size_t row = size_t(width) * 3;
  std::string reversed;
  for (size_t end = pixels.size(); end >= row; end -= row) reversed.append(pixels, end - row, row);
  return reversed;
}

TEST_F(KeptWindowTest, ResourcesBesideTheAppletLoadAfterStartUp) {
  std::filesystem::path folder = std::filesystem::path(home_.path()) / "applet";
  std::filesystem::create_directories(folder);
  std::filesystem::copy_file(kHello, folder / "hello.ovvm");
  std::string png = imagetest::Fixture("rgba.png");
  ovtest::Write_file(folder / "picture.png", png);
  Start({"Orvantium3D", (folder / "hello.ovvm").string()});

  testing::internal::CaptureStdout();
  image_type picture("picture.png", true, false, nullptr);
  image_type missing("missing.png", true, false, nullptr);
  picture.FinishLoading();
  missing.FinishLoading();
  OVFile saved((folder / "saved").string());
  Save_png_image(&saved, &picture);
  std::string printed = testing::internal::GetCapturedStdout();
  // Decoded while the run's image library is bound: the stop releases it with the run.
  std::unique_ptr<image_type> expected(LoadImageNow(png, true, nullptr));
  std::unique_ptr<image_type> reloaded(LoadImageNow(ovtest::Read_file(folder / "saved.png"), false, nullptr));
  Stop();
  ResourceLoader::Destroyer(nullptr);

  ASSERT_NE(expected, nullptr);
  EXPECT_EQ(picture.DownloadStatus(), 2);
  const image_type& decoded = picture.Effective();
  EXPECT_EQ(decoded.width, expected->width);
  EXPECT_EQ(decoded.height, expected->height);
  EXPECT_EQ(Pixels(decoded), Pixels(*expected));
  EXPECT_EQ(missing.DownloadStatus(), 4);
  EXPECT_NE(printed.find("Resource [ missing.png ] could not be found!\n"), std::string::npos) << printed;

  ASSERT_NE(reloaded, nullptr) << printed;
  EXPECT_EQ(reloaded->width, expected->width) << "the decoded image is saved, not the empty record";
  EXPECT_EQ(reloaded->height, expected->height);
  // Decoders store the picture's top row last and savers write the first row as the top.
  EXPECT_EQ(Pixels(*reloaded), Rows_reversed(Pixels(*expected), expected->width));
}

}  // namespace
}  // namespace hosttest
