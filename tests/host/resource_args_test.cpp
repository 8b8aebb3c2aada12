// The "-rm" and "-rp" groups right after the applet path, and cutting a path at its last '/'.
#include <cstring>
#include <string>
#include <vector>

#include "host/resource_args.h"
#include "host_fixture.h"

namespace hosttest {
namespace {

using Strings = std::vector<std::string>;

// Feeds made-up command lines to the two group parsers and checks their results, the arguments
// left over and the entries that reach the shared file mapper and resource finder. Parse returns
// one number per parser: the arguments it consumed, 0 when its group is not at the front, -1 when
// it refuses the count. The parsers move count_ and args_ forward as they consume, so Left
// describes the latest Parse only.
class ResourceArgsTest : public StartupTest {
 protected:
  // Runs both group parsers in start-up order; returns their results and keeps what is left.
  std::pair<int, int> Parse(const Strings& texts) {
    // Held in a member because Left still reads through args_ after Parse has returned.
    arguments_ = std::make_unique<Arguments>(texts);
    count_ = arguments_->count();
    args_ = arguments_->data();
    int mapping = ParseResourceMappingArg(count_, args_);
    // A refused mapping group ends the parse: the paths parser does not run and its result is
    // reported as 0.
    int paths = mapping < 0 ? 0 : ParseResourcePathsArg(count_, args_);
    return {mapping, paths};
  }
  Strings Left() const { return Texts(count_, args_); }
  static Strings Search_paths() {
    Strings paths;
    std::string path;
    for (int i = 0; CResourceFinder::Instance()->GetSearchPath(i, &path); i++) paths.push_back(path);
    return paths;
  }
  static std::string Mapped(const char* name) {
    // Stays in place when MapFile finds no entry, since its return value is not looked at.
    std::string path = "<unmapped>";
    FileMapper::Instance()->MapFile(name, &path);
    return path;
  }

  std::unique_ptr<Arguments> arguments_;
  int count_ = 0;
  char** args_ = nullptr;
};

TEST_F(ResourceArgsTest, MapsNamesToFilesAndSkipsItemsWithoutAComma) {
  // 4 is the group word, the count and both items: "b.wav" maps nothing but is still consumed.
  EXPECT_EQ(Parse({"-rm", "2", "a.jpg,/tmp/x.jpg", "b.wav", "rest"}), std::make_pair(4, 0));
  EXPECT_EQ(Left(), Strings{"rest"});
  EXPECT_EQ(Mapped("A.JPG"), "/tmp/x.jpg");
  EXPECT_EQ(Mapped("b.wav"), "<unmapped>");
}

TEST_F(ResourceArgsTest, SplitsAMappingAtItsFirstCommaAndKeepsTheFirstMappingOfAName) {
  EXPECT_EQ(Parse({"-rm", "3", "s.txt,/a,b", "x,/first", "X,/second"}), std::make_pair(5, 0));
  EXPECT_EQ(Mapped("s.txt"), "/a,b");
  EXPECT_EQ(Mapped("x"), "/first");
}

TEST_F(ResourceArgsTest, AddsSearchPathsInOrderAfterTheMappings) {
  EXPECT_EQ(Parse({"-rm", "1", "a,b", "-rp", "2", "/res", "/more", "-width", "3"}), std::make_pair(3, 4));
  EXPECT_EQ(Search_paths(), (Strings{"/res", "/more"}));
  EXPECT_EQ(Left(), (Strings{"-width", "3"}));
}

TEST_F(ResourceArgsTest, RecognisesTheGroupsOnlyRightAfterTheAppletInTheirOrder) {
  // The mapping parser runs first and meets "-rp", so it takes nothing; once "-rm" reaches the
  // front, its turn has passed.
  EXPECT_EQ(Parse({"-rp", "1", "/res", "-rm", "1", "x,y"}), std::make_pair(0, 3));
  EXPECT_EQ(Left(), (Strings{"-rm", "1", "x,y"}));
  EXPECT_EQ(Mapped("x"), "<unmapped>");
  EXPECT_EQ(Parse({"arg", "-rm", "1", "x,y"}), std::make_pair(0, 0));
  EXPECT_EQ(Left(), (Strings{"arg", "-rm", "1", "x,y"}));
  EXPECT_EQ(Parse({"-rm"}), std::make_pair(0, 0));
  EXPECT_EQ(Left(), Strings{"-rm"});
}

TEST_F(ResourceArgsTest, ACountOfZeroOrNoNumberConsumesTheGroupWord) {
  EXPECT_EQ(Parse({"-rm", "0", "-rp", "none", "x"}), std::make_pair(2, 2));
  EXPECT_EQ(Left(), Strings{"x"});
  EXPECT_TRUE(Search_paths().empty());
}

TEST_F(ResourceArgsTest, RefusesACountOutsideTheArgumentsThatFollow) {
  // The three huge counts all equal 1 modulo 2^32, so a narrowed value would fit the single item
  // "a,b" and be accepted.
  const Strings cases[] = {
      {"-rm", "-1", "a,b"}, {"-rm", "2", "a,b"}, {"-rm", "2147483647"}, {"-rm", "1"},
      // Counts beyond 32 bits are out of range, never read modulo 2^32 as a small count.
      {"-rm", "4294967297", "a,b"}, {"-rm", "-4294967295", "a,b"}, {"-rm", "18446744073709551617", "a,b"},
  };
  for (const Strings& c : cases) {
    EXPECT_EQ(Parse(c).first, -1) << c[1];
    EXPECT_EQ(Left(), c) << "nothing is consumed";
    EXPECT_EQ(Mapped("a"), "<unmapped>");
  }
  EXPECT_EQ(Parse({"-rp", "3", "/a", "/b"}), std::make_pair(0, -1));
  EXPECT_EQ(Left(), (Strings{"-rp", "3", "/a", "/b"}));
  EXPECT_TRUE(Search_paths().empty());
  EXPECT_EQ(Parse({"-rp", "2", "/a", "/b"}), std::make_pair(0, 4));
}

TEST(PathRemoveFileSpec, CutsAtTheLastSlash) {
  struct Case {
    const char* path;
    const char* folder;
    long cut;  // the position of the cut, -1 for none
  };
  const Case cases[] = {
      {"/tmp/a/b.ovvm", "/tmp/a", 6}, {"a/b", "a", 1}, {"/b.ovvm", "", 0},
      {"b.ovvm", "b.ovvm", -1},       {"dir/", "dir", 3}, {"", "", -1},
  };
  for (const Case& c : cases) {
    std::string text = c.path;
    // The cut is made in place, so it needs a writable copy; text keeps its old size, hence the
    // comparison as a C string.
    char* cut = PathRemoveFileSpec(text.data());
    EXPECT_STREQ(text.c_str(), c.folder) << c.path;
    EXPECT_EQ(cut ? cut - text.data() : -1, c.cut) << c.path;
  }
}

}  // namespace
}  // namespace hosttest
