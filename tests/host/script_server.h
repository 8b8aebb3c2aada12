// A test suite's HTTP server on 127.0.0.1: a Python script in tests/host that prints its port, then serves
// until the suite ends.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "host/http_request.h"
#include "ov_test.h"

class ScriptServerTest : public ::testing::Test {
 protected:
  // Starts tests/host/<script> and reads its port from its first line.
  static void Start_server(const char* script) {
    int pipe_fds[2];
    ASSERT_EQ(pipe(pipe_fds), 0);
    server_pid_ = fork();
    ASSERT_GE(server_pid_, 0);
    if (server_pid_ == 0) {
      dup2(pipe_fds[1], STDOUT_FILENO);
      close(pipe_fds[0]);
      close(pipe_fds[1]);
      std::string path = std::string(OV_SOURCE_DIR "/tests/host/") + script;
      execlp("python3", "python3", path.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(pipe_fds[1]);
    FILE* out = fdopen(pipe_fds[0], "r");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fscanf(out, "%d", &port_), 1) << script << " did not start";
    std::fclose(out);
  }
  static void TearDownTestSuite() {
    if (server_pid_ <= 0) return;
    kill(server_pid_, SIGTERM);
    waitpid(server_pid_, nullptr, 0);
    server_pid_ = -1;
  }

  static std::string Url(const std::string& path) { return "http://127.0.0.1:" + std::to_string(port_) + path; }

  // The status once the request has ended (3, 4 or 5); the test's own time-out is the only clock.
  static int Final_status(IHttpRequest* request) {
    for (;;) {
      int status = request->GetStatus();
      if (status >= 3) return status;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  static inline pid_t server_pid_ = -1;
  static inline int port_ = 0;
};
