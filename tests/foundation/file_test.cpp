// OVFile: path queries and changes, file and folder operations, folder walks and unique names.
#include "foundation/file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "foundation/dir_walk.h"
#include "ov_test.h"
#include "scoped_env.h"

namespace {

using ovtest::Read_file;
using ovtest::TempDir;
using ovtest::Write_file;

// Exercises path objects against real files in temporary folders. Path changes work mostly on the
// text, though appending also looks at the disk to tell a folder from a file. The tests build a
// small tree, call one operation, and then check both its result and what is left on disk, because
// a refused operation must leave the files as they were. Folder walks pass each entry to a
// callback with a caller's data pointer, and the walk tests collect the entries there for
// comparison.
struct AppendCase {
  std::string base;  // "@" stands for the test folder
  std::string name;
  bool directory;    // AppendDirectory instead of AppendFile
  std::string out;
};

// Replaces each "@" with the folder. The search starts again from the front after every
// replacement, so the folder's own path must not contain an "@".
std::string Expand(const std::string& text, const std::string& folder) {
  std::string out = text;
  for (size_t at = out.find('@'); at != std::string::npos; at = out.find('@')) out.replace(at, 1, folder);
  return out;
}

// A base ending in "/" or naming an existing folder keeps its whole path. Otherwise the last part
// is replaced, whether it is an existing file or missing altogether: "@/missing" plus "b.txt"
// gives "@/b.txt". AppendDirectory leaves exactly one "/" at the end, whether or not the name
// brought its own.
TEST(OVFilePaths, AppendFileAndDirectory) {
  TempDir dir;
  Write_file(dir / "a.txt", "x");
  const AppendCase cases[] = {
      {"@/a.txt", "b.txt", false, "@/b.txt"},  // an existing file: its folder gets the name
      {"@/", "b.txt", false, "@/b.txt"},
      {"@", "b.txt", false, "@/b.txt"},        // an existing folder without its '/'
      {"", "b.txt", false, "b.txt"},
      {"@/missing", "b.txt", false, "@/b.txt"},
      {"@", "sub", true, "@/sub/"},
      {"@/", "sub/", true, "@/sub/"},
      {"", "sub", true, "sub/"},
  };
  for (const AppendCase& c : cases) {
    OVFile file(Expand(c.base, dir.path()));
    if (c.directory)
      file.AppendDirectory(c.name);
    else
      file.AppendFile(c.name);
    EXPECT_EQ(file.Swizzle(), Expand(c.out, dir.path())) << c.base << " + " << c.name;
  }
}

TEST(OVFilePaths, ParentNameAndAppendName) {
  // A final "/" is ignored when looking for the parent, so "/x/y/" and "/x/y" both give "/x". The
  // parent of "/x" is the empty path, and a name without a folder stays, less its final "/".
  const std::pair<std::string, std::string> parents[] = {
      {"/x/y/", "/x"}, {"/x/y", "/x"}, {"/x", ""}, {"name", "name"}, {"name/", "name"}, {"", ""}};
  for (const auto& [in, out] : parents) {
    OVFile file(in);
    file.ParentDirectory();
    EXPECT_EQ(file.Swizzle(), out) << in;
  }
  const std::pair<std::string, std::string> names[] = {{"/x/y/", "y"}, {"/x/y.png", "y.png"}, {"y", "y"}, {"", ""}};
  for (const auto& [in, out] : names) EXPECT_EQ(OVFile(in).Name(), out) << in;

  OVFile folder("/x/y/");
  // The text joins the last name and goes in front of a final "/", so the path still looks like a
  // folder.
  folder.AppendName("2");
  EXPECT_EQ(folder.Swizzle(), "/x/y2/");
  OVFile file("/x/y");
  file.AppendName(".bak");
  EXPECT_EQ(file.Swizzle(), "/x/y.bak");
  EXPECT_TRUE(OVFile("/x/").LooksLikeDirectory());
  EXPECT_FALSE(OVFile("/x").LooksLikeDirectory());
  EXPECT_TRUE(OVFile::Unswizzle("/a/b") == OVFile("/a/b"));
  // Equality compares the path text, so a final "/" makes two paths differ even where both could
  // name the same folder.
  EXPECT_FALSE(OVFile("/a/b") == OVFile("/a/b/"));
  EXPECT_EQ(OVFile::Unswizzle(nullptr).Swizzle(), "");
}

TEST(OVFileQueries, ExistsSizeAndOpen) {
  TempDir dir;
  Write_file(dir / "five", "12345");
  // Starts as the opposite of the expected answer, to prove that Exists writes it.
  bool isDirectory = true;
  EXPECT_TRUE(OVFile(dir / "five").Exists(&isDirectory));
  EXPECT_FALSE(isDirectory);
  EXPECT_TRUE(OVFile(dir.path()).Exists(&isDirectory));
  EXPECT_TRUE(isDirectory);
  EXPECT_FALSE(OVFile(dir / "none").Exists());
  EXPECT_EQ(OVFile(dir / "five").Size(), 5);
  // A missing file has size 0, the same as an empty one. Callers that must tell them apart need
  // Exists.
  EXPECT_EQ(OVFile(dir / "none").Size(), 0);

  EXPECT_EQ(OVFile().Open("rb"), nullptr);
  EXPECT_EQ(OVFile(dir / "none").Open("rb"), nullptr);
  FILE* f = OVFile(dir / "five").Open("rb");
  ASSERT_NE(f, nullptr);
  std::fclose(f);

  std::ofstream out;
  OVFile target;
  target.Init(dir / "stream", true);
  ASSERT_TRUE(target.Open(out));
  out << "abc";
  // Closing writes the buffered bytes out before the same path is opened for reading.
  out.close();
  std::ifstream in;
  ASSERT_TRUE(target.Open(in));
  std::string text;
  in >> text;
  EXPECT_EQ(text, "abc");
}

// A regular file opens for reads that wait as usual; a folder is refused with a word naming it, and a missing
// file without one. (FIFOs and devices: tests/natives/local_resource_files_test.cpp.)
TEST(OVFileQueries, OnlyRegularFilesOpenAsRegularFiles) {
  TempDir dir;
  Write_file(dir / "five", "12345");
  ASSERT_EQ(mkdir((dir / "folder").c_str(), 0700), 0);
  testing::internal::CaptureStderr();
  FILE* f = Open_regular_stream(dir / "five", "thing");
  EXPECT_EQ(Open_regular_file(dir / "folder", "thing"), -1);
  EXPECT_EQ(Open_regular_file(dir / "none", "thing"), -1);
  // The exact match shows that the folder gave one line and the missing file gave none.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "thing: " + (dir / "folder") + " is not a regular file\n");
  // Checked only after the capture has ended: an ASSERT returns from the test at once and would
  // leave stderr captured.
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(fcntl(fileno(f), F_GETFL) & O_NONBLOCK, 0);
  // Zeroed and larger than the five bytes read, so the string comparison below finds a terminator.
  char bytes[8] = {};
  EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, f), 5u);
  EXPECT_STREQ(bytes, "12345");
  std::fclose(f);
}

