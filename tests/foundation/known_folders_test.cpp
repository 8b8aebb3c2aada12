// Well-known folders and named paths, with HOME, TMPDIR and the install-path file pointed into test folders.
#include <gtest/gtest.h>

#include "foundation/file.h"
#include "ov_test.h"
#include "scoped_env.h"

namespace {

using ovtest::ScopedEnv;
using ovtest::TempDir;
using ovtest::Write_file;

TEST(KnownFolders, PrefsPathIsMadeUnderHome) {
  TempDir home;
  ScopedEnv env("HOME", home.path().c_str());
  // Starting from an old path shows that the call replaces the contents rather than adding to
  // them.
  OVFile prefs("stale");
  EXPECT_TRUE(prefs.GetAppPrefsPath());
  EXPECT_EQ(prefs.Swizzle(), home.path() + "/.orvantium/");
  bool isDirectory = false;
  EXPECT_TRUE(prefs.Exists(&isDirectory));
  EXPECT_TRUE(isDirectory);
  OVFile user;
  EXPECT_TRUE(user.GetUserDataPath());
  EXPECT_TRUE(user == prefs);
}

TEST(KnownFolders, PrefsPathWithoutHomeIsEmpty) {
  // A null pointer covers a HOME that is not set, and "" one that is set but empty. The cast gives
  // both list items the same type, which the braced list needs.
  for (const char* value : {static_cast<const char*>(nullptr), ""}) {
    ScopedEnv env("HOME", value);
    OVFile prefs("stale");
    EXPECT_FALSE(prefs.GetAppPrefsPath());
    EXPECT_EQ(prefs.Swizzle(), "");
  }
  // No folder can be made beneath a regular file, even by root, whereas a read-only folder would
  // not stop root.
  TempDir dir;
  Write_file(dir / "file", "");
  ScopedEnv env("HOME", (dir / "file").c_str());
  OVFile prefs;
  EXPECT_FALSE(prefs.GetAppPrefsPath()) << "a HOME that is a file cannot hold the folder";
}

TEST(KnownFolders, InstallPathIsTheFirstLineOfTheInstallFile) {
  TempDir dir;
  // Only the text before the first line break counts: a carriage return at its end is dropped and
  // a closing slash is added if there is none. An empty first line gives an empty path, even when
  // a later line holds one.
  const std::pair<std::string, std::string> cases[] = {
      {"/opt/orvantium\nsecond line\n", "/opt/orvantium/"},
      {"/opt/orvantium/\r\n", "/opt/orvantium/"},
      {"/no/line/break", "/no/line/break/"},
      {"\n/opt/later\n", ""},
      {"", ""},
  };
  for (const auto& [contents, path] : cases) {
    Write_file(dir / "install", contents);
    ScopedEnv env(kInstallPathFileVariable, (dir / "install").c_str());
    OVFile install("stale");
    install.GetAppInstallPath();
    EXPECT_EQ(install.Swizzle(), path) << contents;
    OVFile system("stale");
    system.GetSystemDataPath();
    EXPECT_TRUE(system == install);
  }
  // A missing file must clear the old path as well, not leave it standing.
  ScopedEnv env(kInstallPathFileVariable, (dir / "missing").c_str());
  OVFile install("stale");
  install.GetAppInstallPath();
  EXPECT_EQ(install.Swizzle(), "");
}

TEST(KnownFolders, TempPathIsAWritableTmpdirOrVarTmp) {
  TempDir dir;
  OVFile temp;
  {
    ScopedEnv env("TMPDIR", dir.path().c_str());
    temp.GetTempPath();
    // A usable TMPDIR is taken over exactly as it was set.
    EXPECT_EQ(temp.Swizzle(), dir.path());
  }
  // The same object is used again, so the folder found above must be overwritten by the fallback
  // each time.
  for (const char* value : {static_cast<const char*>(nullptr), "", "/no/such/folder"}) {
    ScopedEnv env("TMPDIR", value);
    temp.GetTempPath();
    EXPECT_EQ(temp.Swizzle(), "/var/tmp/");
  }
}

// Each test starts with an empty named-path table.
class NamedPaths : public testing::Test {
 protected:
  // The table is reached through static functions and outlives a test, so it is cleared on both
  // sides to keep names from leaking in or out.
  void SetUp() override { Init_named_paths(); }
  void TearDown() override { Init_named_paths(); }
};

TEST_F(NamedPaths, FirstRegistrationWins) {
  OVFile out("untouched");
  EXPECT_FALSE(OVFile::GetNamedPath(out, "Fonts"));
  EXPECT_EQ(out.Swizzle(), "untouched");

  OVFile::SetNamedPath(OVFile("/first/"), "Fonts");
  OVFile::SetNamedPath(OVFile("/second/"), "Fonts");
  EXPECT_TRUE(OVFile::GetNamedPath(out, "Fonts"));
  EXPECT_EQ(out.Swizzle(), "/first/");

  // Registering a name as having no path also counts as its first registration: the later path is
  // ignored, and the lookup fails without touching its output.
  OVFile::SetNamedPathNone("Nothing");
  OVFile::SetNamedPath(OVFile("/late/"), "Nothing");
  out = OVFile("untouched");
  EXPECT_FALSE(OVFile::GetNamedPath(out, "Nothing"));
  EXPECT_EQ(out.Swizzle(), "untouched");
}

TEST_F(NamedPaths, PlayerComponentsUseInstallAndUserFolders) {
  TempDir home;
  Write_file(home / "install", "/opt/orv\n");
  // Both variables are in place before the registration, which builds its paths from the install
  // and user folders.
  ScopedEnv env_home("HOME", home.path().c_str());
  ScopedEnv env_install(kInstallPathFileVariable, (home / "install").c_str());
  OVFile::SetNamedPathComponentsPlayer();
  OVFile out;
  EXPECT_TRUE(OVFile::GetNamedPath(out, PATH_NAME_COMPONENTS_SYSTEM));
  EXPECT_EQ(out.Swizzle(), "/opt/orv/components/");
  EXPECT_TRUE(OVFile::GetNamedPath(out, PATH_NAME_COMPONENTS_USER));
  EXPECT_EQ(out.Swizzle(), home.path() + "/.orvantium/components/");
}

TEST_F(NamedPaths, PlayerComponentsWithoutInstallFileOrHome) {
  TempDir dir;
  ScopedEnv env_home("HOME", nullptr);
  ScopedEnv env_install(kInstallPathFileVariable, (dir / "missing").c_str());
  OVFile::SetNamedPathComponentsPlayer();
  OVFile out;
  EXPECT_TRUE(OVFile::GetNamedPath(out, PATH_NAME_COMPONENTS_SYSTEM));
  // With an empty install path only the relative part remains, so the name is still registered.
  EXPECT_EQ(out.Swizzle(), "components/");
  EXPECT_FALSE(OVFile::GetNamedPath(out, PATH_NAME_COMPONENTS_USER)) << "no user folder without HOME";
}

TEST_F(NamedPaths, StudioComponents) {
  OVFile::SetNamedPathComponentsStudio();
  OVFile out;
  EXPECT_TRUE(OVFile::GetNamedPath(out, "Components-System"));
  EXPECT_EQ(out.Swizzle(), "components/");
  EXPECT_FALSE(OVFile::GetNamedPath(out, "Components-User"));
}

}  // namespace
