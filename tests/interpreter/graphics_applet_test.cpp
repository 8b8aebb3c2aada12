// The hand-written applet graphics.txt, loaded from its packed file and run in-process, as the scene and
// picture services see it: how many objects its frames build, how its pictures instance them, the frozen
// shader call, the names from its debug file and the engine lock around each frame.
#include <string>
#include <vector>

#include "host/host_window.h"
#include "interpret_support.h"
#include "foundation/engine_lock.h"
#include "interpreter/interpret.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/debug_file.h"
#include "program/stmts.h"
#include "render/render_calls.h"
#include "render/object_identity.h"
#include "render/scene_objects.h"

namespace {

const std::string kApplet = std::string(OV_BUILD_DIR) + "/tests/applets/graphics.ovvm";

class GraphicsApplet : public runtimetest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    mainWindow = &window_;
  }
  void TearDown() override {
    mainWindow = nullptr;
    Release_assembled_tree();
    RuntimeTest::TearDown();
  }

  // Loads the applet and its debug file and runs its program; returns what it printed.
  std::string Run() {
    Bytecode_Init_files(kBytecodeContainerFiles);
    EXPECT_TRUE(Bytecode_Open_file(kApplet.c_str())) << kApplet;
    Init_assembler();
    syntax_tree_type* tree = Assemble();
    Bytecode_Close_file();
    EXPECT_TRUE(Debug_Open_File(Debug_file_path(kApplet).c_str()));
    Assemble_debug();
    Bytecode_Close_file();
    runtimetest::Outcome outcome = runtimetest::Outcome_of([tree] { Interpret(tree, 0, nullptr, 0x8000); });
    EXPECT_EQ(outcome.ending, runtimetest::Ending::returned) << outcome.output;
    Free_syntax_tree_method_data(tree);
    return outcome.output;
  }

  static int Count(render_call_kind_type kind) {
    int count = 0;
    for (const render_call_type& call : Render_calls()) count += call.kind == kind ? 1 : 0;
    return count;
  }

  OVHostWindow window_{true};                     // the host window of the run
  ovtest::TempDir home_;                          // an empty home folder: no settings
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};
};

// Four frames (three in the anim, one after it); the first builds the scene, the box at two sizes and the
// mover, and later frames build only their own scene object, taking the shapes from the cache.
TEST_F(GraphicsApplet, LaterFramesTakeTheirShapesFromTheCache) {
  EXPECT_EQ(Run(),
            "1 built after built 0.0000 0.0000 0.0000 1.0000 2.0000 3.0000\n"
            "2 after 1.0000 2.0000 3.0000\n"
            "3 after 1.0000 2.0000 3.0000\n"
            "4\n"
            "5.0000 5.0000 5.0000\n"
            "4 after 1.0000 2.0000 3.0000\n"
            "4\n");
  EXPECT_EQ(Count(new_object_call), 4 + 1 + 1 + 1);
  EXPECT_EQ(Count(draw_picture_call), 4);
  EXPECT_EQ(Count(inst_geom_object_call), 4 * 5) << "four shapes and the scene, each frame";
}

TEST_F(GraphicsApplet, TheSceneInstancesTheCachedBoxTwiceAndKeepsTheFrozenShaderCall) {
  Run();
  const object_decl_type* scene = geometry_scene_ptr->decl;
  EXPECT_STREQ(Index_decl_list(scene->id)->name, "scene");
  std::vector<const object_inst_type*> members;
  for (const object_inst_type* member = scene->first; member; member = member->next) members.push_back(member);
  ASSERT_EQ(members.size(), 4u);
  EXPECT_EQ(members[0]->decl, members[1]->decl) << "box(1) twice";
  EXPECT_NE(members[0]->decl, members[2]->decl) << "box(2)";
  EXPECT_STREQ(Index_decl_list(members[0]->decl->id)->name, "box");
  EXPECT_STREQ(Index_decl_list(members[3]->decl->id)->name, "mover");
  EXPECT_EQ(members[3]->trans.origin, (vector_type{1, 2, 3})) << "where the scene stood, not where mover went";
  ASSERT_TRUE(members[0]->attributes->is_set[shader_attribute]);
  const expr_type* level = members[0]->attributes->shader->method.param_stmts->assign.rhs;
  ASSERT_EQ(level->kind, scalar_lit);
  EXPECT_EQ(level->scalar_value, 0.25f) << "the value when box was called, not the 0.75 set after";
  EXPECT_FALSE(members[1]->attributes->is_set[shader_attribute]);
}

// A second run in the same process starts from an empty scene and cache, and frees the first run's scene,
// frozen shader calls included, after the first run's tree is gone.
TEST_F(GraphicsApplet, ASecondRunInTheSameProcessBuildsItsSceneAfresh) {
  std::string first = Run();
  Release_assembled_tree();
  EXPECT_EQ(Run(), first);
  EXPECT_EQ(Count(new_object_call), 4 + 1 + 1 + 1);
}

TEST_F(GraphicsApplet, EveryFrameIsDrawnUnderTheEngineLockAndTheSceneIsBuiltWithoutIt) {
  Run();
  for (const render_call_type& call : Render_calls()) {
    switch (call.kind) {
      case set_window_viewing_call:  // once to open the window, once for the frame
      case init_window_call:         // the window is opened or selected under the lock too
      case draw_picture_call:
      case next_object_group_call:
        EXPECT_TRUE(call.engine_locked) << call.kind;
        break;
      case new_object_call:
      case end_object_call:
      case inst_geom_object_call:
      case inst_geom_prim_call:
      case begin_object_group_call:
      case end_object_group_call:
        EXPECT_FALSE(call.engine_locked) << call.kind;
        break;
    }
  }
  ASSERT_TRUE(g_Lock.TryLock());
  g_Lock.Unlock();
}

}  // namespace