// Each call refuses the other kind of entry, and both treat a missing one as success. A second
// delete is therefore harmless, but true doesn't prove that something was there.
TEST(OVFileOperations, DeleteAndRemove) {
  TempDir dir;
  Write_file(dir / "f", "x");
  ASSERT_EQ(mkdir((dir / "d").c_str(), 0777), 0);
  EXPECT_FALSE(OVFile(dir / "d").DeleteFile()) << "a folder is not deleted as a file";
  EXPECT_TRUE(OVFile(dir / "d").Exists());
  EXPECT_FALSE(OVFile(dir / "f").RemoveDirectory());
  EXPECT_TRUE(OVFile(dir / "f").DeleteFile());
  EXPECT_FALSE(OVFile(dir / "f").Exists());
  EXPECT_TRUE(OVFile(dir / "f").DeleteFile()) << "nothing there counts as deleted";
  EXPECT_TRUE(OVFile(dir / "d").RemoveDirectory());
  EXPECT_TRUE(OVFile(dir / "d").RemoveDirectory());
}

TEST(OVFileOperations, CreateDirectoryAndTree) {
  TempDir dir;
  Write_file(dir / "file", "x");
  EXPECT_FALSE(OVFile(dir / "file").CreateDirectory());
  EXPECT_TRUE(OVFile(dir / "one").CreateDirectory());
  EXPECT_TRUE(OVFile(dir / "one").CreateDirectory()) << "an existing folder is fine";
  EXPECT_FALSE(OVFile(dir / "a/b").CreateDirectory()) << "no parents are made";

  // Builds a, a/b and a/b/c in one call, where CreateDirectory just above refused to make a/b for
  // lack of its parent.
  EXPECT_TRUE(OVFile(dir / "a/b/c/").CreateDirectoryTree());
  bool isDirectory = false;
  EXPECT_TRUE(OVFile(dir / "a/b/c").Exists(&isDirectory));
  EXPECT_TRUE(isDirectory);
  // A regular file stands where a parent folder is needed, so the tree can't be made.
  EXPECT_FALSE(OVFile(dir / "file/sub").CreateDirectoryTree());
  EXPECT_FALSE(OVFile("relative-top").CreateDirectoryTree()) << "a path without a parent cannot be made";
  EXPECT_FALSE(OVFile("relative-top").Exists());
}

