// Tests of the tree reader's input: the character stream over applet files, debug files and memory
// files, and the memory files themselves.
#include "program/bytecode_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <vector>

#include "container_fixtures.h"
#include "foundation/memory.h"
#include "program/memory_files.h"

namespace {

using container_test::Compress_string;
using container_test::Escaped_words;
using container_test::Pack_applet;
using container_test::Record;
using container_test::Signature_stream;
using container_test::Stored_zlib;
using container_test::Type2_file;

// Applet tags, compressed streams and memory files are state shared by the whole process, so each
// test starts and ends with all three reset. The file stack starts in container mode, in which
// Bytecode_Open_file reads packed applets from disk; a test that wants memory files calls
// Bytecode_Init_files(0) itself.
class BytecodeFiles : public testing::Test {
 protected:
  void SetUp() override {
    Init_applet_tags();
    Init_compressed_streams();
    Init_memory_files();
    Bytecode_Init_files(kBytecodeContainerFiles);
  }
  void TearDown() override {
    // The close comes before the resets because it works on a stream that they would forget.
    Bytecode_Close_file();
    Init_applet_tags();
    Init_compressed_streams();
    Init_memory_files();
  }

  // Each call writes the same path, so a second applet replaces the first. The tags are reset
  // after the write, so the open that follows starts from the same tag state as after SetUp.
  std::string Packed(const std::string& text) {
    std::string path = dir_ / "applet.ovvm";
    ovtest::Write_file(path, Pack_applet(text));
    Init_applet_tags();
    return path;
  }

