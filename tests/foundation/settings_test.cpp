// Settings files: the text format byte for byte, locking, the replacing write and the standard file list.
#include "foundation/settings.h"

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "lock_holder.h"
#include "ov_test.h"
#include "scoped_env.h"

namespace {

using ovtest::LockHolder;
using ovtest::Read_file;
using ovtest::ScopedEnv;
using ovtest::TempDir;
using ovtest::Write_file;

// The names in a folder, sorted.
std::vector<std::string> Listing(const std::string& folder) {
  // directory_iterator gives the entries in no specified order, so they are sorted before tests
  // compare them with a fixed list. It leaves out "." and "..".
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Opens file writable, applies change, closes it and returns what was written.
template <typename Change>
std::string Rewrite(const std::string& path, Change change) {
  // The braces matter: with parentheses this line would declare a function taking an OVFile named
  // path.
  OVRegistry registry{OVFile(path)};
  // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in a
  // function that returns a string.
  EXPECT_TRUE(registry.Open(true));
  EXPECT_TRUE(registry.IsWritable());
  change(registry);
  // The file is read only after Close, since changes stay in memory until then.
  EXPECT_TRUE(registry.Close());
  return Read_file(path);
}

// The comment line contains '=', so only its '#' keeps it from becoming an entry. Keys are
// compared in upper case, which makes the last line a duplicate of the third; its value is
// dropped.
TEST(SettingsFormat, FirstOccurrenceWinsAndCommentsAndBlanksAreSkipped) {
  TempDir dir;
  Write_file(dir / "s.dat", "# a comment=x\n\n  key one=a%20b  \nKEY ONE=second\n");
  OVRegistry registry{OVFile(dir / "s.dat")};
  ASSERT_TRUE(registry.Open(false));
  EXPECT_FALSE(registry.IsWritable());
  EXPECT_TRUE(registry.Exists("key one"));
  EXPECT_EQ(registry.GetString("Key One"), "a b");
  EXPECT_FALSE(registry.Exists("# A COMMENT"));
  registry.Close();
  // An empty change still rewrites the file in its normal form: the comment, the blank line and
  // the duplicate disappear, the key is upper-cased and its blank becomes %20.
  EXPECT_EQ(Rewrite(dir / "s.dat", [](OVRegistry&) {}), "KEY%20ONE=a%20b\n") << "one entry is left";
}

// Only the first '=' of a line separates key and value, so c=x=y gives "x=y". Escapes are decoded
// after the split and take hex digits of either case: %41%2fB becomes the key A/B. The cut-off
// escape %4 at the end of a value is dropped, leaving "=\xe9". A bad line is skipped without
// ending the read, as LAST shows.
TEST(SettingsFormat, LinesKeysAndValuesAreParsedAsWritten) {
  TempDir dir;
  // Every kind of line break, a missing last break, '=' inside values, bad lines and bad keys.
  Write_file(dir / "s.dat",
             "a=1\r\nb = two words \rc=x=y\n\rnoequals\n=empty key\n/bad=1\nbad/=1\nx//y=1\n"
             "%41%2fB=%3d%e9%4\nlast=end");
  OVRegistry registry{OVFile(dir / "s.dat")};
  ASSERT_TRUE(registry.Open(false));
  const std::pair<std::string, std::string> expected[] = {
      {"A", "1"}, {"B", "two words"}, {"C", "x=y"}, {"A/B", "=\xe9"}, {"LAST", "end"}};
  for (const auto& [key, value] : expected) {
    EXPECT_TRUE(registry.Exists(key)) << key;
    EXPECT_EQ(registry.GetString(key), value) << key;
  }
  for (const char* key : {"NOEQUALS", "", "/BAD", "BAD/", "X//Y"}) EXPECT_FALSE(registry.Exists(key)) << key;
  // An unknown key reads as an empty string, not as an error, so Exists is the call that tells
  // whether a key is there.
  EXPECT_EQ(registry.GetString("missing"), "");
}

// ValidateKey takes a key that is already upper-cased, which is why "x" is refused. SetString
// converts first, so the lower-case key below is accepted. A '/' may stand only between two
// non-empty parts.
TEST(SettingsFormat, KeysAreValidatedAfterUpperCasing) {
  const std::pair<std::string, bool> keys[] = {
      {"A//B", false}, {"/A", false}, {"A/", false}, {"", false}, {"A=B", false}, {"A\xe9", false},
      {"A\tB", false}, {"X.Y-Z_W 1/Q", true}, {"BACKEND/USEOPENGL", true}, {"x", false}};
  for (const auto& [key, valid] : keys) EXPECT_EQ(OVRegistryImpl::ValidateKey(key), valid) << key;

  TempDir dir;
  std::string written = Rewrite(dir / "s.dat", [](OVRegistry& registry) {
    EXPECT_FALSE(registry.SetString("a//b", "1"));
    EXPECT_FALSE(registry.SetString("/a", "1"));
    EXPECT_FALSE(registry.SetString("a/", "1"));
    EXPECT_TRUE(registry.SetString("x.y-z_w 1/Q", "v"));
  });
  // The three refused keys leave no trace in the file. Blanks and '/' are escaped in a key, while
  // '.', '-' and '_' are written as they are.
  EXPECT_EQ(written, "X.Y-Z_W%201%2FQ=v\n");
}

// A blank (0x20) sorts before '/' (0x2F), so "A B" comes before "A/B", and a key comes before any
// longer key that starts with it. The order of the SetString calls does not show in the file.
TEST(SettingsFormat, WritesInByteOrderOfKeysWithEscapes) {
  TempDir dir;
  std::string written = Rewrite(dir / "s.dat", [](OVRegistry& registry) {
    EXPECT_TRUE(registry.SetBool("Backend/UseOpenGL", true));
    EXPECT_TRUE(registry.SetString("b", "x"));
    EXPECT_TRUE(registry.SetString("a/b", "1"));
    EXPECT_TRUE(registry.SetString("a b", "blank and %=\xe9*"));
    // Both calls name the key A, and the later one replaces the value. This is the reverse of
    // reading a file, where the first occurrence wins.
    EXPECT_TRUE(registry.SetString("a", "old"));
    EXPECT_TRUE(registry.SetString("A", "replaced"));
    EXPECT_TRUE(registry.SetBool("Stereo/Enable", false));
  });
  EXPECT_EQ(written,
            "A=replaced\n"
            "A%20B=blank%20and%20%25%3D%E9*\n"
            "A%2FB=1\n"
            "B=x\n"
            "BACKEND%2FUSEOPENGL=TRUE\n"
            "STEREO%2FENABLE=FALSE\n");

  // Reading the file back has to undo each escape, including those of '%' and '=' themselves.
  OVRegistry registry{OVFile(dir / "s.dat")};
  ASSERT_TRUE(registry.Open(false));
  EXPECT_EQ(registry.GetString("a b"), "blank and %=\xe9*");
  // The default is false, so true can only come from the stored TRUE.
  EXPECT_TRUE(registry.GetBool("backend/useopengl", false));
}

TEST(SettingsFormat, RemoveAndRewrite) {
  TempDir dir;
  Write_file(dir / "s.dat", "KEEP=1\nDROP=2\n");
  // Remove upper-cases its key like the other calls, so "drop" finds DROP.
  EXPECT_EQ(Rewrite(dir / "s.dat", [](OVRegistry& registry) { registry.Remove("drop"); }), "KEEP=1\n");
}

TEST(SettingsFormat, BooleansReadWithTheCallersDefault) {
  TempDir dir;
  Write_file(dir / "s.dat",
             "T1=yes\nT2=Yes\nT3=ON\nT4=y\nT5=t\nT6=1\nT7=true\n"
             "F1=no\nF2=False\nF3=off\nF4=N\nF5=f\nF6=0\n"
             "M1=maybe\nM2=\nM3=2\n");
  OVRegistry registry{OVFile(dir / "s.dat")};
  ASSERT_TRUE(registry.Open(false));
  // The default passed is the opposite of the expected answer, here and in the next loop, so a
  // word that was not recognised would show up as a failure.
  for (const char* key : {"T1", "T2", "T3", "T4", "T5", "T6", "T7"}) {
    EXPECT_TRUE(registry.GetBool(key, false)) << key;
  }
  for (const char* key : {"F1", "F2", "F3", "F4", "F5", "F6"}) EXPECT_FALSE(registry.GetBool(key, true)) << key;
  // An unknown word, an empty value, a number other than 0 or 1 and an absent key are all treated
  // alike: the caller's default comes back, whichever it is.
  for (const char* key : {"M1", "M2", "M3", "MISSING"}) {
    EXPECT_TRUE(registry.GetBool(key, true)) << key;
    EXPECT_FALSE(registry.GetBool(key, false)) << key;
  }
}

TEST(SettingsOpen, ReadOnlyContentsRefuseChanges) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  {
    OVRegistry registry{OVFile(dir / "s.dat")};
    ASSERT_TRUE(registry.Open(false));
    EXPECT_FALSE(registry.SetString("A", "2"));
    EXPECT_FALSE(registry.SetBool("B", true));
    // Closing contents opened for reading succeeds and writes nothing.
    EXPECT_TRUE(registry.Close());
  }
  EXPECT_EQ(Read_file(dir / "s.dat"), "A=1\n");
}

TEST(SettingsOpen, MissingFileOpensEmptyAndIsWrittenOnClose) {
  TempDir dir;
  OVRegistry reader{OVFile(dir / "s.dat")};
  // A missing file counts as empty settings, not as a failure, and opening it for reading must not
  // create it.
  EXPECT_TRUE(reader.Open(false));
  EXPECT_FALSE(reader.Exists("A"));
  EXPECT_FALSE(OVFile(dir / "s.dat").Exists());

  EXPECT_EQ(Rewrite(dir / "s.dat", [](OVRegistry& registry) { registry.SetString("A", "1"); }), "A=1\n");
  // The lock file stays behind after Close, so it belongs in the expected listing. Comparing the
  // whole folder is what would reveal a leftover temporary file.
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"s.dat", "s.dat.lock"})) << "no temporary file is left";
}