TEST(OVFileOperations, PermissionBits) {
  TempDir dir;
  Write_file(dir / "f", "x");
  // Sets the mode outright, so the process's umask can't change the starting point.
  ASSERT_EQ(chmod((dir / "f").c_str(), 0600), 0);
  struct stat info;
  EXPECT_TRUE(OVFile(dir / "f").SetGlobalReadable(true));
  stat((dir / "f").c_str(), &info);
  // The mask drops the file type bits. Read permission for all is added to what was there: 0600
  // with 0444 gives 0644.
  EXPECT_EQ(info.st_mode & 0777, 0644u);
  EXPECT_TRUE(OVFile(dir / "f").SetGlobalExecutable(true));
  stat((dir / "f").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0755u);
  EXPECT_TRUE(OVFile(dir / "f").SetGlobalReadable(false));
  stat((dir / "f").c_str(), &info);
  // Turning reading off clears it for the owner as well: 0755 without 0444 leaves 0311.
  EXPECT_EQ(info.st_mode & 0777, 0311u);
  EXPECT_FALSE(OVFile(dir / "none").SetGlobalReadable(true));
}

TEST(OVFileOperations, CopyFile) {
  TempDir dir;
  std::string big(100000, '\0');
  // The second term shifts the pattern every 300 bytes, so it doesn't simply repeat every 256.
  // Byte 44 is 52 and byte 300 is 53, so a block copied to the wrong place would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = char(i * 7 + i / 300);
  Write_file(dir / "src", big);
  Write_file(dir / "old", "old contents");

  // The second argument allows overwriting. Without it an existing target is refused and keeps its
  // contents.
  EXPECT_FALSE(OVFile(dir / "src").CopyFile(OVFile(dir / "old"), false));
  EXPECT_EQ(Read_file(dir / "old"), "old contents");
  EXPECT_TRUE(OVFile(dir / "src").CopyFile(OVFile(dir / "old"), true));
  EXPECT_EQ(Read_file(dir / "old"), big);
  EXPECT_TRUE(OVFile(dir / "src").CopyFile(OVFile(dir / "new"), false));
  EXPECT_EQ(Read_file(dir / "new"), big);

  EXPECT_FALSE(OVFile(dir / "none").CopyFile(OVFile(dir / "other"), true));
  // The source is checked before the target is made, so a failed copy leaves no empty file behind.
  EXPECT_FALSE(OVFile(dir / "other").Exists());
  EXPECT_FALSE(OVFile(dir / "src").CopyFile(OVFile(dir / "no/such/folder"), true));
  // Refused even with overwriting allowed, since emptying the target first would destroy the
  // source.
  EXPECT_FALSE(OVFile(dir / "src").CopyFile(OVFile(dir / "src"), true)) << "a file is not copied onto itself";
  EXPECT_EQ(Read_file(dir / "src"), big);
}

