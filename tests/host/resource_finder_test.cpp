// The resource finder's list and its search below the listed folders.
#include "host/resource_finder.h"

#include <sys/stat.h>
#include <unistd.h>

#include "ov_test.h"

namespace {

using ovtest::TempDir;

// Exercises the shared resource finder, first the edits of its path list, then searches over
// temporary folder trees. A search test builds its tree, adds the roots and checks which folder
// the finder reports for a name. The finder outlives a single test, so TearDown destroys it and
// the next call of Instance starts with an empty list.
class ResourceFinderTest : public ::testing::Test {
 protected:
  void TearDown() override { CResourceFinder::Destroy(); }

  std::vector<std::string> Paths() {
    std::vector<std::string> paths;
    std::string path;
    for (int i = 0; CResourceFinder::Instance()->GetSearchPath(i, &path); i++) paths.push_back(path);
    return paths;
  }

  // Makes one level only, so parents must be made first. A failed ASSERT leaves just this helper;
  // the calling test goes on.
  void Make_folder(const std::string& path) { ASSERT_EQ(mkdir(path.c_str(), 0700), 0) << path; }
};

TEST_F(ResourceFinderTest, ListOperations) {
  CResourceFinder* finder = CResourceFinder::Instance();
  std::string folder;
  EXPECT_FALSE(finder->FindFileInDirTree("a.png", &folder)) << "an empty list finds nothing";
  // Empty pieces between semicolons are dropped, giving "a" and "b"; the "a" added next is kept as
  // a duplicate.
  finder->AddPaths(";a;;b;");
  finder->AddSearchPath("a");
  EXPECT_EQ(Paths(), (std::vector<std::string>{"a", "b", "a"}));
  std::string out = "unchanged";
  EXPECT_FALSE(finder->GetSearchPath(3, &out));
  EXPECT_FALSE(finder->GetSearchPath(-1, &out));
  EXPECT_EQ(out, "unchanged");
  EXPECT_FALSE(finder->RemoveSearchPath(3));
  EXPECT_TRUE(finder->RemoveSearchPath(0));
  EXPECT_EQ(Paths(), (std::vector<std::string>{"b", "a"}));
  finder->ClearPaths();
  EXPECT_EQ(finder->GetNumSearchPaths(), 0);
  // From here the test goes through Instance again, because finder was obtained before the
  // Destroy.
  CResourceFinder::Destroy();
  EXPECT_EQ(CResourceFinder::g_pInstance, nullptr);
  EXPECT_EQ(CResourceFinder::Instance()->GetNumSearchPaths(), 0);
}

TEST_F(ResourceFinderTest, SearchOrder) {
  TempDir first, second;
  Make_folder(first / "sub");
  Make_folder(first / "sub/deeper");
  ovtest::Write_file(first / "sub/deeper/a.png", "first");
  ovtest::Write_file(second / "a.png", "second");
  ovtest::Write_file(first / "top.png", "top");
  ovtest::Write_file(first / "sub/top.png", "lower");
  Make_folder(second / "img");
  ovtest::Write_file(second / "img/b.png", "b");
  CResourceFinder* finder = CResourceFinder::Instance();
  finder->AddSearchPath(first.path());
  finder->AddSearchPath(second.path());
  struct Case {
    const char* name;
    std::string folder;  // empty: not found
  } cases[] = {
      {"a.png", first / "sub/deeper"},   // the first path's subfolder beats the second path
      {"top.png", first.path()},         // directly in a path beats deeper in it
      {"img/b.png", second.path()},      // a name with '/' names a path below the folder
      {"sub", first.path()},             // a folder of that name counts
      {"missing.png", ""},
  };
  for (const Case& c : cases) {
    // Fresh for each case, so a name that is not found must leave it empty to match.
    std::string folder;
    EXPECT_EQ(finder->FindFileInDirTree(c.name, &folder), !c.folder.empty()) << c.name;
    EXPECT_EQ(folder, c.folder) << c.name;
  }
  EXPECT_FALSE(finder->FindFileInDirTree("a.png", nullptr)) << "no output string";
}

TEST_F(ResourceFinderTest, LinkedFoldersAreNotDescended) {
  TempDir root, target;
  // The file lies outside the root and can be reached only through the link, so finding it would
  // mean the link was followed.
  ovtest::Write_file(target / "linked.png", "x");
  ASSERT_EQ(symlink(target.path().c_str(), (root / "link").c_str()), 0);
  CResourceFinder::Instance()->AddSearchPath(root.path());
  std::string folder;
  EXPECT_FALSE(CResourceFinder::Instance()->FindFileInDirTree("linked.png", &folder));
}

TEST_F(ResourceFinderTest, DescentStopsAtDepthLimit) {
  TempDir root;
  std::string deep = root.path();
  // Puts the file 70 folders below the root. The test needs the finder's limit to be lower than
  // that; raising the limit past it means deepening this tree too.
  for (int i = 0; i < 70; i++) {
    deep += "/d";
    Make_folder(deep);
  }
  ovtest::Write_file(deep + "/far.png", "x");
  CResourceFinder::Instance()->AddSearchPath(root.path());
  std::string folder;
  EXPECT_FALSE(CResourceFinder::Instance()->FindFileInDirTree("far.png", &folder));
}

}  // namespace