// Unlike a missing file, something that exists but cannot be read as a file makes Open fail in
// both modes. FastGetString has no way to report this and gives the empty string.
TEST(SettingsOpen, FolderInPlaceOfTheFileFails) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "s.dat").c_str(), 0777), 0);
  OVRegistry registry{OVFile(dir / "s.dat")};
  EXPECT_FALSE(registry.Open(false));
  EXPECT_FALSE(registry.Open(true));
  EXPECT_EQ(OVRegistry::FastGetString(OVFile(dir / "s.dat"), "A"), "");
}

TEST(SettingsOpen, AnotherProcessHoldingTheLockMakesOpenFail) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  LockHolder holder(dir / "s.dat.lock", 5000);
  // Without this check the refusals below would prove nothing. The settings file itself is
  // readable, so the lock is the only reason left for Open to fail.
  ASSERT_TRUE(holder.held());
  OVRegistry registry{OVFile(dir / "s.dat")};
  EXPECT_FALSE(registry.Open(false));
  EXPECT_FALSE(registry.Open(true));
  EXPECT_EQ(OVRegistry::FastGetString(OVFile(dir / "s.dat"), "A"), "");
}

TEST(SettingsOpen, WriterHoldsTheLockUntilClose) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  OVRegistry writer{OVFile(dir / "s.dat")};
  ASSERT_TRUE(writer.Open(true));
  {
    // The probe has a scope of its own, so it is gone before the writer goes on.
    LockHolder other(dir / "s.dat.lock", 0);
    EXPECT_FALSE(other.held());
  }
  OVRegistry reader{OVFile(dir / "s.dat")};
  // Classic fcntl record locks belong to the whole process and would let this reader in, so the
  // lock has to be of a kind that also excludes a second opening in the same process.
  EXPECT_FALSE(reader.Open(false)) << "a reader in this process is locked out too";
  EXPECT_TRUE(writer.SetString("A", "2"));
  EXPECT_TRUE(writer.Close());
  LockHolder after(dir / "s.dat.lock", 0);
  EXPECT_TRUE(after.held());
}