TEST(OVFileOperations, CatFileAppends) {
  TempDir dir;
  Write_file(dir / "a", "head-");
  Write_file(dir / "b", std::string(70000, 'b'));
  // The object is the source and the argument is the target, so b is added to the end of a. A
  // missing target is created, as with "fresh" below, but its folder must exist.
  EXPECT_TRUE(OVFile(dir / "b").CatFile(OVFile(dir / "a")));
  EXPECT_EQ(Read_file(dir / "a"), "head-" + std::string(70000, 'b'));
  EXPECT_TRUE(OVFile(dir / "b").CatFile(OVFile(dir / "fresh")));
  EXPECT_EQ(Read_file(dir / "fresh").size(), 70000u);
  EXPECT_FALSE(OVFile(dir / "none").CatFile(OVFile(dir / "a")));
  EXPECT_FALSE(OVFile(dir / "b").CatFile(OVFile(dir / "no/such")));
}

// Appending a file to itself would read its own output forever: the file-size limit keeps a wrong answer
// from filling the disk.
TEST(OVFileOperations, CatFileOntoItselfIsRefusedAndLeavesTheFile) {
  TempDir dir;
  const std::string bytes(70000, 'c');
  Write_file(dir / "self", bytes);
  // The link gives the same file a second path, so comparing path texts wouldn't be enough to
  // notice it.
  ASSERT_EQ(symlink((dir / "self").c_str(), (dir / "link").c_str()), 0);
  rlimit old_limit;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  rlimit limit = old_limit;
  // Lowers the soft limit to 1 MiB, well above the 70000 bytes needed, and keeps a limit that is
  // already lower.
  limit.rlim_cur = std::min<rlim_t>(old_limit.rlim_cur, 1 << 20);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
  // Going over the limit normally kills the process with this signal. When it is ignored, the
  // write fails instead and the test can report it.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  bool self = OVFile(dir / "self").CatFile(OVFile(dir / "self"));
  bool link = OVFile(dir / "link").CatFile(OVFile(dir / "self"));
  // The handler and limit are put back before the results are checked, because they affect the
  // whole process and later tests.
  signal(SIGXFSZ, old_handler);
  setrlimit(RLIMIT_FSIZE, &old_limit);
  EXPECT_FALSE(self);
  EXPECT_FALSE(link);
  std::string after = Read_file(dir / "self");
  EXPECT_EQ(after.size(), bytes.size());
  // Compared inside EXPECT_TRUE so that a failure doesn't print both 70000-byte strings.
  EXPECT_TRUE(after == bytes);
}

// Records every entry a walk visits, relative to the walked folder.
struct Visits {
  // The walked folder without a final "/", so recorded entries start with one.
  std::string root;
  std::vector<std::string> entries;
  int stop_after = -1;  // return false after this many visits (-1: never)
};

// Folders get a final "/" in the record, which lets one list show names and kinds together.
// Returning false stops the walk. With stop_after 2, the first visit gives 1 < 2 and goes on, and
// the second gives 2 < 2 and stops.
bool Record_visit(OVFile& entry, void* data, bool isDirectory) {
  auto* visits = static_cast<Visits*>(data);
  visits->entries.push_back(entry.Swizzle().substr(visits->root.size()) + (isDirectory ? "/" : ""));
  return visits->stop_after < 0 || int(visits->entries.size()) < visits->stop_after;
}

