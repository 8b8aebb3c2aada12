// FileMapper: mappings without case, the first mapping wins, mapping files and the one instance.
#include "foundation/file_mapper.h"

#include <gtest/gtest.h>

#include <string>

#include "ov_test.h"

namespace {

using ovtest::TempDir;
using ovtest::Write_file;

using Map = std::map<std::string, std::string>;

// Each test starts and ends without an instance.
class Mapper : public testing::Test {
 protected:
  // The instance is a process-wide static, so mappings left by one test would win over those of
  // the next. Destroying when none exists is allowed.
  void SetUp() override { FileMapper::Destroy(); }
  void TearDown() override { FileMapper::Destroy(); }

  // The mappings of a mapping file with the given contents, read into a fresh mapper.
  Map Mappings_of(const std::string& contents, const std::vector<std::string>& names, bool* parsed) {
    // Each call overwrites the same file, so a test can parse several contents in turn.
    Write_file(dir_ / "map.txt", contents);
    // A local mapper, separate from the shared instance, so results of an earlier call can't mix
    // in.
    FileMapper mapper;
    *parsed = mapper.ParseFile((dir_ / "map.txt").c_str());
    Map found;
    for (const std::string& name : names) {
      std::string path;
      // Only names that are mapped enter the result. A name mapped to an empty path is therefore
      // present with "", while an unknown one is absent.
      if (mapper.MapFile(name.c_str(), &path)) found[name] = path;
    }
    // Copied into the fixture, because the mapper ends with this function.
    inline_ = mapper.GetInlineFiles();
    return found;
  }

