// The component loader over index files in temporary folders (install path and HOME redirected) and a
// fixture component library: search order and versions, index syntax, path queries, loading and counting.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "../foundation/scoped_env.h"
#include "foundation/file.h"
#include "host/component_index.h"
#include "host/component_load.h"
#include "ov_test.h"

namespace {

// Whether the library at path is loaded in this process now.
bool Is_loaded(const std::string& path) {
  // RTLD_NOLOAD gives a handle only when the library is already loaded, but that handle counts as
  // a reference. It is closed at once; otherwise the probe itself would keep the library in memory
  // and spoil later checks.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

// A component record with a library file.
std::string Record(const std::string& name, int version, const std::string& library) {
  // The line end after the closing word matters: a last line without one is not read, and the
  // record would be dropped.
  return "component= " + name + "\n\tversion= " + std::to_string(version) + "\n\tinstalled_local= library;" +
         library + "\ncomponentend\n";
}

// Gives each test its own install, system and user folders and a loader whose components report to
// counter_. Tests write index files with Index and Record, copy real libraries in with Install,
// and then query or load by name.
class ComponentLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The environment variables are already redirected by the members, so the named paths start
    // from the temporary folders; the system and user paths are then set explicitly.
    Init_named_paths();
    for (const std::string& dir : {install_, system_, user_}) std::filesystem::create_directories(dir);
    ovtest::Write_file(home_ / "install_path", install_ + "\n");
    OVFile::SetNamedPath(OVFile(system_ + "/"), PATH_NAME_COMPONENTS_SYSTEM);
    OVFile::SetNamedPath(OVFile(user_ + "/"), PATH_NAME_COMPONENTS_USER);
    ComponentHostTable host = {};
    host.version = 2;
    // The counter's address travels as an integer to the fixture library, which casts it back and
    // writes through it. It must stay valid until the last component has shut down.
    host.reserved = reinterpret_cast<intptr_t>(&counter_);
    component_load_init(&host);
  }
  void TearDown() override {
    // Runs before the members are destroyed, so components still loaded can write to counter_ as
    // they shut down. Some tests have already shut the loader down, so this has to work a second
    // time with nothing loaded.
    component_load_shutdown(nullptr);
    Init_component_load();
    Init_named_paths();
  }

  // Writes the index of a folder.
  static void Index(const std::string& dir, const std::string& text) {
    ovtest::Write_file(dir + "/" + kComponentIndexName, text);
  }
  // Copies a fixture library into a folder; its new path.
  static std::string Install(const std::string& dir, const char* library, const std::string& name) {
    // Overwriting is allowed because a test may install the same name again in each round of a
    // loop.
    std::filesystem::copy_file(library, dir + "/" + name, std::filesystem::copy_options::overwrite_existing);
    return dir + "/" + name;
  }
  static std::string Path_of(const char* name, const char* kind) {
    char buffer[512];
    int32_t size = component_get_path(name, kind, buffer, sizeof buffer);
    // The returned size includes the terminator, so a found path is above 0, and 0 becomes an
    // empty string.
    return size > 0 ? std::string(buffer) : "";
  }

  // The order of these members matters: the environment and folder strings are built from home_,
  // and on destruction the variables are restored before the folder goes away.
  ovtest::TempDir home_;
  ovtest::ScopedEnv env_home_{"HOME", home_.path().c_str()};
  ovtest::ScopedEnv env_install_{kInstallPathFileVariable, (home_ / "install_path").c_str()};
  std::string install_ = home_ / "install";
  std::string system_ = home_ / "system";
  std::string user_ = home_ / "user";
  int32_t counter_ = 0;  // the fixture adds 1 per init and 100 per shutdown
};