TEST(OVFileWalk, RecursiveWalkVisitsEveryEntryOnceAndSkipsDotEntries) {
  TempDir dir;
  ASSERT_TRUE(OVFile(dir / "d/e/").CreateDirectoryTree());
  Write_file(dir / "top.txt", "");
  Write_file(dir / "d/mid.txt", "");
  Write_file(dir / "d/e/low.txt", "");

  Visits visits{dir.path(), {}};
  EXPECT_TRUE(OVFile(dir.path()).WalkDirectory(Record_visit, &visits, true));
  // The system lists a folder in no fixed order, so the entries are sorted before comparing.
  std::sort(visits.entries.begin(), visits.entries.end());
  EXPECT_EQ(visits.entries, (std::vector<std::string>{"/d/", "/d/e/", "/d/e/low.txt", "/d/mid.txt", "/top.txt"}));

  Visits flat{dir.path(), {}};
  // The final "/" on the walked path must not be doubled: the entries would then come out as
  // "//d/". Without recursion, d is listed but its contents aren't.
  EXPECT_TRUE(OVFile(dir.path() + "/").WalkDirectory(Record_visit, &flat, false));
  std::sort(flat.entries.begin(), flat.entries.end());
  EXPECT_EQ(flat.entries, (std::vector<std::string>{"/d/", "/top.txt"}));
}

// A link back to the top: the walk lists it and ends.
TEST(OVFileWalk, ALinkToAFolderAlreadyWalkedIsListedButNotEnteredAgain) {
  TempDir dir;
  ASSERT_TRUE(OVFile(dir / "d/e/").CreateDirectoryTree());
  Write_file(dir / "d/e/low.txt", "");
  ASSERT_EQ(symlink(dir.path().c_str(), (dir / "d/e/up").c_str()), 0);

  Visits visits{dir.path(), {}};
  EXPECT_TRUE(OVFile(dir.path()).WalkDirectory(Record_visit, &visits, true));
  std::sort(visits.entries.begin(), visits.entries.end());
  // The link is reported as a folder, hence its final "/", but nothing beneath it appears.
  EXPECT_EQ(visits.entries, (std::vector<std::string>{"/d/", "/d/e/", "/d/e/low.txt", "/d/e/up/"}));
}

TEST(OVFileWalk, StoppingAndErrors) {
  TempDir dir;
  for (const char* name : {"a", "b", "c"}) Write_file(dir / name, "");
  Visits visits{dir.path(), {}, 2};
  // A walk stopped by its callback still counts as a success. False is kept for a path that can't
  // be walked, such as a file or a missing folder.
  EXPECT_TRUE(OVFile(dir.path()).WalkDirectory(Record_visit, &visits, false));
  EXPECT_EQ(visits.entries.size(), 2u);

  EXPECT_FALSE(OVFile(dir / "a").WalkDirectory(Record_visit, &visits, false));
  EXPECT_FALSE(OVFile(dir / "none").WalkDirectory(Record_visit, &visits, false));
  // A walk without a callback is allowed and succeeds.
  EXPECT_TRUE(OVFile(dir.path()).WalkDirectory(nullptr, nullptr, true));
}

// This lower-level cursor also returns "." and "..", which WalkDirectory leaves out, so code using
// it directly must skip them itself.
TEST(PlatformDirWalk, ListsDotEntriesAndRestarts) {
  TempDir dir;
  Write_file(dir / "only", "");
  PlatformDirWalk walk{OVFile(dir.path())};
  ASSERT_TRUE(walk.IsOpen());
  std::vector<std::string> names;
  OVFile entry;
  for (bool more = walk.First(entry); more; more = walk.Next(entry)) names.push_back(entry.Name());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "only"}));
  EXPECT_FALSE(walk.IsOpen()) << "the end of the listing closes the cursor";
  // Once the listing has reached its end, First can't start it again. A restart works only while
  // the cursor is open, as the second walk shows.
  EXPECT_FALSE(walk.First(entry));

  PlatformDirWalk again{OVFile(dir.path())};
  OVFile first;
  ASSERT_TRUE(again.First(first));
  ASSERT_TRUE(again.Next(entry));
  OVFile restarted;
  ASSERT_TRUE(again.First(restarted));
  EXPECT_TRUE(restarted == first);
  // Entries carry the walked folder's path and not just their own name.
  EXPECT_EQ(entry.Swizzle().substr(0, dir.path().size() + 1), dir.path() + "/");

  PlatformDirWalk missing{OVFile(dir / "none")};
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_FALSE(missing.Next(entry));
}