  TempDir dir_;
  Map inline_;
};

TEST_F(Mapper, NamesCompareWithoutCaseAndTheFirstMappingWins) {
  FileMapper* mapper = FileMapper::Instance();
  EXPECT_EQ(FileMapper::Instance(), mapper);
  EXPECT_FALSE(mapper->IsMapped());
  mapper->AddMapping("Images/A.PNG", "/local/a.png");
  // Differs from the line above only in case, so it counts as the same name and loses to the first
  // mapping.
  mapper->AddMapping("images/a.png", "/local/other.png");
  EXPECT_TRUE(mapper->IsMapped());

  std::string path = "untouched";
  EXPECT_TRUE(mapper->MapFile("images/a.png", &path));
  EXPECT_EQ(path, "/local/a.png");
  EXPECT_TRUE(mapper->MapFile("IMAGES/A.png", &path));
  EXPECT_EQ(path, "/local/a.png");
  // Reset so that the failed lookup can be seen to leave the output alone.
  path = "untouched";
  EXPECT_FALSE(mapper->MapFile("images/b.png", &path));
  EXPECT_EQ(path, "untouched");
}

// This overload answers false even for a mapped name and reports only the length: 6 for /12345,
// without a terminator. Length 0 means that there is no mapping.
TEST_F(Mapper, LengthQueryWritesNothing) {
  FileMapper* mapper = FileMapper::Instance();
  mapper->AddMapping("a", "/12345");
  char buffer[8] = "keep";
  unsigned long length = 99;
  EXPECT_FALSE(mapper->MapFile("A", buffer, &length));
  EXPECT_EQ(length, 6u);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_FALSE(mapper->MapFile("b", buffer, &length));
  EXPECT_EQ(length, 0u);
}

// The whole list is stored unsplit under one reserved name, so the first-wins rule applies to it
// too. The second call still returns true, though its paths are dropped.
TEST_F(Mapper, ResourcePathsUseTheReservedName) {
  FileMapper* mapper = FileMapper::Instance();
  EXPECT_TRUE(mapper->AddResourcePaths("/first:/second"));
  EXPECT_TRUE(mapper->AddResourcePaths("/ignored"));
  EXPECT_TRUE(mapper->IsMapped());
  std::string paths;
  EXPECT_TRUE(mapper->MapFile(FileMapper::kSearchPathsName, &paths));
  EXPECT_EQ(paths, "/first:/second");
}

TEST_F(Mapper, DestroyForgetsTheInstance) {
  FileMapper::Instance()->AddMapping("a", "/a");
  FileMapper::Destroy();
  EXPECT_EQ(FileMapper::g_pFileMapperInstance, nullptr);
  std::string path;
  // Asking again after Destroy builds a new, empty mapper.
  EXPECT_FALSE(FileMapper::Instance()->MapFile("a", &path));
  FileMapper::Destroy();
  FileMapper::Destroy();
}

TEST_F(Mapper, MappingFilesWithAnyLineBreaks) {
  const std::vector<std::string> names = {"images/a.png", "b.wav", "c"};
  const Map expected = {{"images/a.png", "/x/a.png"}, {"b.wav", "/x/b.wav"}, {"c", "/x/c"}};
  for (const char* line_break : {"\n", "\r\n", "\r"}) {
    std::string contents = std::string("Images/A.png=/x/a.png") + line_break + "B.WAV=/x/b.wav" + line_break +
                           "c=/x/c" + line_break;
    bool parsed = false;
    // The break is printed as character codes, since the raw characters would be unreadable. A
    // one-character break shows 0 as its second code, from the terminator.
    EXPECT_EQ(Mappings_of(contents, names, &parsed), expected) << int(line_break[0]) << int(line_break[1]);
    EXPECT_TRUE(parsed);
  }
}

TEST_F(Mapper, LinesWithoutEqualsDoNotSpillIntoTheNextName) {
  // The names with breaks inside are those that would appear if a line without an equals sign ran
  // on into the next line. They must stay unmapped.
  const std::vector<std::string> names = {"a", "b", "c", "junk\nb", "junk\r\nb", "\nc"};
  bool parsed = false;
  Map found = Mappings_of("a=/a\njunk\r\nb=/b\n\n\nc=/c", names, &parsed);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(found, (Map{{"a", "/a"}, {"b", "/b"}, {"c", "/c"}}));
}

// Lines split at the first equals sign, so the value "hello = world" keeps its own. Names keep
// their spaces: " first" is separate, which lets FIRST=2 be the first mapping of "first", and
// first=3 then loses. Inline entries go to their own map under the lower-case name after the
// prefix, and a normal lookup doesn't find them.
TEST_F(Mapper, InlineNamesValuesAndUntrimmedNames) {
  const std::vector<std::string> names = {" spaced ", "first", "empty", "inline:text"};
  bool parsed = false;
  Map found = Mappings_of(
      "INLINE:Text=hello = world\n first=1\n spaced =/s\nFIRST=2\nempty=\ninline:text=later\nfirst=3", names,
      &parsed);
  EXPECT_TRUE(parsed);
  EXPECT_EQ(found, (Map{{" spaced ", "/s"}, {"empty", ""}, {"first", "2"}})) << "\" first\" is another name";
  EXPECT_EQ(inline_, (Map{{"text", "hello = world"}}));

  FileMapper mapper;
  Write_file(dir_ / "m2", "first=1\nFirst=2\n");
  EXPECT_TRUE(mapper.ParseFile((dir_ / "m2").c_str()));
  std::string path;
  EXPECT_TRUE(mapper.MapFile("FIRST", &path));
  EXPECT_EQ(path, "1");
  EXPECT_TRUE(mapper.IsMapped());
}

TEST_F(Mapper, MappingFileErrors) {
  bool parsed = true;
  // Compare "empty=" in the test above, which a line break follows: that gives an empty value,
  // while the end of the file right after the equals sign is an error.
  Map found = Mappings_of("a=/a\nb=", {"a", "b"}, &parsed);
  EXPECT_FALSE(parsed) << "a name with nothing after its '=' ends the file as an error";
  EXPECT_EQ(found, (Map{{"a", "/a"}})) << "the mappings read so far stay";

  FileMapper mapper;
  EXPECT_FALSE(mapper.ParseFile((dir_ / "none").c_str()));
  EXPECT_FALSE(mapper.ParseFile(dir_.path().c_str())) << "a folder is not a mapping file";
  EXPECT_FALSE(mapper.IsMapped());

  // A line without an equals sign is skipped, and a file with no mappings at all still parses.
  found = Mappings_of("no mappings here\n", {"no mappings here"}, &parsed);
  EXPECT_TRUE(parsed);
  EXPECT_TRUE(found.empty());
}

TEST(MakeLower, LowerCasesAsciiOnly) {
  // The byte above 127 must come through unchanged, so the result doesn't depend on a locale or
  // text encoding.
  std::string text = "AbC/\xC9.PNG";
  FileMapper::MakeLower(text);
  EXPECT_EQ(text, "abc/\xC9.png");
}

}  // namespace