// A reader needs the lock only while it loads the file. Afterwards it answers from memory, so
// GetString still works while another holder has the lock.
TEST(SettingsOpen, ReaderReleasesTheLockAfterReading) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  OVRegistry reader{OVFile(dir / "s.dat")};
  ASSERT_TRUE(reader.Open(false));
  LockHolder other(dir / "s.dat.lock", 0);
  EXPECT_TRUE(other.held());
  EXPECT_EQ(reader.GetString("A"), "1");
}

// New gives the first reference and AddRef a second one to the same object. Despite its name,
// Delete gives up one reference, just as DeleteRef does. Giving up the last one closes the
// contents, which writes the pending B=2 and frees the lock.
TEST(SettingsOpen, SharedContentsCloseWithTheLastReference) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  OVRegistryImpl* impl = OVRegistryImpl::New(OVFile(dir / "s.dat"));
  ASSERT_TRUE(impl->Open(true));
  impl->SetString("B", "2");
  EXPECT_EQ(impl->AddRef(), impl);
  OVRegistryImpl::Delete(impl);
  EXPECT_EQ(Read_file(dir / "s.dat"), "A=1\n") << "still open: one reference is left";
  {
    LockHolder other(dir / "s.dat.lock", 0);
    EXPECT_FALSE(other.held());
  }
  // This drops the last reference, so impl is not used after it.
  impl->DeleteRef();
  EXPECT_EQ(Read_file(dir / "s.dat"), "A=1\nB=2\n");
  LockHolder other(dir / "s.dat.lock", 0);
  EXPECT_TRUE(other.held());
}

