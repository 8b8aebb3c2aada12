// Tests of the applet tool, run as a program with HOME in a folder of the test's own; the independent
// reader tests/tools/read_applet.py checks what it writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <random>

#include "ov_test.h"
#include "program/applet_file.h"

namespace {

// What a program run printed, and how it ended.
struct ToolRun {
  int status;       // the exit status, or -1 when it did not exit normally
  std::string out;  // standard output
  std::string err;  // standard error
};

// OV_SOURCE_DIR comes from the build, so the data files and the reader script are found whatever
// folder the tests start in.
std::string Source_file(const std::string& name) { return std::string(OV_SOURCE_DIR) + "/" + name; }

std::string Ovvm() { return OVVM_PROGRAM; }

// Each test gets a fixture object of its own and so a dir_ of its own. Files with the same names
// in two tests do not meet, and a key set by one test does not reach another.
class OvvmTool : public testing::Test {
 protected:
  // The home folder must exist before Set_public_key, because mkdir makes one level at a time and
  // .orvantium goes inside it.
  void SetUp() override { mkdir((dir_ / "home").c_str(), 0700); }

  // Runs program with args, HOME pointing at this test's folder and no alert boxes.
  ToolRun Run(const std::string& program, const std::vector<std::string>& args) {
    std::string out_path = dir_ / "stdout";
    std::string err_path = dir_ / "stderr";
    // The program starts by fork and exec, without a shell, so arguments with spaces or
    // parentheses such as "copy=(c) us" need no quoting. The redirections and the environment
    // changes happen in the child and leave the test process as it was.
    pid_t child = fork();
    if (child == 0) {
      freopen(out_path.c_str(), "wb", stdout);
      freopen(err_path.c_str(), "wb", stderr);
      setenv("HOME", (dir_ / "home").c_str(), 1);
      setenv("OV_NO_ALERTS", "1", 1);
      std::vector<char*> argv{const_cast<char*>(program.c_str())};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      execvp(program.c_str(), argv.data());
      // Reached only when execvp fails. _exit skips the exit handlers and buffers inherited from
      // the test process, and 127 is the status a shell gives for a command it cannot run.
      _exit(127);
    }
    int status = 0;
    // The output files are read only after the child has ended, so they are complete.
    waitpid(child, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ovtest::Read_file(out_path), ovtest::Read_file(err_path)};
  }

  ToolRun Ovvm_run(const std::vector<std::string>& args) { return Run(Ovvm(), args); }

  // Packs text into name.ovvm with extra pack arguments; fails the test when pack fails.
  std::string Pack(const std::string& text, const std::string& name, std::vector<std::string> extra = {}) {
    std::string text_path = dir_ / (name + ".txt");
    std::string applet = dir_ / (name + ".ovvm");
    ovtest::Write_file(text_path, text);
    std::vector<std::string> args{"pack", text_path, "-o", applet};
    args.insert(args.end(), extra.begin(), extra.end());
    ToolRun run = Ovvm_run(args);
    // An EXPECT and not an ASSERT, since ASSERT macros can be used only in functions that return
    // void. After a failed pack the test therefore goes on with the path of an applet that may not
    // exist.
    EXPECT_EQ(run.status, 0) << run.err;
    return applet;
  }

  // Puts the test public key (or any text) in the per-user setting.
  void Set_public_key(const std::string& hex) {
    // On a second call in one test the folder is already there; mkdir then fails and its result is
    // ignored.
    mkdir((dir_ / "home/.orvantium").c_str(), 0700);
    ovtest::Write_file(dir_ / "home/.orvantium/OVRegistry.dat", "Security/AppletPublicKey=" + hex + "\n");
  }

  std::string Test_public_key_hex() {
    std::string der = ovtest::Read_file(Source_file("tests/program/data/test_applet_key_public.der"));
    std::string hex;
    char pair[3];
    // The loop variable is unsigned so that a byte such as 0x82 prints as "82". A negative char
    // would widen to "ffffff82", and pair, with room for two digits and the end mark, would hold
    // "ff".
    for (unsigned char byte : der) {
      std::snprintf(pair, sizeof pair, "%02x", byte);
      hex += pair;
    }
    return hex;
  }