TEST_F(ComponentLoaderTest, TheHighestVersionWinsAndOfEqualOnesTheEarlierDirectory) {
  // The folders rank install, system, user. For imagelib version 3 in the system folder beats 2
  // and 1 although install comes earlier; for equal both have version 2, so the install folder's
  // first.so stays. Names match without regard to case.
  Index(install_, Record("imagelib", 2, "a.so") + Record("equal", 2, "first.so"));
  Index(system_, Record("ImageLib", 3, "b.so") + Record("EQUAL", 2, "second.so"));
  Index(user_, Record("imagelib", 1, "c.so"));
  EXPECT_EQ(component_current_version("imagelib"), 3);
  EXPECT_EQ(Path_of("IMAGELIB", "library"), system_ + "/b.so");
  EXPECT_EQ(Path_of("equal", "library"), install_ + "/first.so");
  EXPECT_EQ(component_current_version("missing"), 0);
  // Names are listed in upper case and sorted order, each entry followed by a blank, the last one
  // too.
  EXPECT_EQ(currently_installed_components(), "EQUAL:2 IMAGELIB:3 ");
}

TEST_F(ComponentLoaderTest, IndexSyntax) {
  Index(install_,
        "version= 9\n"                           // before any record: ignored
        "Component=imagelib\r\n"                 // case-blind key; CR LF gives an empty line
        "  VERSION = 4x\r"
        "\tinstalled_local= library ; lib/x.so\n"  // blanks around ';'
        "installed_local= library;other.so\n"      // the first file of a kind wins
        "installed_local= Library;upper.so\n"      // kinds are exact
        "installed_local= readme.txt\n"            // one word: kind and file
        "installed_local= ;nokind\n"
        "installed_local= nofile;\n"
        "installed_local= up;../escape.so\n"
        "installed_local= abs;/etc/passwd\n"
        "colour= blue\n"
        "ComponentEnd\n"
        "component= dropped\nversion= 1\ncomponentend");  // no line end: the record is dropped
  // The version 4x is read up to the first character that is not a digit, giving 4; the 9 before
  // the record has no effect.
  EXPECT_EQ(component_current_version("IMAGELIB"), 4);
  EXPECT_EQ(Path_of("imagelib", "library"), install_ + "/lib/x.so");
  EXPECT_EQ(Path_of("imagelib", "Library"), install_ + "/upper.so");
  EXPECT_EQ(Path_of("imagelib", "readme.txt"), install_ + "/readme.txt");
  // An empty kind, an empty file name, a path that climbs out with .. and an absolute path give no
  // result, so paths from an index stay below the index's own folder.
  for (const char* kind : {"", "nofile", "up", "abs"}) EXPECT_EQ(Path_of("imagelib", kind), "") << kind;
  EXPECT_EQ(component_current_version("dropped"), 0);
}

TEST_F(ComponentLoaderTest, PathQueriesGiveTheSizeNeeded) {
  Index(install_, Record("kit", 1, "kit.so"));
  std::string path = install_ + "/kit.so";
  // The needed size counts the terminating zero.
  int32_t needed = int32_t(path.size()) + 1;
  // Without a buffer the call only measures, whatever capacity is passed.
  EXPECT_EQ(component_get_path("kit", "library", nullptr, 1000), needed);
  char buffer[512];
  std::memset(buffer, 'x', sizeof buffer);
  // One byte too few: the caller still learns the full size and can repeat the call with enough
  // room, as the next one does.
  EXPECT_EQ(component_get_path("kit", "library", buffer, uint32_t(needed - 1)), needed);
  EXPECT_EQ(buffer[0], 'x') << "too small: nothing copied";
  EXPECT_EQ(component_get_path("kit", "library", buffer, uint32_t(needed)), needed);
  EXPECT_EQ(std::string(buffer), path);
  EXPECT_EQ(component_get_path("kit", "data", buffer, sizeof buffer), 0);
  EXPECT_EQ(component_get_path("none", "library", buffer, sizeof buffer), 0);
}