TEST(SettingsOpen, ReopeningWritesPendingChangesFirst) {
  TempDir dir;
  OVRegistry registry{OVFile(dir / "s.dat")};
  ASSERT_TRUE(registry.Open(true));
  registry.SetString("A", "1");
  // Open first closes what is open. Otherwise the pending A=1 would be lost, and the registry's
  // own write lock would stand in the way of the new reading.
  ASSERT_TRUE(registry.Open(false));
  EXPECT_EQ(registry.GetString("A"), "1");
  EXPECT_EQ(Read_file(dir / "s.dat"), "A=1\n");
}

// The first, successful opening matters: a later failure has to clear both the writable state and
// the entries loaded before, so that old contents cannot pass for current ones.
TEST(SettingsOpen, FailedOpenLeavesNothingWritable) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  OVRegistry registry{OVFile(dir / "s.dat")};
  ASSERT_TRUE(registry.Open(true));
  ASSERT_TRUE(registry.Close());
  LockHolder holder(dir / "s.dat.lock", 5000);
  ASSERT_TRUE(holder.held());
  EXPECT_FALSE(registry.Open(true));
  EXPECT_FALSE(registry.IsWritable());
  EXPECT_FALSE(registry.SetString("A", "2")) << "contents that did not open take no changes";
  EXPECT_FALSE(registry.Exists("A"));
}

// A lock file that cannot be made: a dangling link into a missing folder stops even root.
void Make_lock_file_impossible(const std::string& settings, const std::string& missing) {
  // Creating the lock file follows the link and fails because the target's folder does not exist.
  // Removing write permission would not do, since root is not bound by it. A failed assertion here
  // returns from this helper only, not from the calling test.
  ASSERT_EQ(symlink(missing.c_str(), (settings + ".lock").c_str()), 0);
}

TEST(SettingsOpen, ReadsUnlockedWhenNoLockFileCanBeMade) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  Make_lock_file_impossible(dir / "s.dat", dir / "missing/target");
  // Confirms the setup: no lock can be had, so the reads below must take the unlocked path.
  ASSERT_EQ(OVFile(dir / "s.dat").LockFile(0, 0), nullptr);

  OVRegistry registry{OVFile(dir / "s.dat")};
  // A lock that cannot be made is treated differently from one that another process holds: here a
  // reader goes on without it, there Open fails. A writer is refused in both cases.
  ASSERT_TRUE(registry.Open(false));
  EXPECT_EQ(registry.GetString("A"), "1");
  EXPECT_EQ(OVRegistry::FastGetString(OVFile(dir / "s.dat"), "a"), "1");
  EXPECT_FALSE(registry.Open(true)) << "a writer still needs the lock";
}

// Runs check in a child process without capabilities, so that file permissions bind it even when the tests
// run as root; true when the check passed there.
template <typename Check>
bool Passes_without_privileges(Check check) {
  pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    // Process id 0 means the caller itself. Version 3 spreads the capability bits over two
    // structs, and leaving both zeroed drops the effective, permitted and inheritable sets.
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
    // If the capabilities cannot be dropped, the check would run under the wrong conditions, so
    // this counts as not passed.
    if (syscall(SYS_capset, &header, none) != 0) _exit(2);
    // _exit ends the child without running destructors or exit handlers, so the copies of the
    // parent's objects are not cleaned up twice. Failed expectations in the child would not reach
    // the parent, which is why check returns a bool.
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  // WIFEXITED rules out a child ended by a signal, whose status carries no exit code.
  return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(SettingsOpen, ReadsUnlockedInAFolderTheUserCannotWrite) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  EXPECT_TRUE(Passes_without_privileges([&] {
    // Makes sure the permission really binds in the child; otherwise the test could pass while a
    // lock file was made in the ordinary way.
    bool unwritable = access(dir.path().c_str(), W_OK) != 0;
    OVRegistry registry{OVFile(dir / "s.dat")};
    return unwritable && registry.Open(false) && registry.GetString("A") == "1" &&
           OVRegistry::FastGetString(OVFile(dir / "s.dat"), "A") == "1";
  }));
  // Write permission on the folder is needed to delete the files in it, so it is given back before
  // the test ends.
  chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(Listing(dir.path()), std::vector<std::string>{"s.dat"}) << "no lock file could be made";
}