  ovtest::TempDir dir_;
};

const char* kNotAnApplet = "Orvantium 3D Player: Not an applet file";

// The standard fixes the sequence of mt19937 for a seed, so a failure repeats with the same bytes.
// Each byte is the low eight bits of one draw, so zeros and line ends occur too.
std::string Random_bytes(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// The byte position where block 2 begins; 0 when the file has no second line.
uint32_t Block2_offset(const std::string& file) {
  // Without a line end find returns npos, and adding 1 wraps it round to 0. That is the value
  // tested below for a missing second line.
  size_t second = file.find('\n') + 1;
  unsigned numbers[6];
  if (second == 0 || std::sscanf(file.c_str() + second, "%u %u %u %u %u %u", &numbers[0], &numbers[1], &numbers[2],
                                 &numbers[3], &numbers[4], &numbers[5]) != 6) {
    return 0;
  }
  uint32_t offset;
  uint32_t total;
  Decode_second_line(numbers, &offset, &total);
  // The total length coded in the second line must match the real size, so each use of this
  // function also checks that field.
  EXPECT_EQ(total, file.size());
  return offset;
}

TEST_F(OvvmTool, PackThenTextGivesTheTextBack) {
  std::vector<std::string> texts;
  // The lengths 0 to 9 cover the empty text and each small remainder that a coder working in
  // groups of bytes has to finish. The long random text after them hardly compresses.
  for (size_t size = 0; size <= 9; ++size) texts.push_back(std::string("abcdefghi").substr(0, size));
  texts.push_back(Random_bytes(300 * 1024, 1));
  for (size_t i = 0; i < texts.size(); ++i) {
    std::string applet = Pack(texts[i], "t" + std::to_string(i));
    ToolRun run = Ovvm_run({"text", applet});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, texts[i]) << texts[i].size() << " bytes";
  }
}

TEST_F(OvvmTool, IndependentReaderAgrees) {
  for (const std::string& text : {std::string("Orvantium3D 0.99 bgn\n"), Random_bytes(64 * 1024, 2)}) {
    // The tag and the inline resource make the reader find the text in a file that holds more than
    // the text.
    std::string applet = Pack(text, "indep", {"--tag", "copy=(c)", "--ires", "r=" + Source_file("tests/tools/read_applet.py")});
    ToolRun run = Run("python3", {Source_file("tests/tools/read_applet.py"), applet});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, text);
  }
  std::string text = Random_bytes(100000, 3);
  ovtest::Write_file(dir_ / "in", text);
  ASSERT_EQ(Ovvm_run({"zpack", dir_ / "in", dir_ / "in.z"}).status, 0);
  ToolRun run = Run("python3", {Source_file("tests/tools/read_applet.py"), "--stream", dir_ / "in.z"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, text);
}

TEST_F(OvvmTool, InfoShowsTheHeaderSignatureAndTags) {
  ovtest::Write_file(dir_ / "res", "12345");
  std::string applet = Pack("x", "info", {"--tag", "copy=(c) us", "--tag", "stvr=4.2", "--ires", "pic.png=" + (dir_ / "res")});
  ToolRun run = Ovvm_run({"info", applet});
  EXPECT_EQ(run.status, 0) << run.err;
  for (const char* line : {"header type: 2\n", "version: 13\n", "requires: interpreter1 13\n",
                           "minimum player version: 13\n", "signature: type 2, verified\n", "tag copy: (c) us\n",
                           "tag stvr: 4.2\n", "inline resource pic.png: 5 bytes\n"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << " in\n" << run.out;
  }
  // The test passes no such tag, so pack adds it itself. Only its presence is checked, not its
  // value.
  EXPECT_NE(run.out.find("tag bldt: "), std::string::npos);
}

TEST_F(OvvmTool, KeySignatureVerifiesAndAFlippedByteFails) {
  std::string applet = Pack(Random_bytes(5000, 4), "signed",
                            {"--sig", "key=" + Source_file("tests/program/data/test_applet_key.der")});
  // The applet is intact here. It is refused only because no setting names the public key that
  // belongs to its signature yet.
  EXPECT_EQ(Ovvm_run({"info", applet}).status, 255) << "the built-in key did not sign it";
  Set_public_key(Test_public_key_hex());
  ToolRun run = Ovvm_run({"info", applet});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("signature: type 3, verified\n"), std::string::npos) << run.out;
  std::string file = ovtest::Read_file(applet);
  uint32_t offset = Block2_offset(file);
  ASSERT_GT(offset, 0u);
  // The first, middle and last byte of the part from block 2 to the end of the file. The cast
  // gives the three values one type, which the braced list needs.
  for (size_t at : {size_t(offset), offset + (file.size() - offset) / 2, file.size() - 1}) {
    std::string flipped = file;
    flipped[at] = static_cast<char>(flipped[at] ^ 0x01);
    ovtest::Write_file(dir_ / "flipped.ovvm", flipped);
    ToolRun bad = Ovvm_run({"info", dir_ / "flipped.ovvm"});
    EXPECT_EQ(bad.status, 255) << "byte " << at;
    EXPECT_NE(bad.err.find(kNotAnApplet), std::string::npos) << bad.err;
    // The word must not be printed before the check has failed, or a reader of the output would
    // take the file for a good one.
    EXPECT_EQ(bad.out.find("verified"), std::string::npos);
  }
}

TEST_F(OvvmTool, SettingThatIsNoKeyFailsTheCheck) {
  std::string applet = Pack("x", "bad", {"--sig", "key=" + Source_file("tests/program/data/test_applet_key.der")});
  // The first setting cannot be read as hex at all. The second is valid hex but only two bytes
  // long, far too short for a key.
  for (const std::string& setting : {std::string("not hex"), std::string("3082")}) {
    Set_public_key(setting);
    ToolRun run = Ovvm_run({"verify", applet});
    EXPECT_EQ(run.status, 255) << setting;
    EXPECT_NE(run.err.find(kNotAnApplet), std::string::npos) << setting;
  }
}

TEST_F(OvvmTool, SignAndKeygen) {
  // An older file that others may read stands at the key's path, so keygen has to narrow the mode
  // as well as replace the contents.
  ovtest::Write_file(dir_ / "own.der", "an older key");
  chmod((dir_ / "own.der").c_str(), 0644);
  ToolRun made = Ovvm_run({"keygen", dir_ / "own.der", dir_ / "own.pub.der", "--bits", "1024/160"});
  ASSERT_EQ(made.status, 0) << made.err;
  ASSERT_EQ(made.out.rfind("Security/AppletPublicKey=", 0), 0u) << made.out;
  struct stat info{};
  stat((dir_ / "own.der").c_str(), &info);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "the private key is the owner's alone, even over an older file";
  std::string applet = Pack("program text", "tosign", {"--tag", "copy=kept"});
  ToolRun signed_run = Ovvm_run({"sign", applet, "--key", dir_ / "own.der", "-o", dir_ / "signed.ovvm"});
  ASSERT_EQ(signed_run.status, 0) << signed_run.err;
  // Nothing has put the new public key in the setting yet, so the same file that verifies below is
  // refused here.
  EXPECT_EQ(Ovvm_run({"verify", dir_ / "signed.ovvm"}).status, 255);
  // keygen prints a whole setting line. Set_public_key writes the name and the line end itself, so
  // only the digits between the first '=' and the line end are passed on.
  std::string hex = made.out.substr(made.out.find('=') + 1);
  Set_public_key(hex.substr(0, hex.find('\n')));
  ToolRun verified = Ovvm_run({"verify", dir_ / "signed.ovvm"});
  EXPECT_EQ(verified.status, 0) << verified.err;
  EXPECT_NE(verified.out.find("signature type 3 verified"), std::string::npos);
  EXPECT_EQ(Ovvm_run({"text", dir_ / "signed.ovvm"}).out, "program text");
  EXPECT_NE(Ovvm_run({"info", dir_ / "signed.ovvm"}).out.find("tag copy: kept\n"), std::string::npos);
}

// Signing keeps the file's own interpreter requirement, lower than the tool's own one included.
TEST_F(OvvmTool, SigningKeepsTheRunRequirement) {
  std::string file = ovtest::Read_file(Pack("program text", "older"));
  size_t at = file.find("interpreter1:13");
  ASSERT_NE(at, std::string::npos) << file.substr(0, file.find('\n'));
  // Both strings are 15 characters long, so the bytes after the requirement keep their positions.
  file.replace(at, 15, "interpreter1:10");
  ovtest::Write_file(dir_ / "older.ovvm", file);
  ToolRun signed_run = Ovvm_run({"sign", dir_ / "older.ovvm", "--key",
                                 Source_file("tests/program/data/test_applet_key.der"), "-o", dir_ / "signed.ovvm"});
  ASSERT_EQ(signed_run.status, 0) << signed_run.err;
  Set_public_key(Test_public_key_hex());
  ToolRun info = Ovvm_run({"info", dir_ / "signed.ovvm"});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("requires: interpreter1 10\n"), std::string::npos) << info.out;
}