TEST_F(ComponentLoaderTest, LoadTwiceUnloadOnceThenShutDown) {
  std::string library = Install(user_, COMPONENT_ACCEPTING, "fixture.so");
  Index(user_, Record("fixture", 1, "fixture.so"));
  // 3 is the interface version the fixture library reports; a different number makes the load
  // fail.
  void* first = component_load("fixture", 0, 3);
  ASSERT_NE(first, nullptr);
  // A second load under another spelling finds the same record, adds a reference and does not run
  // init again. The unload below returns the 1 reference that is left, so the component remains
  // usable.
  EXPECT_EQ(component_load("FIXTURE", 0, 3), first);
  EXPECT_EQ(counter_, 1) << "init once";
  EXPECT_EQ(static_cast<LoadedComponent*>(first)->references, 2);
  EXPECT_EQ(component_unload(first), 1);
  auto answer = reinterpret_cast<int32_t (*)()>(component_get_proc(first, "fixture_answer"));
  ASSERT_NE(answer, nullptr);
  EXPECT_EQ(answer(), 42);
  EXPECT_EQ(component_get_proc(first, "no_such_symbol"), nullptr);
  EXPECT_TRUE(Is_loaded(library));
  component_load_shutdown(nullptr);
  // 1 from init and 100 from shutdown. The shutdown of the loader ends the component although one
  // reference was still held.
  EXPECT_EQ(counter_, 101) << "shut down once";
  EXPECT_TRUE(gs_NameToComponent.empty());
  EXPECT_FALSE(Is_loaded(library));
}

// A component whose shutdown unloads another one it loaded: whichever of the two the shutdown walk meets
// first, each is shut down once and no freed component is touched.
TEST_F(ComponentLoaderTest, ShutdownOfAComponentThatUnloadsItsDependency) {
  // Both roles are tried under both names, so the component that loads the other comes first in
  // name order in one case and second in the other.
  struct Case {
    const char* user;        // the component that loads the other
    const char* dependency;
  } cases[] = {{"alpha", "beta"}, {"beta", "alpha"}};
  for (const Case& c : cases) {
    counter_ = 0;
    Install(user_, COMPONENT_ACCEPTING, "alpha.so");
    Install(user_, COMPONENT_ACCEPTING, "beta.so");
    Index(user_, Record("alpha", 1, "alpha.so") + Record("beta", 1, "beta.so"));
    void* user = component_load(c.user, 0, 3);
    ASSERT_NE(user, nullptr) << c.user;
    // The call makes the user component load the other through the loader's table and keep the
    // handle; its own shutdown later unloads it from inside the loader's shutdown walk.
    auto depend = reinterpret_cast<bool (*)(const char*)>(component_get_proc(user, "fixture_depend_on"));
    ASSERT_NE(depend, nullptr);
    ASSERT_TRUE(depend(c.dependency)) << c.dependency;
    EXPECT_EQ(gs_NameToComponent.size(), 2u);
    component_load_shutdown(nullptr);
    // Two inits and two shutdowns give 2 · 1 + 2 · 100 = 202; a component shut down twice would
    // give 302.
    EXPECT_EQ(counter_, 202) << c.user << ": each initialised and shut down once";
    EXPECT_TRUE(gs_NameToComponent.empty()) << c.user;
    EXPECT_FALSE(Is_loaded(user_ + "/alpha.so"));
    EXPECT_FALSE(Is_loaded(user_ + "/beta.so"));
  }
}

TEST_F(ComponentLoaderTest, AWrongInterfaceOrARefusedInitUnloadsTheLibrary) {
  std::string accepting = Install(install_, COMPONENT_ACCEPTING, "accepting.so");
  std::string refusing = Install(install_, COMPONENT_REFUSING, "refusing.so");
  Index(install_, Record("accepting", 1, "accepting.so") + Record("refusing", 1, "refusing.so") +
                      Record("absent", 1, "absent.so"));
  // The interface is checked before init, so the mismatch of 2 against 3 leaves the counter at 0.
  EXPECT_EQ(component_load("accepting", 0, 2), nullptr);
  EXPECT_EQ(counter_, 0) << "init is not called";
  EXPECT_FALSE(Is_loaded(accepting));
  EXPECT_EQ(component_load("refusing", 0, 3), nullptr);
  // Here init ran and returned false. The value is 1 and not 101, so a component that refuses is
  // unloaded without a call to its shutdown.
  EXPECT_EQ(counter_, 1);
  EXPECT_FALSE(Is_loaded(refusing));
  // absent is listed in the index but has no library file, while unknown is not listed at all;
  // both fail and leave no entry behind.
  EXPECT_EQ(component_load("absent", 0, 3), nullptr);
  EXPECT_EQ(component_load("unknown", 0, 3), nullptr);
  EXPECT_TRUE(gs_NameToComponent.empty());
}