TEST(SettingsWrite, FailedWriteKeepsTheOldFileAndIsReported) {
  TempDir dir;
  const std::string old = "A=old\n";
  Write_file(dir / "s.dat", old);
  // A child process whose files may not grow past 8 bytes cannot write the new settings.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  // The limit is set in a child because an unprivileged process cannot raise a hard limit again,
  // and it would hamper the tests that follow.
  if (child == 0) {
    rlimit limit{8, 8};
    setrlimit(RLIMIT_FSIZE, &limit);
    // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error that
    // Close can report.
    std::signal(SIGXFSZ, SIG_IGN);
    OVRegistry registry{OVFile(dir / "s.dat")};
    // The new text takes 103 bytes ("A=", 100 letters and a line break), well past the limit of 8.
    bool opened = registry.Open(true) && registry.SetString("A", std::string(100, 'n'));
    // The child exits with 0 only if opening and changing worked and Close then reported the
    // failure, so an early error cannot look like success.
    _exit(opened && !registry.Close() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Close reported the failed write";
  // The old text survives because the new one is written to a separate file, which replaces the
  // old file only once it is complete. The failed attempt must also be removed, as the listing
  // shows.
  EXPECT_EQ(Read_file(dir / "s.dat"), old);
  EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"s.dat", "s.dat.lock"}));
}

TEST(SettingsWrite, VanishedFolderIsReportedOnStandardError) {
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0777), 0);
  OVRegistry registry{OVFile(dir / "sub/s.dat")};
  ASSERT_TRUE(registry.Open(true));
  registry.SetString("A", "1");
  // The folder disappears while the registry is open for writing, so the first sign of trouble is
  // the write in Close. The message has to name the settings file, so that the user can tell which
  // settings were lost.
  std::filesystem::remove_all(dir / "sub");
  testing::internal::CaptureStderr();
  EXPECT_FALSE(registry.Close());
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find(dir / "sub/s.dat"), std::string::npos) << message;
}

