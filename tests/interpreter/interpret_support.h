// Helpers for tests that run whole programs: a tree builder, a headless host window, settings read from an
// empty home folder, and a run through Interpret that reports how it ended and what it printed.
#pragma once

#include <string>
#include <vector>

#include "../foundation/scoped_env.h"
#include "display/video_windows.h"
#include "host/host_window.h"
#include "host/standard_arguments.h"
#include "interpreter/interpret.h"
#include "program/decl_attributes.h"
#include "program/syntax_trees.h"
#include "render/render_state.h"
#include "runtime_test_support.h"
#include "tree_builder.h"

namespace runtimetest {

class InterpretTest : public RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Init_standard_arguments();
    rendering = false;
    mainWindow = &window_;
  }

  // The video windows close and the video layer starts afresh with the next run, as between the player's
  // runs: a run that ended inside a picture has already closed them, and its rasterisers with them.
  void TearDown() override {
    Cleanup_video(nullptr);
    ResetInitVideo();
    mainWindow = nullptr;
    rendering = false;
    Init_standard_arguments();
    RuntimeTest::TearDown();
  }

  // Runs the program built so far with the given arguments.
  Outcome Run(const std::vector<std::string>& args = {}) {
    std::vector<std::string> texts = args;
    std::vector<char*> argv;
    for (std::string& text : texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    syntax_tree_type* tree = b.Tree();
    Outcome outcome =
        Outcome_of([&] { Interpret(tree, static_cast<int>(texts.size()), argv.data(), 0x8000); });
    Free_syntax_tree_method_data(tree);
    return outcome;
  }

  // The standard output of a run that must end normally.
  std::string Output(const std::vector<std::string>& args = {}) {
    Outcome outcome = Run(args);
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output;
    return outcome.output;
  }

  // Gives a statement a source line, as the debug file does.
  static stmt_type* At(int32_t line, stmt_type* stmt) {
    stmt_info_type* info = New_stmt_info();
    info->line = line;
    Set_stmt_info(stmt, info);
    return stmt;
  }

  // A global bound to an engine-bound global's number.
  decl_type* Native_var(decl_kind_type kind, const char* name, int32_t number) {
    decl_type* decl = b.Var(kind, name);
    decl->data.is_native = true;
    decl->data.native_index = number;
    return decl;
  }

  // Places a named declaration in an include file, as the debug file does.
  static decl_type* In_include(int32_t include, decl_type* decl) {
    Get_decl_info(decl)->include_index = include;
    return decl;
  }

  TreeBuilder b;                                  // the program
  OVHostWindow window_{true};                     // the host window of the run
  ovtest::TempDir home_;                          // an empty home folder: no settings
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};
};

}  // namespace runtimetest
