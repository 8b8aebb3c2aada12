// Runs of the applet tool through the shell, with HOME in the test's own folder, for the tool tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "ov_test.h"

// How a command ended and what it wrote.
struct Outcome {
  int status;       // the exit status; -1 when it did not exit
  std::string out;  // standard output
  std::string err;  // standard error
};

// Runs ovvm with the arguments (shell words, quoted by the caller), HOME at dir and no alert boxes; its
// outputs go to files in dir.
inline Outcome Run_ovvm(const ovtest::TempDir& dir, const std::string& arguments) {
  std::string out = dir / "out.txt";
  std::string err = dir / "err.txt";
  std::string command = "HOME='" + dir.path() + "' OV_NO_ALERTS=1 '" + std::string(OVVM_PROGRAM) + "' " +
                        arguments + " >'" + out + "' 2>'" + err + "'";
  int raw = std::system(command.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ovtest::Read_file(out), ovtest::Read_file(err)};
}

// Packs a program text into dir/name.ovvm and returns its path; fails the test when pack fails.
inline std::string Pack_applet(const ovtest::TempDir& dir, const std::string& name, const std::string& text) {
  ovtest::Write_file(dir / (name + ".txt"), text);
  std::string applet = dir / (name + ".ovvm");
  Outcome run = Run_ovvm(dir, "pack '" + dir / (name + ".txt") + "' -o '" + applet + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  return applet;
}