// The write puts a new file in place of the old one, and a new file would get its mode from the
// umask. The old mode therefore has to be carried over; otherwise private settings could become
// readable by others.
TEST(SettingsWrite, KeepsTheFileMode) {
  TempDir dir;
  Write_file(dir / "s.dat", "A=1\n");
  ASSERT_EQ(chmod((dir / "s.dat").c_str(), 0640), 0);
  Rewrite(dir / "s.dat", [](OVRegistry& registry) { registry.SetString("B", "2"); });
  struct stat info;
  ASSERT_EQ(stat((dir / "s.dat").c_str(), &info), 0);
  // The mask leaves out the file type bits, which st_mode holds as well.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// The quick lookup has to follow the rules of a full opening: it skips the comment and the bad
// key, trims blanks, ignores case and takes the first match. A missing key and a missing file both
// give the empty string.
TEST(SettingsFastGet, FirstValidLineOfTheKey) {
  TempDir dir;
  Write_file(dir / "s.dat", "#Key=comment\nbad/=1\n key = first \nKEY=second\nother=x\n");
  EXPECT_EQ(OVRegistry::FastGetString(OVFile(dir / "s.dat"), "Key"), "first");
  EXPECT_EQ(OVRegistry::FastGetString(OVFile(dir / "s.dat"), "missing"), "");
  EXPECT_EQ(OVRegistry::FastGetString(OVFile(dir / "none.dat"), "Key"), "");
  LockHolder after(dir / "s.dat.lock", 0);
  EXPECT_TRUE(after.held()) << "the lock is released";
}

// HOME and the install folder in test folders, each with its own settings file.
class StandardSettings : public testing::Test {
 protected:
  // The environment variable already names install-path when this runs; only here does the file
  // get its content. The line break after the folder's name is not part of the path, so whoever
  // reads the file has to strip it.
  void SetUp() override {
    Write_file(install_ / "install-path", install_.path() + "\n");
    ASSERT_TRUE(OVFile(home_ / ".orvantium/").CreateDirectory());
  }
  void Write_user(const std::string& text) { Write_file(home_ / ".orvantium/OVRegistry.dat", text); }
  void Write_install(const std::string& text) { Write_file(install_ / "OVRegistry.dat", text); }

  // The order of these members matters: the two variables take their values from the folders, so
  // the folders are made first. Destruction runs in reverse and restores the environment before
  // the folders go.
  TempDir home_;
  TempDir install_;
  ScopedEnv env_home_{"HOME", home_.path().c_str()};
  ScopedEnv env_install_{kInstallPathFileVariable, (install_ / "install-path").c_str()};
};

// The list is asked file by file, user file first, and the first file that holds the key settles
// the answer. Flag=maybe is no boolean, so the caller's default comes back and the install file's
// "no" is not consulted.
TEST_F(StandardSettings, UserFileWinsAndInstallFileFillsIn) {
  Write_user("Shared=user\nFlag=maybe\n");
  Write_install("Shared=install\nOnly/Install=yes\nFlag=no\n");
  // The caller owns the returned list and deletes it below.
  OVRegistryList* list = OVRegistryList::GetStandardRegistry();
  EXPECT_EQ(list->GetString("shared"), "user");
  EXPECT_EQ(list->GetString("only/install"), "yes");
  EXPECT_TRUE(list->GetBool("only/install", false));
  EXPECT_TRUE(list->GetBool("flag", true)) << "the first file holding the key decides, with the default";
  EXPECT_FALSE(list->GetBool("flag", false));
  EXPECT_TRUE(list->Exists("SHARED"));
  EXPECT_FALSE(list->Exists("missing"));
  EXPECT_EQ(list->Find("missing"), list->End());
  // Find gives the position of the file that holds the key, not of the key, so two keys of the
  // same file compare equal.
  EXPECT_EQ(list->Find("shared"), list->Find("flag"));
  EXPECT_NE(list->Find("only/install"), list->Find("shared"));
  delete list;

  EXPECT_EQ(OVRegistryList::QuickGetString("Only/Install"), "yes");
  // Neither file holds this key, so each call gives back its own default.
  EXPECT_TRUE(OVRegistryList::QuickGetBool("Backend/UseOpenGL", true));
  EXPECT_FALSE(OVRegistryList::QuickGetBool("Backend/UseOpenGL", false));
}

TEST_F(StandardSettings, UnreadableFilesAreLeftOut) {
  Write_install("A=install\n");
  // A folder under the file's name cannot be opened as settings. The file is then left out of the
  // list, and the standard lookup still gets its answer from the install file.
  ASSERT_EQ(mkdir((home_ / ".orvantium/OVRegistry.dat").c_str(), 0777), 0);
  OVRegistryList list;
  EXPECT_FALSE(list.AddRegistryFile(OVFile(home_ / ".orvantium/OVRegistry.dat")));
  EXPECT_EQ(list.Find("A"), list.End());
  EXPECT_EQ(OVRegistryList::QuickGetString("A"), "install");
}

TEST_F(StandardSettings, NoSettingsAreReadFromTheCurrentFolder) {
  TempDir cwd;
  Write_file(cwd / "OVRegistry.dat", "A=from the current folder\n");
  std::string previous = std::filesystem::current_path();
  std::filesystem::current_path(cwd.path());
  // With an empty install folder, or with HOME unset below, a file name joined to nothing would be
  // relative and would find the file planted in the current folder.
  Write_file(install_ / "install-path", "");
  std::string with_home = OVRegistryList::QuickGetString("A");
  std::string without_home;
  {
    ScopedEnv no_home("HOME", nullptr);
    without_home = OVRegistryList::QuickGetString("A");
  }
  // The current folder belongs to the whole process, so it is put back for the tests that follow.
  std::filesystem::current_path(previous);
  EXPECT_EQ(with_home, "");
  EXPECT_EQ(without_home, "");
}

TEST_F(StandardSettings, SameFileIsListedOnce) {
  // The install folder is now the user's own settings folder, so both standard places name the
  // same file.
  Write_file(install_ / "install-path", home_.path() + "/.orvantium/\n");
  Write_user("A=1\n");
  OVRegistryList* list = OVRegistryList::GetStandardRegistry();
  // Find gives the first file holding A. Were the file listed twice, the distance to the end would
  // be 2; were A not found, it would be 0.
  EXPECT_EQ(list->End() - list->Find("A"), 1) << "one file in the list";
  delete list;
}

}  // namespace