  ovtest::TempDir dir_;
};

// Every character up to the end, which is consumed too.
std::string Read_chars() {
  // The loop looks at the pending character before taking it, so the end character never enters
  // the text and an empty input gives an empty string.
  std::string text;
  while (Bytecode_next_char != kBytecodeEndChar) text += static_cast<char>(Bytecode_Get_char());
  return text;
}

TEST_F(BytecodeFiles, ReadsEveryCharacterOfLongTexts) {
  std::string text;
  // Numbered lines make each stretch of text different, so a buffer that is skipped or served
  // twice shows up in the comparison.
  for (int i = 0; text.size() < 10000; ++i) text += "stmt " + std::to_string(i) + "\n";
  ASSERT_TRUE(Bytecode_Open_file(Packed(text).c_str()));
  EXPECT_EQ(Read_chars(), text) << "the text goes on past its first 2048 bytes";
  EXPECT_EQ(Bytecode_Get_char(), kBytecodeEndChar);
  EXPECT_EQ(Bytecode_Get_char(), kBytecodeEndChar) << "the end character repeats";
}

TEST_F(BytecodeFiles, EndCharacterAtTheBufferBoundaries) {
  // At 2048 and 4096 the text stops exactly where a buffer does, so the end is only found by one
  // more fill; 2047 and 2049 fall on either side.
  for (size_t size : {size_t(0), size_t(1), size_t(2047), size_t(2048), size_t(2049), size_t(4096)}) {
    std::string text(size, 'k');
    ASSERT_TRUE(Bytecode_Open_file(Packed(text).c_str()));
    EXPECT_EQ(Read_chars(), text) << size;
    EXPECT_EQ(Bytecode_current_file->end, 1) << size;
    Bytecode_Close_file();
  }
}

TEST_F(BytecodeFiles, RunsOfCharactersAreTheTextWhateverTheirLength) {
  std::string text;
  // The multiplier varies the digits and line lengths. About 7,200 lines are enough, so the
  // product stays under 60 million and fits an int.
  for (int i = 0; text.size() < 100000; ++i) text += "stmt " + std::to_string(i * 7919) + "\n";
  // Runs shorter than the buffer, across it, and far longer (taken straight from the stream).
  for (size_t run : {size_t(1), size_t(2047), size_t(5000), size_t(1) << 20}) {
    ASSERT_TRUE(Bytecode_Open_file(Packed(text).c_str()));
    std::string got;
    // Three single reads first, so that the run starts inside a filled buffer and has to include
    // the character already pending.
    for (int i = 0; i < 3; ++i) got += static_cast<char>(Bytecode_Get_char());
    std::vector<char> out(run);
    // A run may come back shorter than asked, so only the n characters delivered are appended;
    // zero means the end.
    for (size_t n; (n = Bytecode_Get_chars(out.data(), run)) > 0;) got.append(out.data(), n);
    EXPECT_EQ(got, text) << run;
    EXPECT_EQ(Bytecode_next_char, kBytecodeEndChar) << run;
    EXPECT_EQ(Bytecode_Get_chars(out.data(), run), 0u) << run;
    Bytecode_Close_file();
  }
}

TEST_F(BytecodeFiles, MissingFileIsNotOpened) {
  EXPECT_FALSE(Bytecode_Open_file((dir_ / "missing.ovvm").c_str()));
  EXPECT_EQ(Bytecode_current_file, nullptr);
  // With the end character pending, a reader that ignores the failed open stops at once.
  EXPECT_EQ(Bytecode_next_char, kBytecodeEndChar);
}

TEST_F(BytecodeFiles, LongPathIsCutToTheNameSize) {
  std::string long_missing = dir_.path() + "/" + std::string(3000, 'm');
  EXPECT_FALSE(Bytecode_Open_file(long_missing.c_str()));
  std::string folder = dir_.path();
  // The path grows by folders of 200 characters because file systems commonly limit a single name
  // to 255.
  while (folder.size() < 1100) {
    folder += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  }
  std::string path = folder + "/applet.ovvm";
  ovtest::Write_file(path, Pack_applet("x"));
  ASSERT_TRUE(Bytecode_Open_file(path.c_str()));
  // Only the stored name is cut, with one byte left for the terminator. The file was opened by its
  // full path, as the character read next shows.
  EXPECT_EQ(std::string(Bytecode_current_file->name), path.substr(0, kBytecodeNameSize - 1));
  EXPECT_EQ(Bytecode_Get_char(), 'x');
}

TEST_F(BytecodeFiles, RecordAllocationFailureEndsTheProcess) {
  std::string path = Packed("x");
  // Both opens go through the same checks, since the debug open ends with the same message and
  // status.
  for (const auto& open : {std::function<void()>([&] { Bytecode_Open_file(path.c_str()); }),
                           std::function<void()>([&] { Debug_Open_File(path.c_str()); })}) {
    ovtest::ExitReport report = ovtest::Run_to_exit([&] {
      Set_allocation_failures(0, 1);
      open();
    });
    Set_allocation_failures(0, 0);
    EXPECT_EQ(report.status, 11);
    EXPECT_EQ(report.output, "Failed malloc in Bytecode_Open_file\n");
    EXPECT_EQ(Bytecode_current_file, nullptr);
  }
}

TEST_F(BytecodeFiles, ReadFailurePrintsAndEndsTheInput) {
  // Block 2 in stored deflate blocks, then a block header of the reserved type: the data ends in an error.
  std::string payload = Record("tags", "12345678") + Record("endt", "") + "before the fault";
  // In 0x07 the lowest bit marks a last block and the next two bits give type 3, which deflate
  // reserves. Inflating therefore fails only after the stored text.
  std::string block = Escaped_words(Stored_zlib(payload) + "\x07");
  std::string path = dir_ / "fault.ovvm";
  ovtest::Write_file(path, Type2_file("Orvantium3D: 2 13 0 run=interpreter1:13\n",
                                      Signature_stream(kSignatureAccept, ""), block));
  ovtest::ExitReport report = ovtest::Run_to_exit([&] {
    ASSERT_TRUE(Bytecode_Open_file(path.c_str()));
    // Text decoded before the error is still delivered, and the error then reads as the end of the
    // input.
    EXPECT_EQ(Read_chars(), "before the fault");
  });
  EXPECT_NE(report.output.find("Compression error: Compression Data error\n"), std::string::npos) << report.output;
  EXPECT_NE(report.output.find("Read failure on file " + path + ": "), std::string::npos) << report.output;
}

TEST_F(BytecodeFiles, DebugFileIsOneBareStream) {
  ovtest::Write_file(dir_ / "applet.ovdb", Compress_string("0\n0\n0\n"));
  ASSERT_TRUE(Bytecode_Open_file(Packed("program").c_str()));
  bytecode_file_type* applet = Bytecode_current_file;
  EXPECT_FALSE(Debug_Open_File((dir_ / "missing.ovdb").c_str()));
  EXPECT_EQ(Bytecode_current_file, applet) << "a failed open leaves the current input";
  Bytecode_Close_file();
  ASSERT_TRUE(Debug_Open_File((dir_ / "applet.ovdb").c_str()));
  EXPECT_STREQ(Bytecode_current_file->name, "");
  EXPECT_EQ(Read_chars(), "0\n0\n0\n");
}

TEST_F(BytecodeFiles, InitForgetsWithoutClosing) {
  ASSERT_TRUE(Bytecode_Open_file(Packed("abc").c_str()));
  bytecode_file_type* open = Bytecode_current_file;
  Bytecode_Init_files(0);
  EXPECT_EQ(Bytecode_current_file, nullptr);
  EXPECT_EQ(Bytecode_next_char, kBytecodeEndChar);
  // Preset to the very code the check rules out, so a call that left the variable untouched would
  // fail the test.
  COMPRESS_ERROR code = kCompressStreamError;
  char text[80];
  Compress_GetError(open->handle, &code, text, sizeof text);
  EXPECT_NE(code, kCompressStreamError) << "its stream is still open";
  // Puts back what the reset cleared, so that TearDown can close the stream.
  Bytecode_current_file = open;
  g_Bytecode_filestack_type = kBytecodeContainerFiles;
}

TEST_F(BytecodeFiles, MemoryFilesServeTheSameStream) {
  Bytecode_Init_files(0);
  OVVMFILE* out = Bytecode_OVFOPEN("prog", "wbToMem");
  ASSERT_NE(out, nullptr);
  ovvm_printf(out, "%s %d", "bgn", 42);
  // Closing keeps the bytes under the name, which is how the open below finds them.
  Bytecode_OVFCLOSE(out);
  ASSERT_TRUE(Bytecode_Open_file("prog"));
  EXPECT_EQ(Read_chars(), "bgn 42");
  EXPECT_EQ(Bytecode_OVFERROR(Bytecode_current_file->handle), 0);
}

TEST(MemoryFiles, WriteInsertsAndReopenReadsFromTheStart) {
  Init_memory_files();
  OVVMFILE* file = Mem_open("m", "wbToMem");
  EXPECT_EQ(Mem_write(file, "ad", 2), 2);
  Mem_close(file);  // back to the start, bytes kept
  OVVMFILE* again = Mem_open("m", "rb");
  EXPECT_EQ(again, file) << "a named memory file is found whatever the mode";
  char byte;
  EXPECT_EQ(Mem_read(again, &byte, 1), 1);
  // The read left the position at 1, so "bc" goes between 'a' and 'd' and the file holds "abcd".
  EXPECT_EQ(Mem_write(again, "bc", 2), 2);  // inserted, nothing overwritten
  Mem_close(again);
  char buffer[8] = {};
  // Eight bytes are asked for and four exist; the zeros left in the buffer terminate the string
  // compared next.
  EXPECT_EQ(Mem_read(Mem_open("m", "x"), buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "abcd");
  EXPECT_TRUE(Mem_eof(again));
  int code = 7;
  EXPECT_STREQ(Mem_error(again, &code), "");
  EXPECT_EQ(code, 0);
  EXPECT_EQ(Mem_flush(again), 0);
  Init_memory_files();
}

TEST(MemoryFiles, OtherNamesAreFilesOnDisk) {
  Init_memory_files();
  ovtest::TempDir dir;
  ovtest::Write_file(dir / "disk", "on disk");
  OVVMFILE* file = Mem_open((dir / "disk").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  char buffer[16] = {};
  // Asking for more than the seven bytes on disk makes the read short, which is what sets the
  // end-of-file state.
  EXPECT_EQ(Mem_read(file, buffer, sizeof buffer), 7);
  EXPECT_TRUE(Mem_eof(file));
  EXPECT_EQ(Mem_close(file), 0);
  EXPECT_EQ(Mem_open((dir / "none").c_str(), "rb"), nullptr);
}

}  // namespace
