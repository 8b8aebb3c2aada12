// The debug file as it comes from disk beside an applet: stored bytes opened and read as the start-up code
// reads them, whatever they hold.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <string>

#include "asm_test_support.h"
#include "container_fixtures.h"
#include "program/compressed_stream.h"
#include "program/debug_file.h"
#include "program/disassembler.h"

namespace {

using asmtest::Invalid;
using container_test::Compress_string;

// Twelve null declarations and two null statements.
const char* const kProgram =
    "Orvantium 0.99\nbgn 12 0 0 2 0 0 0 0 0 0 0 0\nnil\nnld nld nld nld nld nld nld nld nld nld nld nld nil"
    "\nnop\nnop\nnil\nend\n";

class DebugFileInput : public asmtest::AsmTest {
 protected:
  void SetUp() override {
    tree_ = asmtest::Assemble_text(kProgram);
    Bytecode_Init_files(kBytecodeContainerFiles);
  }
  void TearDown() override {
    AsmTest::TearDown();
    Init_compressed_streams();
    Init_memory_files();
  }

  // Reads the file at path as the start-up code reads the debug file; false when it could not be opened.
  bool Read_file(const std::string& path) {
    if (!Debug_Open_File(path.c_str())) return false;
    Assemble_debug();
    Bytecode_Close_file();
    return true;
  }

  std::string Stored(const std::string& bytes) {
    std::string path = dir_ / "applet.ovdb";
    ovtest::Write_file(path, bytes);
    return path;
  }

  syntax_tree_type* tree_ = nullptr;
  ovtest::TempDir dir_;
};

// The text that stored bytes give before their end or their first fault.
std::string Text_of(const std::string& stored) {
  OVVMFILE* stream = Compress_Open_String(new std::string(stored), "rb");
  std::string text;
  char piece[256];
  for (int got; (got = Compress_Read(stream, piece, sizeof piece)) > 0;) text.append(piece, size_t(got));
  Compress_Close(stream);
  return text;
}

// A debug text of every kind of record, and its records as the writer gives them back.
const char* const kDebugText =
    "2\n\"main.src\"\n\"lib.src\"\n3\n12 40 1 \"count\"\n2 41 2 \n5 7 1 \"x\"\n2\n2 17\n1 3\n";

TEST_F(DebugFileInput, TheStoredTextReadsAsItWasWritten) {
  Stored(Compress_string(kDebugText));
  ASSERT_TRUE(Open_debug_file(dir_ / "applet.ovvm"));
  Assemble_debug();
  Bytecode_Close_file();
  Clear_asm_numbers();
  Disassemble_text(tree_);
  EXPECT_EQ(Disassemble_debug_text(), kDebugText);
}

TEST_F(DebugFileInput, BytesThatAreNoStreamAreInvalidData) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"an empty file", ""},
      {"the text itself, not compressed", kDebugText},
      {"a zlib header, then bytes that are no deflate data", std::string("\x78\xda\xff\xff\xff\xff\x07\x00", 8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string path = Stored(c.bytes);
    EXPECT_TRUE(Invalid([&] { Read_file(path); }));
    Bytecode_Close_file();
  }
}

// A stream cut before its text is whole is invalid data; one cut after (in its flush marker) reads whole.
TEST_F(DebugFileInput, AStreamCutShortReadsWholeOrIsInvalidData) {
  const std::string stored = Compress_string(kDebugText);
  for (size_t cut = 0; cut < stored.size(); ++cut) {
    SCOPED_TRACE(cut);
    std::string path = Stored(stored.substr(0, cut));
    if (Text_of(stored.substr(0, cut)) != kDebugText) {
      EXPECT_TRUE(Invalid([&] { Read_file(path); }));
      Bytecode_Close_file();
      continue;
    }
    tree_ = asmtest::Assemble_text(kProgram);
    Bytecode_Init_files(kBytecodeContainerFiles);
    ASSERT_TRUE(Read_file(path));
    Clear_asm_numbers();
    Disassemble_text(tree_);
    EXPECT_EQ(Disassemble_debug_text(), kDebugText);
  }
}

// Some tens of KB stored hold millions of empty include names: three characters of text each, but each a
// number of the include table. The file is refused before the table outgrows the reader's memory limit.
TEST_F(DebugFileInput, ATinyFileOfMillionsOfEmptyIncludeNamesIsRefused) {
  const int64_t count = 16000000;
  std::string text = std::to_string(count) + "\n";
  text.reserve(text.size() + size_t(count) * 3 + 4);
  for (int64_t i = 0; i < count; ++i) text += "\"\"\n";
  text += "0\n0\n";
  const std::string stored = Compress_string(text);
  ASSERT_LT(stored.size(), size_t(64) << 10);
  const std::string path = Stored(stored);
  const bool refused = Invalid([&] { Read_file(path); });
  Bytecode_Close_file();
  EXPECT_TRUE(refused) << Get_includes() << " include numbers read, "
                       << uint64_t(Get_includes()) * kIncludeNumberSize << " bytes of the table";
}

// Something at the debug file's path that is no file is skipped, as a file that cannot be opened is: a folder
// (which opens, then fails to read), and a pipe (whose open waits for a writer that never comes).
TEST_F(DebugFileInput, APathThatIsNoFileIsSkipped) {
  const std::string applet = dir_ / "applet.ovvm";
  const std::string debug = Debug_file_path(applet);
  ASSERT_EQ(mkdir(debug.c_str(), 0700), 0);
  ovtest::ExitReport report = ovtest::Run_to_exit([&] { EXPECT_FALSE(Open_debug_file(applet)); });
  EXPECT_EQ(report.status, INT_MIN) << report.output;
  Bytecode_Close_file();
  ASSERT_EQ(rmdir(debug.c_str()), 0);

  ASSERT_EQ(mkfifo(debug.c_str(), 0600), 0);
  std::future<bool> opened = std::async(std::launch::async, [&] { return Open_debug_file(applet); });
  if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
    ADD_FAILURE() << "the open waits on the pipe";
    close(open(debug.c_str(), O_WRONLY | O_NONBLOCK));  // lets it go
  }
  EXPECT_FALSE(opened.get());
  Bytecode_Close_file();
}

}  // namespace
