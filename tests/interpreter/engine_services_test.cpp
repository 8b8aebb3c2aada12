// The engine services that the interpreter calls: the stop check, the console, the binding of
// engine-bound globals and the dispatch of native rows.
#include <pthread.h>

#include <string>
#include <vector>

#include "display/window_valid.h"
#include "host/console_io.h"
#include "host/host_stop.h"
#include "host/host_window.h"
#include "interpreter/interpret.h"
#include "host/resource_finder.h"
#include "interpreter/native_binding.h"
#include "natives/native_exec.h"
#include "natives/native_methods.h"
#include "platform/fake_device_host.h"
#include "program/applet_tags.h"
#include "program/bytecode_files.h"
#include "program/syntax_trees.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Ending;
using runtimetest::Outcome_of;

// Runs Is_window_valid on a thread of its own and tells whether it came back.
bool Returns_on_a_thread() {
  // Written by the other thread and read only after the join, which also keeps this variable alive
  // for as long as the thread can use it.
  bool returned = false;
  pthread_t thread;
  // Is_window_valid may end the thread that calls it, which would take the test down with it if
  // called directly. The flag is set only when the call comes back.
  auto body = [](void* flag) -> void* {
    Is_window_valid();
    *static_cast<bool*>(flag) = true;
    return nullptr;
  };
  EXPECT_EQ(pthread_create(&thread, nullptr, body, &returned), 0);
  pthread_join(thread, nullptr);
  return returned;
}

// The window is a local object, so the global pointer is cleared before the test ends and the
// object goes away.
TEST(StopCheck, ReturnsWhileTheHostWindowExists) {
  OVHostWindow window{true};
  mainWindow = &window;
  EXPECT_TRUE(Returns_on_a_thread());
  mainWindow = nullptr;
}

// A null mainWindow is what tells the check that the host has stopped. The test first fills each
// piece of applet state, so that every check afterwards shows something being released and not
// something that was empty all along.
TEST(StopCheck, EndsTheThreadAndReleasesTheAppletOnceTheHostHasStopped) {
  OVFakeDeviceHost devices;
  Set_device_host(&devices);
  Install_engine_stop_handler();
  mainWindow = nullptr;
  g_AppletInlineResources.Insert(std::string("a.txt"), std::string("bytes"));
  CResourceFinder::Instance()->AddSearchPath("/applet/resources");
  // A second pointer to the tree is kept because the stop only clears syntax_tree_ptr and does not
  // free the tree; the test frees it through this one.
  syntax_tree_type* tree = New_syntax_tree(root_tree);
  syntax_tree_ptr = tree;
  Bytecode_Init_files(0);  // an input that a failed load left open
  // Writes a small file in memory and opens it for reading, so that there is a current input for
  // the stop to close.
  OVVMFILE* text = Bytecode_OVFOPEN("text", "wbToMem");
  ovvm_printf(text, "bgn");
  Bytecode_OVFCLOSE(text);
  ASSERT_TRUE(Bytecode_Open_file("text"));
  EXPECT_FALSE(Returns_on_a_thread());
  EXPECT_EQ(Bytecode_current_file, nullptr) << "the stop closes it";
  EXPECT_EQ(g_AppletInlineResources.Find("a.txt"), nullptr);
  EXPECT_EQ(CResourceFinder::g_pInstance, nullptr) << "the next applet starts with no resource folders";
  EXPECT_EQ(syntax_tree_ptr, nullptr) << "the next applet's load releases the tree, and a stop then must not reach it";
  Free_syntax_tree(&tree);
  EXPECT_EQ(devices.cursor_calls, std::vector<std::string>{"show"}) << "a hidden cursor comes back";
  // The fake host is a local object, so it is taken out of use before it is destroyed.
  Set_device_host(nullptr);
}

// OVWrite fills in its format, while OVWriteString prints its text as it stands, so the %d in the
// second text comes out unchanged.
TEST(ConsoleService, WritesGoToStandardOutputAndReadsAreEmpty) {
  runtimetest::Outcome outcome = Outcome_of([] {
    OVWrite("%d-%s", 7, "x");
    OVWriteString(" text %d");
  });
  EXPECT_EQ(outcome.output, "7-x text %d");
  // The buffer starts with text in it, so an empty string afterwards proves that the read wrote
  // its terminator.
  char buffer[4] = {'a', 'b', 'c', '\0'};
  OVReadString(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "");
  char c = 0;
  OVReadChar(&c);
  EXPECT_EQ(c, '.');
  EXPECT_TRUE(OVIsWindowVisible());
}

// Numbers up to 24 index the model table directly; from 25 on, the render table is indexed by the
// number less 25. So 24 and 25 fall on either side of the split, and 82 lands in render entry 57.
TEST(NativeBinding, NumbersSplitIntoModelAndRenderKinds) {
  Init_exec_native();
  Set_native_data_index(24, 11);
  Set_native_data_index(25, 12);
  Set_native_data_index(25 + 57, 13);
  EXPECT_EQ(native_model_data_indices[24], 11);
  EXPECT_EQ(native_render_data_indices[0], 12);
  EXPECT_EQ(native_render_data_indices[57], 13);
  Init_exec_native();
  EXPECT_EQ(native_render_data_indices[0], 0) << "each run starts unbound";
}

// Three render numbers inside the range are refused, two of them with messages of their own. 83 is
// one past the highest number bound above, and -1 lies below the range.
TEST(NativeBinding, WithdrawnUnusedAndUnknownNumbersAreRefused) {
  runtimetest::Expect_internal_error([] { Set_native_data_index(25 + 14, 1); }, "Ahhh!!!  Not the logo!");
  runtimetest::Expect_internal_error([] { Set_native_data_index(25 + 15, 1); }, "Ahhh!!!  Not the frame!");
  runtimetest::Expect_bad_case([] { Set_native_data_index(25 + 24, 1); });
  EXPECT_EQ(Outcome_of([] { Set_native_data_index(83, 1); }).ending, Ending::other_error);
  EXPECT_EQ(Outcome_of([] { Set_native_data_index(-1, 1); }).ending, Ending::other_error);
}

TEST(NativeDispatch, RowsOutsideTheTableNeedANewerPlayer) {
  Init_exec_native();
  // The table ends with a row that has no name. Counting up to it checks that the declared number
  // of methods matches the table.
  int32_t rows = 0;
  while (g_NativeMethods[rows].name) rows++;
  EXPECT_EQ(s_cNumNativeMethods, rows);
  EXPECT_EQ(Outcome_of([] { Exec_native_method(-1); }).ending, Ending::other_error);
  // The count is itself the index of the closing row, so this is the first number that must be
  // refused.
  EXPECT_EQ(Outcome_of([rows] { Exec_native_method(rows); }).ending, Ending::other_error);
}

}  // namespace