TEST_F(OvvmTool, HeaderType1AndBareStreams) {
  // The older header form carries signature type 1, while the default header in the info test
  // shows type 2.
  std::string applet = Pack("old form", "old", {"--header-type", "1"});
  ToolRun info = Ovvm_run({"info", applet});
  EXPECT_EQ(info.status, 0) << info.err;
  EXPECT_NE(info.out.find("header type: 1\n"), std::string::npos);
  EXPECT_NE(info.out.find("signature: type 1, verified\n"), std::string::npos);
  EXPECT_EQ(Ovvm_run({"text", applet}).out, "old form");
  std::string text = Random_bytes(40000, 5);
  ovtest::Write_file(dir_ / "raw", text);
  ASSERT_EQ(Ovvm_run({"zpack", dir_ / "raw", dir_ / "raw.z"}).status, 0);
  ASSERT_EQ(Ovvm_run({"zunpack", dir_ / "raw.z", dir_ / "raw.back"}).status, 0);
  EXPECT_EQ(ovtest::Read_file(dir_ / "raw.back"), text);
}

TEST_F(OvvmTool, RefusalsUseTheEnginesTexts) {
  ovtest::Write_file(dir_ / "junk.ovvm", "Orvantium3D: 2 7 0\n");
  ToolRun run = Ovvm_run({"text", dir_ / "junk.ovvm"});
  EXPECT_EQ(run.status, 255);
  EXPECT_NE(run.err.find("Orvantium 3D Player: Unsupported file version number"), std::string::npos) << run.err;
  // The message for a file that cannot be opened is expected on standard output, unlike the
  // refusal of a file's contents above, which goes to standard error.
  ToolRun missing = Ovvm_run({"text", dir_ / "missing.ovvm"});
  EXPECT_EQ(missing.status, 255);
  EXPECT_NE(missing.out.find("error opening file: " + (dir_ / "missing.ovvm")), std::string::npos) << missing.out;
  // Wrong use of the command gives status 1, while a file that is refused gives 255. The pack
  // calls below fail in turn for a missing output name, a tag that may not be given by hand, and a
  // key file that holds no key.
  EXPECT_EQ(Ovvm_run({}).status, 1);
  EXPECT_EQ(Ovvm_run({"pack", "only-text"}).status, 1);
  EXPECT_EQ(Ovvm_run({"pack", dir_ / "junk.ovvm", "-o", dir_ / "x.ovvm", "--tag", "endt=1"}).status, 1);
  EXPECT_EQ(Ovvm_run({"pack", dir_ / "junk.ovvm", "-o", dir_ / "x.ovvm", "--sig", "key=" + (dir_ / "junk.ovvm")}).status, 1);
  EXPECT_NE(access((dir_ / "x.ovvm").c_str(), F_OK), 0) << "a failed pack leaves no file";
}

}  // namespace