bool Is_upper_hex(const std::string& text) {
  return text.size() == 8 && text.find_first_not_of("0123456789ABCDEF") == std::string::npos;
}

TEST(OVFileUnique, CreatesAnEmptyFileInTheTemporaryFolder) {
  TempDir dir;
  // Points the temporary folder at the test's own, so the new file lands where the test can find
  // it and is removed with it.
  ovtest::ScopedEnv tmpdir("TMPDIR", dir.path().c_str());
  OVFile file;
  // An empty path with true as the last argument uses the temporary folder. The next test passes
  // false and keeps the object's own folder.
  ASSERT_TRUE(file.GetUniqueFile("tmp", "dat", true));
  std::string name = file.Name();
  // Three letters of prefix, eight hex digits and ".dat" make 15 characters.
  ASSERT_EQ(name.size(), 3u + 8u + 4u) << name;
  EXPECT_EQ(name.substr(0, 3), "tmp");
  EXPECT_TRUE(Is_upper_hex(name.substr(3, 8))) << name;
  EXPECT_EQ(name.substr(11), ".dat");
  EXPECT_EQ(file.Swizzle(), dir / name);
  EXPECT_TRUE(file.Exists());
  EXPECT_EQ(file.Size(), 0);

  OVFile second;
  ASSERT_TRUE(second.GetUniqueFile("tmp", "dat", true));
  // The first file still exists, so the second call must settle on another name.
  EXPECT_FALSE(second == file);
}

TEST(OVFileUnique, ExtensionsAndFolders) {
  TempDir dir;
  // Spaces around the extension are dropped, and a dot is added only if there is none. Null and
  // empty both mean no extension, not a lone dot.
  const std::pair<const char*, std::string> extensions[] = {{" .png ", ".png"}, {"", ""}, {nullptr, ""}, {"  txt", ".txt"}};
  for (const auto& [extension, suffix] : extensions) {
    OVFile file(dir.path() + "/");
    ASSERT_TRUE(file.GetUniqueFile("p-", extension, false));
    EXPECT_EQ(file.Name().size(), 2u + 8u + suffix.size());
    // The suffix starts at 10, after the two characters of "p-" and the eight digits.
    EXPECT_EQ(file.Name().substr(10), suffix);
  }
  OVFile missing(dir / "none/");
  EXPECT_FALSE(missing.GetUniqueFile("p", "x", false));
  // A failed call leaves the path as it was, so the object can still be used.
  EXPECT_EQ(missing.Swizzle(), dir / "none/");
}

TEST(IsWritableDir, ProbesWithoutLeavingFiles) {
  TempDir dir;
  Write_file(dir / ".orvandummyfile", "someone else's");
  // The plain probe name is taken by a file and the next one by a folder, so the probe must move
  // on to a free name. It must also leave the first file's contents alone and remove whatever it
  // made itself.
  ASSERT_EQ(mkdir((dir / ".orvandummyfile0").c_str(), 0777), 0);
  EXPECT_TRUE(IsWritableDir(dir.path().c_str()));
  EXPECT_EQ(Read_file(dir / ".orvandummyfile"), "someone else's");
  EXPECT_FALSE(OVFile(dir / ".orvandummyfile00").Exists());
  EXPECT_FALSE(IsWritableDir((dir / "none").c_str()));
}

}  // namespace