TEST_F(ComponentLoaderTest, NothingIsReadFromTheWorkingFolder) {
  // Takes away the configured install folder, so that only the relative components path set below
  // could point into the working folder.
  std::filesystem::remove(home_ / "install_path");
  Init_named_paths();
  OVFile::SetNamedPathComponentsStudio();  // "components/", relative
  std::string work = home_ / "work";
  std::filesystem::create_directories(work + "/components");
  // Two decoys, one in the working folder and one in its components folder; either would appear in
  // the list if a relative path were followed.
  Index(work, Record("here", 1, "x.so"));
  Index(work + "/components", Record("below", 1, "x.so"));
  std::filesystem::create_directories(home_ / ".orvantium");
  // The list has an empty line, a line of blanks, two relative folders and one absolute folder
  // with trailing blanks. Only the last counts, and its blanks are cut off.
  ovtest::Write_file(home_ / ".orvantium/ComponentSearch", "\n   \ncomponents\n./\n" + user_ + "  \n");
  Index(user_, Record("searched", 5, "s.so"));
  std::filesystem::path before = std::filesystem::current_path();
  // The working folder belongs to the whole process, so the result is stored and the old folder
  // restored before anything is checked or the temporary folder is removed.
  std::filesystem::current_path(work);
  std::string installed = currently_installed_components();
  std::filesystem::current_path(before);
  EXPECT_EQ(installed, "SEARCHED:5 ") << "only the absolute directory of ComponentSearch";
}

// A sink for the index writer: user is the string to add to, and returning true asks for the next
// line.
bool Append_line(void* user, const char* bytes, size_t length) {
  static_cast<std::string*>(user)->append(bytes, length);
  return true;
}
bool Refuse_second_line(void* user, const char* bytes, size_t length) {
  auto* text = static_cast<std::string*>(user);
  // Accepts the first line only: once the text is not empty, the sink reports failure.
  if (!text->empty()) return false;
  text->append(bytes, length);
  return true;
}

TEST(ComponentIndex, WrittenRecordsReadBack) {
  std::string text;
  // A map is sorted by key, so the data line is written before the library line, whatever the
  // order here.
  std::map<std::string, std::string> files = {{"library", "lib.so"}, {"data", "d.bin"}};
  ASSERT_TRUE(write_component_index_entry("KIT", 7, files, Append_line, &text));
  EXPECT_EQ(text, "component= KIT\n\tversion= 7\n\tinstalled_local= data;d.bin\n\tinstalled_local= library;lib.so\n"
                  "componentend\n");
  ovtest::TempDir dir;
  ovtest::Write_file(dir / "index", text);
  ComponentFileReader reader;
  ASSERT_TRUE(reader.Open(OVFile(dir / "index")));
  std::string name;
  int version = 0;
  std::map<std::string, std::string> read;
  ASSERT_TRUE(reader.ReadComponent(name, version, read));
  EXPECT_EQ(name, "KIT");
  EXPECT_EQ(version, 7);
  EXPECT_EQ(read, files);
  // There is one record, so a second read finds the end and returns false, which is how a reading
  // loop stops.
  EXPECT_FALSE(reader.ReadComponent(name, version, read));
  std::string partial;
  // The writer passes one line at a time and gives up at the first refusal. Lines already
  // delivered are not taken back, so the caller is left with a partial record.
  EXPECT_FALSE(write_component_index_entry("KIT", 7, files, Refuse_second_line, &partial));
  EXPECT_EQ(partial, "component= KIT\n");
}

}  // namespace
