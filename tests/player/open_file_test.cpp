// The open dialog's filter and the engine's argument vector for an applet the user opens.
#include <cstring>
#include <string>

#include "ov_test.h"
#include "player/engine_arguments.h"
#include "player/open_dialog.h"

namespace playertest {
namespace {

TEST(OpenDialogFilter, ShowsFoldersAndAppletNamesInAnyCaseOnly) {
  struct Case {
    const char* name;
    bool is_folder;
    bool shown;
  };
  // A folder is shown whatever its name; a file needs the whole ending, dot included, at its very
  // end, so "ovvm" and "a.ovvm.txt" stay hidden.
  const Case cases[] = {
      {"a.ovvm", false, true},  {"A.OVVM", false, true},     {"b.OvVm", false, true},
      {"folder", true, true},   {"x.txt", true, true},       {"a.txt", false, false},
      {"ovvm", false, false},   {"a.ovvm.txt", false, false}, {"a.ovv", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) EXPECT_EQ(FilterProc(c.name, c.is_folder), c.shown) << c.name;
}

TEST(AppletArguments, APathIsOneArgumentWhateverItHolds) {
  // The spaces, quotes and "-rm" group would become several arguments if the path were ever split
  // as a command line.
  const std::string path = "/tmp/my applets/a\" -rm 1 x,/etc/passwd \"b.ovvm";
  EngineArguments arguments(Applet_words(path));
  // Asserted, since the indexing below relies on two words; the closing null at index 2 is not
  // counted.
  ASSERT_EQ(arguments.Count(), 2);
  EXPECT_STREQ(arguments.Vector()[0], kProgramWord);
  EXPECT_EQ(arguments.Vector()[1], path);
  EXPECT_EQ(arguments.Vector()[2], nullptr);
  EXPECT_EQ(Command_line_text(path), "Orvantium3D \"" + path + "\"");
}

}  // namespace
}  // namespace playertest
