// Tests of compressed streams: hand-made streams, round trips over strings and files, modes, errors,
// flushes in mid-stream, the end of the data and the output cap.
#include "program/compressed_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "container_fixtures.h"
#include "foundation/memory.h"
#include "program/ovvm_random.h"
#include "program/word_marker_codes.h"

namespace {

using container_test::Block_of;
using container_test::Compress_string;
using container_test::Decompress_string;
using container_test::Escaped_words;
using container_test::Read_all;
using container_test::Stored_zlib;
using container_test::Words;

// The stream state is set up anew before and after each test, so a stream left open by a failed
// test does not reach the next one. The fixed seed makes draws from the program's random numbers
// repeat from run to run.
class CompressedStream : public testing::Test {
 protected:
  void SetUp() override {
    Init_compressed_streams();
    Seed_ovvm_random(424242);
  }
  void TearDown() override { Init_compressed_streams(); }
};

std::string Random_text(size_t size, unsigned seed) {
  // Size and seed fix the text, so a failure can be repeated. The bytes take any value, zero
  // included, so the length has to travel with the string.
  std::mt19937 random(seed);
  std::string text(size, '\0');
  for (char& c : text) c = static_cast<char>(random());
  return text;
}

// The stored form of a hand-made zlib stream with marker words of known effect among its words.
std::string Hand_marked(const std::string& payload) {
  std::string skip = Words({0x6DDF928A, 0x01020304, 0x6DDF928A});  // a skip over one filler word
  // Neither the opening pair nor the skip carries payload, so a correct decode gives back exactly
  // the payload's text.
  return Words({0x709CA5A3, 0xDEADBEEF}) + Escaped_words(payload, skip);  // after a dropped filler word
}

// Compress_string plays no part here, so the reader is checked without leaning on the writer. An
// error made alike in both would pass a round trip but not this.
TEST_F(CompressedStream, HandMadeStoredStreamDecodesToItsText) {
  const std::string text = "Orvantium3D 0.99 bgn\n  a hand-made stream of stored deflate blocks\n";
  std::string payload = Stored_zlib(text);
  // Changing the text changes its length; this stops the test if the payload then happens to fill
  // its last word.
  ASSERT_NE(payload.size() % 4, 0u) << "the last partial word must be exercised";
  EXPECT_EQ(Decompress_string(Hand_marked(payload)), text);
}

TEST_F(CompressedStream, HandMadeStreamReadsFromAFile) {
  ovtest::TempDir dir;
  // A stored deflate block holds at most 65535 bytes, so 70001 bytes need a second one.
  std::string text = Random_text(70001, 3);  // two stored blocks, several raw refills
  std::string payload = Stored_zlib(text);
  ASSERT_NE(payload.size() % 4, 0u) << "the last partial word must come after a refill";
  ovtest::Write_file(dir / "hand.z", Hand_marked(payload));
  OVVMFILE* stream = Compress_Open((dir / "hand.z").c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(Compress_File(stream), nullptr);
  // Pieces of 777 do not divide the text: 90 full reads give 69930 bytes and the last one is
  // short, with 71.
  EXPECT_EQ(Read_all(stream, 777), text);
  EXPECT_TRUE(Compress_Eof(stream));
  Compress_Close(stream);
}

TEST_F(CompressedStream, RoundTripsOverStringsAndFiles) {
  ovtest::TempDir dir;
  // The small sizes lie around the four-byte word: empty, less than a word, exactly one, and one
  // or two words with a byte over. The large one needs many reads.
  for (size_t size : {size_t(0), size_t(1), size_t(3), size_t(4), size_t(5), size_t(9), size_t(300000)}) {
    std::string text = Random_text(size, unsigned(size));
    EXPECT_EQ(Decompress_string(Compress_string(text)), text) << size << " bytes through a string";
    std::string path = dir / "round.z";
    // Each size writes to the same path, so opening for writing must drop what the round before
    // left there.
    OVVMFILE* out = Compress_Open(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Compress_Write(out, text.data(), unsigned(text.size())), int(text.size()));
    // The writer has to be closed before the file is opened for reading, so that all its output is
    // in the file.
    Compress_Close(out);
    OVVMFILE* in = Compress_Open(path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    // 300000 bytes make exactly 300 reads of 1000, so the end there is met by a further read and
    // not by a short one.
    EXPECT_EQ(Read_all(in, 1000), text) << size << " bytes through a file";
    Compress_Close(in);
  }
}

// A flush has to leave a string that can be decoded while the writer is still open, and later
// writes must carry on from there.
TEST_F(CompressedStream, StoredStreamsAreWholeWordsAfterEachFlush) {
  std::string stored;
  OVVMFILE* out = Compress_Open_String(&stored, "w");
  std::string text;
  for (int round = 0; round < 40; ++round) {
    // The sizes run 1, 38, 75 and so on up to 1444, so they leave remainders 1, 2, 3 and 0 by four
    // in turn and the flush meets each case of a partial word.
    std::string piece = Random_text(size_t(round * 37 + 1), unsigned(round));
    text += piece;
    EXPECT_EQ(Compress_Write(out, piece.data(), unsigned(piece.size())), int(piece.size()));
    EXPECT_TRUE(Compress_Flush(out));
    EXPECT_EQ(stored.size() % 4, 0u) << "after flush " << round;
    EXPECT_EQ(Decompress_string(stored), text) << "everything written so far is readable";
  }
  EXPECT_TRUE(Compress_Flush(out)) << "a flush with nothing new";
  Compress_Close(out);
  // Closing after a flush may not alter the text that is read back.
  EXPECT_EQ(Decompress_string(stored), text);
}

// The letters are read from left to right and the last direction wins: "rw" writes and "wr" reads.
// The letter a writes as well, and b alone gives no direction and so no stream.
TEST_F(CompressedStream, ModeLettersChooseTheDirection) {
  struct Case {
    const char* mode;  // the mode text
    int direction;     // 'r', 'w' or 0 for no stream
  };
  const Case cases[] = {{"rb", 'r'}, {"r", 'r'}, {"wb", 'w'}, {"ab", 'w'}, {"b", 0}, {"", 0}, {"rw", 'w'}, {"wr", 'r'}};
  for (const Case& c : cases) {
    std::string text;
    // A stream for reading gets a string from the heap that the test does not delete, while one
    // for writing uses the caller's string, which must outlive it.
    OVVMFILE* stream = Compress_Open_String(c.direction == 'r' ? new std::string : &text, c.mode);
    EXPECT_EQ(stream != nullptr, c.direction != 0) << c.mode;
    if (!stream) continue;
    char byte = 0;
    // Zero in both directions: the reader's string is empty, and a writer delivers nothing.
    EXPECT_EQ(Compress_Read(stream, &byte, 1), 0) << c.mode;
    // Writing to a reader gives -1, not 0, so the caller can tell a refusal from an empty write.
    EXPECT_EQ(Compress_Write(stream, "x", 1), c.direction == 'w' ? 1 : -1) << c.mode;
    EXPECT_EQ(Compress_Flush(stream), c.direction == 'w') << c.mode;
    Compress_Close(stream);
  }
  // A null path, a path that cannot be opened and a null block each give a null stream.
  EXPECT_EQ(Compress_Open(nullptr, "rb"), nullptr);
  EXPECT_EQ(Compress_Open("/nonexistent/folder/file", "rb"), nullptr);
  EXPECT_EQ(Compress_Open_Block(nullptr, 0), nullptr);
}

TEST_F(CompressedStream, UnknownHandlesChangeNothing) {
  int somewhere = 0;
  // The address of a plain int. The functions must recognise that it is no open stream before
  // reading any field through it.
  auto* unknown = reinterpret_cast<OVVMFILE*>(&somewhere);
  char byte = 0;
  EXPECT_EQ(Compress_Read(unknown, &byte, 1), 0);
  EXPECT_EQ(Compress_Write(unknown, "x", 1), -1);
  EXPECT_FALSE(Compress_Flush(unknown));
  EXPECT_FALSE(Compress_Eof(unknown));
  // Starts as no error, so the stream error checked below must have been written by the call.
  COMPRESS_ERROR code = kCompressNoError;
  char text[80];
  EXPECT_TRUE(Compress_GetError(unknown, &code, text, sizeof text));
  EXPECT_EQ(code, kCompressStreamError);
  EXPECT_STREQ(text, "Compression Stream error");
  Compress_Close(unknown);
}

TEST_F(CompressedStream, ErrorTextsFitOrAreRefused) {
  // The position in this list is the error code, so the order matters as much as the words: 3 is
  // the data error and 5 the buffer error.
  const char* expected[kCompressErrorCount] = {"No error",
                                               "Errno",
                                               "Compression Stream error",
                                               "Compression Data error",
                                               "Compression Memory error",
                                               "Compression Buffer error",
                                               "Unknown compression error"};
  for (int i = 0; i < kCompressErrorCount; ++i) EXPECT_STREQ(COMPRESS_ERROR_MESSAGES[i], expected[i]);
  OVVMFILE* stream = Compress_Open_String(new std::string(Compress_string("abc")), "rb");
  char text[9];
  COMPRESS_ERROR code = kCompressStreamError;
  EXPECT_TRUE(Compress_GetError(stream, &code, text, 9));  // "No error" and its terminator: 9 bytes
  EXPECT_EQ(code, kCompressNoError);
  // One byte short, with no room for the terminator: the call refuses instead of cutting the text.
  EXPECT_FALSE(Compress_GetError(stream, &code, text, 8));
  Compress_Close(stream);
}

// The error is held in the stream. The read that meets it reports the bytes it had delivered, here
// 0, and the later ones give -1.
TEST_F(CompressedStream, DataErrorMakesEveryLaterReadFail) {
  std::string stored = Words({0x12345678, 0x9ABCDEF0, 0x0F0F0F0F});  // not a zlib header
  OVVMFILE* stream = Compress_Open_String(new std::string(stored), "rb");
  char buffer[16];
  EXPECT_EQ(Compress_Read(stream, buffer, sizeof buffer), 0);
  EXPECT_EQ(Compress_Read(stream, buffer, sizeof buffer), -1);
  EXPECT_EQ(Compress_Read(stream, buffer, sizeof buffer), -1);
  // A stream stopped by an error has not ended, so a loop that waits for Compress_Eof alone would
  // not stop here.
  EXPECT_FALSE(Compress_Eof(stream));
  COMPRESS_ERROR code = kCompressNoError;
  char text[80];
  Compress_GetError(stream, &code, text, sizeof text);
  EXPECT_EQ(code, kCompressDataError);
  Compress_Close(stream);
}

// The end becomes known when a read finds nothing more, not when the last byte is handed out.
// Callers that test Compress_Eof first must therefore expect one read of 0 bytes.
TEST_F(CompressedStream, EndComesAfterTheLastByteNotBefore) {
  std::string text = Random_text(2048 * 3, 11);
  OVVMFILE* stream = Compress_Open_String(new std::string(Compress_string(text)), "rb");
  std::string buffer(2048, '\0');
  for (int block = 0; block < 3; ++block) {
    EXPECT_FALSE(Compress_Eof(stream)) << "before block " << block;
    EXPECT_EQ(Compress_Read(stream, buffer.data(), 2048), 2048);
    EXPECT_EQ(buffer, text.substr(size_t(block) * 2048, 2048));
  }
  EXPECT_FALSE(Compress_Eof(stream)) << "the last read filled the buffer exactly";
  EXPECT_EQ(Compress_Read(stream, buffer.data(), 2048), 0);
  EXPECT_TRUE(Compress_Eof(stream));
  EXPECT_EQ(Compress_Read(stream, buffer.data(), 2048), 0) << "at the end, not an error";
  Compress_Close(stream);
}

TEST_F(CompressedStream, EmptyStreamEndsAtOnce) {
  OVVMFILE* stream = Compress_Open_String(new std::string(Compress_string("")), "rb");
  char byte;
  // Even an empty stream is read once before its end is asked for.
  EXPECT_EQ(Compress_Read(stream, &byte, 1), 0);
  EXPECT_TRUE(Compress_Eof(stream));
  Compress_Close(stream);
}

TEST_F(CompressedStream, OutputPastTheCapIsADataError) {
  // The repeated letter is stored in far fewer bytes than 5000, so it is the output that runs into
  // the cap and not the input.
  std::string text(5000, 'z');
  OVVMFILE* stream = Compress_Open_String(new std::string(Compress_string(text)), "rb");
  Compress_Set_output_limit(stream, 1000);
  std::string buffer(4096, '\0');
  // The read stops at the cap and still delivers the 1000 bytes before it; the error shows in the
  // next call.
  EXPECT_EQ(Compress_Read(stream, buffer.data(), 4096), 1000);
  EXPECT_EQ(Compress_Read(stream, buffer.data(), 4096), -1);
  COMPRESS_ERROR code = kCompressNoError;
  char message[80];
  Compress_GetError(stream, &code, message, sizeof message);
  EXPECT_EQ(code, kCompressDataError);
  Compress_Close(stream);
  // The cap a stream has without a call to set one is 1073741824 bytes.
  EXPECT_EQ(kMaxStreamOutput, uint64_t(1) << 30);
}

// Reaching the cap is no error, going past it is. Pieces of 600 meet it in a short second read,
// 1000 in a full first one, and 4096 in a read that asks for more than is allowed.
TEST_F(CompressedStream, DataThatEndsAtTheCapEndsWithoutAnError) {
  for (int piece : {600, 1000, 4096}) {
    OVVMFILE* stream = Compress_Open_String(new std::string(Compress_string(std::string(1000, 'z'))), "rb");
    Compress_Set_output_limit(stream, 1000);
    EXPECT_EQ(Read_all(stream, piece), std::string(1000, 'z')) << piece;  // Read_all fails on a read error
    EXPECT_TRUE(Compress_Eof(stream)) << piece;
    Compress_Close(stream);
  }
}

// A finished zlib stream: stored blocks, a final empty one, then the sum (most significant byte first).
std::string Finished_stored_zlib(const std::string& text, uint32_t sum) {
  // The length 5 is given because the literal holds zero bytes, which would end it early. They are
  // the header of an empty stored block: the final bit, then length 0 and its complement.
  std::string bytes = Stored_zlib(text) + std::string("\x01\x00\x00\xFF\xFF", 5);
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(sum >> shift);
  return bytes;
}

uint32_t Adler(const std::string& text) {
  // The inner call with a null buffer gives the starting value of the sum, which is 1 and is also
  // the sum of an empty text.
  return uint32_t(adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), uInt(text.size())));
}

// Reads a stream until a read delivers nothing: the text delivered and the result of one more read.
std::pair<std::string, int> Read_to_end(OVVMFILE* stream) {
  std::string out;
  char buffer[4096];
  int got;
  while ((got = Compress_Read(stream, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(got));
  // The loop ends on 0 both at a proper end and at a fresh error. The extra read tells them apart:
  // 0 again at the end, -1 after an error.
  return {out, Compress_Read(stream, buffer, sizeof buffer)};
}

TEST_F(CompressedStream, FinishedStreamEndsAtItsSumWhichMustMatch) {
  // Input reaches zlib 16384 bytes at a time: the text sizes put 0 to 4 bytes of the sum past the first piece.
  struct Case {
    // A stream of n bytes is 2 bytes of header, 5 of block header, the text, 5 of the empty block
    // and 4 of sum. With 16368 that is 16384 and the sum just fits in the first piece; with 16372
    // it is 16388 and the whole sum lies past it.
    size_t text_size;
    uint32_t sum_change;  // xor'd into the right sum
    size_t cut;           // bytes cut from the end of the stream
    bool refused;
  };
  // The refused cases alter different bytes of the sum, so a check of just part of it would be
  // noticed. In the two cut cases the altered bytes are missing or incomplete: 1 byte cut removes
  // the very byte that was changed. A sum that is not all there is not checked, so those streams
  // end normally.
  const Case cases[] = {
      {16368, 0, 0, false},          {16369, 0, 0, false},          {16370, 0, 0, false},
      {16371, 0, 0, false},          {16372, 0, 0, false},          {16368, 0x01000000, 0, true},
      {16369, 0x00010000, 0, true},  {16370, 0x00000100, 0, true},  {16371, 0x00000001, 0, true},
      {16372, 0x80000000, 0, true},  {5, 0x00000001, 0, true},      {0, 0, 0, false},
      {0, 0x00000010, 0, true},      {16370, 0x00000001, 1, false}, {100, 0xFFFFFFFF, 4, false},
  };
  for (const Case& c : cases) {
    std::string text = Random_text(c.text_size, unsigned(c.text_size));
    std::string payload = Finished_stored_zlib(text, Adler(text) ^ c.sum_change);
    payload.resize(payload.size() - c.cut);
    // uncompress reports a stream cut short as bad data too, which the reader here does not, so
    // cut streams are left out of this check.
    if (c.cut == 0) {  // zlib itself agrees on a whole stream
      // One byte more than the text, so that the empty text has a buffer as well.
      std::string inflated(text.size() + 1, '\0');
      uLongf size = inflated.size();
      int status = uncompress(reinterpret_cast<Bytef*>(inflated.data()), &size,
                              reinterpret_cast<const Bytef*>(payload.data()), payload.size());
      ASSERT_EQ(status == Z_DATA_ERROR, c.refused) << c.text_size;
    }
    OVVMFILE* stream = Compress_Open_String(new std::string(Escaped_words(payload)), "rb");
    auto [delivered, last] = Read_to_end(stream);
    EXPECT_EQ(delivered, text) << c.text_size;  // every byte comes before the sum is checked
    EXPECT_EQ(last, c.refused ? -1 : 0) << c.text_size;
    EXPECT_EQ(Compress_Eof(stream), !c.refused) << c.text_size;
    COMPRESS_ERROR code = kCompressNoError;
    // With no buffer and size 0 just the code is wanted, and the return value is left unread.
    Compress_GetError(stream, &code, nullptr, 0);
    EXPECT_EQ(code == kCompressDataError, c.refused) << c.text_size;
    Compress_Close(stream);
  }
}

// A finished zlib stream of text deflated at level 9, its sum at the end.
std::string Finished_zlib(const std::string& text) {
  // compressBound gives the worst case; compress2 then lowers size to the bytes it used, and the
  // payload is cut to that.
  uLongf size = compressBound(uLong(text.size()));
  std::string payload(size, '\0');
  EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(payload.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                      uLong(text.size()), 9),
            Z_OK);
  payload.resize(size);
  return payload;
}

// The text takes many reads of 4096 bytes, so the sum has to be carried from one to the next. A
// sum over the last piece alone would refuse the good stream.
TEST_F(CompressedStream, FinishedDeflatedStreamIsCheckedOverEveryPieceRead) {
  std::string text;
  for (int line = 0; text.size() < 200000; ++line) text += "stm " + std::to_string(line * 7919 % 1000) + " expr\n";
  std::string payload = Finished_zlib(text);
  for (bool corrupt : {false, true}) {
    std::string stored = payload;
    // Changes one bit in the last byte, which belongs to the sum. The deflated data stay valid, so
    // the whole text is still delivered and the final check alone fails.
    if (corrupt) stored.back() = char(stored.back() ^ 0x40);
    OVVMFILE* stream = Compress_Open_String(new std::string(Escaped_words(stored)), "rb");
    // The cap equals the text length, so the sum must be checked although no more output is
    // allowed.
    Compress_Set_output_limit(stream, text.size());  // the last read probes past the cap
    auto [delivered, last] = Read_to_end(stream);
    EXPECT_EQ(delivered, text) << corrupt;
    EXPECT_EQ(last, corrupt ? -1 : 0) << corrupt;
    Compress_Close(stream);
  }
}

// A deflated zlib stream as the writer leaves it: a full flush after each piece, never finished.
std::string Flushed_zlib(const std::vector<std::string>& pieces, int window_bits = 15) {
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY), Z_OK);
  std::string out;
  for (const std::string& piece : pieces) {
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    z.avail_in = uInt(piece.size());
    // A full output buffer means that more may be waiting, so deflate is called until it leaves
    // room.
    do {
      char buffer[4096];
      z.next_out = reinterpret_cast<Bytef*>(buffer);
      z.avail_out = sizeof buffer;
      // When the output fitted exactly, the next call has nothing to do and may return a buffer
      // error. That is harmless, so the stream error alone counts as a failure.
      EXPECT_NE(deflate(&z, Z_FULL_FLUSH), Z_STREAM_ERROR);
      out.append(buffer, sizeof buffer - z.avail_out);
    } while (z.avail_out == 0);
  }
  // The stream was not finished, so deflateEnd reports a data error here; the result is not
  // checked.
  deflateEnd(&z);
  return out;
}

// Text that deflates to blocks of every kind, as program text does.
std::string Program_like_text(size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += line % 5 ? "  ina gid " + std::to_string(line * 7919 % 256) + " ili " + std::to_string(line) + "\n"
                     : Random_text(40, unsigned(line)) + "\n";
  }
  return text;
}

// What a read stream gives under an output cap, read in pieces of one size to its end and once more: each
// read's result and bytes, then whether it ended and its error code.
std::string Read_record(OVVMFILE* stream, uint64_t limit, int piece) {
  if (limit > 0) Compress_Set_output_limit(stream, limit);
  std::string record;
  std::string buffer(size_t(piece), '\0');
  // Stops after two reads in a row that give no bytes, and records both. A clean end thus leaves
  // "0:|0:|" and an error leaves "0:|-1:|". Any read with bytes sets the count back to 0.
  for (int got = 1, reads = 0; got > 0 || reads < 2; reads = got > 0 ? 0 : reads + 1) {
    got = Compress_Read(stream, buffer.data(), piece);
    // The result may be -1, which would become a huge length if it were converted to size_t.
    record += std::to_string(got) + ":" + buffer.substr(0, size_t(std::max(got, 0))) + "|";
  }
  COMPRESS_ERROR code = kCompressNoError;
  Compress_GetError(stream, &code, nullptr, 0);
  return record + (Compress_Eof(stream) ? "end " : "open ") + std::to_string(code);
}

// Inflating whole is a shortcut that callers must not notice, so the records of the three sources
// are compared read by read. Whether the shortcut was taken shows just in Compress_Take_data.
TEST_F(CompressedStream, StringStreamsInflatedWholeReadAsFileStreamsDo) {
  // A stream over a string or a block is inflated whole when it can be; a file stream always goes through zlib.
  std::string a = Program_like_text(70000), b = Program_like_text(5000), c = Random_text(3000, 5);
  std::string text = a + b + c;
  std::string flushed = Flushed_zlib({a, b, c});
  std::string finished = Finished_zlib(text);
  std::string flipped = flushed;
  flipped[flipped.size() / 3] = char(flipped[flipped.size() / 3] ^ 0x21);  // in a block's data
  // Drops the two bytes of zlib header, which may stand only at the start of a stream.
  std::string corrupt = Flushed_zlib({a, b}) + Stored_zlib(c).substr(2);
  // Counting back over the text and the 5 bytes of its block header gives the block's first byte.
  // The value 6 is binary 110: not final, and type 3, which deflate does not define.
  corrupt[corrupt.size() - c.size() - 5] = '\x06';  // the last block's type: reserved
  struct Case {
    const char* name;
    std::string payload;
    uint64_t limit;  // 0: none
    bool handed;     // inflated whole, and the data can be handed over after a byte read
    const char* ending;  // how reads end: ended or not, and the error code (5 when the input ran out)
  };
  // Unfinished streams end with code 5 because their input runs out, finished ones with 0, and
  // both a passed cap and bad data give 3. The changed byte still inflates, to other text, and an
  // unfinished stream has no sum to catch it. Finished, cut and small-window streams read
  // correctly but cannot be handed over, nor can those that grow past 64 times their size or past
  // 16 MB, which is 16777217 bytes here.
  const Case cases[] = {
      {"flushed", flushed, 0, true, "end 5"},
      {"flushed, at the cap", flushed, text.size(), true, "end 5"},
      {"flushed, past the cap", flushed, text.size() - 100, false, "open 3"},
      {"cut inside a block", flushed.substr(0, flushed.size() / 2), 0, false, "end 5"},
      {"cut inside the last empty block", flushed.substr(0, flushed.size() - 2), 0, false, "end 5"},
      {"header only", flushed.substr(0, 2), 0, false, "end 5"},
      {"one byte", flushed.substr(0, 1), 0, false, "end 5"},
      {"small window", Flushed_zlib({a, b, c}, 9), 0, false, "end 5"},
      {"finished", finished, 0, false, "end 0"},
      {"finished, then more bytes", finished + "more", 0, false, "end 0"},
      {"a byte changed", flipped, 0, true, "end 5"},
      {"bad data", corrupt, 0, false, "open 3"},
      {"large, inflated whole with unused pages given back", Flushed_zlib({Random_text(size_t(3) << 20, 7)}), 0,
       true, "end 5"},
      {"past 64 times its size", Flushed_zlib({std::string(1 << 20, 'x')}), 0, false, "end 5"},
      {"past 16 MB", Stored_zlib(std::string((size_t(16) << 20) + 1, 'x')), 0, false, "end 5"},
  };
  ovtest::TempDir dir;
  for (const Case& t : cases) {
    std::string stored = Escaped_words(t.payload);
    // The file, the string and the block get the same stored bytes, so a difference between
    // records can come from the way of reading alone.
    ovtest::Write_file(dir / "stream.z", stored);
    for (int piece : {1000, 2048, 65536}) {
      if (t.payload.size() > kCompressBufferSize * 64 && piece < 65536) continue;  // a large stream in large pieces
      OVVMFILE* from_string = Compress_Open_String(new std::string(stored), "rb");
      OVVMFILE* from_block = Compress_Open_Block(Block_of(stored), stored.size());
      OVVMFILE* from_file = Compress_Open((dir / "stream.z").c_str(), "rb");
      std::string record = Read_record(from_string, t.limit, piece);
      EXPECT_EQ(record, Read_record(from_block, t.limit, piece)) << t.name << ", pieces of " << piece;
      EXPECT_EQ(record, Read_record(from_file, t.limit, piece)) << t.name << ", pieces of " << piece;
      // Guards against all three sources agreeing on a wrong ending.
      EXPECT_TRUE(record.ends_with(t.ending)) << t.name << ", pieces of " << piece;
      Compress_Close(from_string);
      Compress_Close(from_block);
      Compress_Close(from_file);
    }
    // The streams above have been read to their end, so a new one is opened. After the single
    // read, one byte back is the most that can be asked for.
    OVVMFILE* stream = Compress_Open_String(new std::string(stored), "rb");
    if (t.limit > 0) Compress_Set_output_limit(stream, t.limit);
    char byte;
    Compress_Read(stream, &byte, 1);
    // Zeroed, so that the block pointer freed below is not an indeterminate value when the data
    // are refused.
    compress_data_type data{};
    EXPECT_EQ(Compress_Take_data(stream, 1, 0, &data), t.handed) << t.name;
    OVFree_huge(data.block);
    Compress_Close(stream);
  }
}

// What zlib makes of a payload fed whole: the bytes it inflates, then whether it found bad data.
std::pair<std::string, bool> Zlib_inflate(const std::string& payload) {
  z_stream z{};
  EXPECT_EQ(inflateInit(&z), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
  z.avail_in = uInt(payload.size());
  std::string out;
  int result = Z_OK;
  // Leaves the loop at the end of the stream, on bad data, or with a buffer error once the input
  // is used up. Bytes from that last call are still appended, as zlib may deliver some before it
  // stops.
  while (result == Z_OK) {
    char buffer[4096];
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    result = inflate(&z, Z_NO_FLUSH);
    out.append(buffer, sizeof buffer - z.avail_out);
  }
  inflateEnd(&z);
  // Running out of input is not bad data, in line with the reader, which ends there without an
  // error.
  return {out, result == Z_DATA_ERROR};
}

TEST_F(CompressedStream, AStreamCutAnywhereReadsAsZlibReadsIt) {
  // The final block put after the stored bytes must not add to the data of a block they cut.
  std::string payload = Flushed_zlib({Program_like_text(4000), Program_like_text(1500)});
  // Runs from the empty stream to the whole one, both included, so cuts fall in the header, in
  // block headers, in codes and in stored bytes.
  for (size_t cut = 0; cut <= payload.size(); ++cut) {
    std::string part = payload.substr(0, cut);
    OVVMFILE* stream = Compress_Open_String(new std::string(Escaped_words(part)), "rb");
    auto [delivered, last] = Read_to_end(stream);
    auto [inflated, bad] = Zlib_inflate(part);
    EXPECT_EQ(delivered, inflated) << "cut after " << cut << " of " << payload.size() << " bytes";
    // Compares the last read too, since equal text alone would not show whether the stream ended
    // or failed.
    EXPECT_EQ(last, bad ? -1 : 0) << "cut after " << cut;
    Compress_Close(stream);
  }
}

// A handover gives the caller the whole inflated block and leaves the stream at its end. The
// refused calls come first, to show that they leave the stream able to hand over afterwards.
TEST_F(CompressedStream, DataInflatedWholeIsHandedOverFromTheBytesRead) {
  std::string text = Program_like_text(50000);
  OVVMFILE* stream = Compress_Open_String(new std::string(Escaped_words(Flushed_zlib({text}))), "rb");
  char head[100];
  ASSERT_EQ(Compress_Read(stream, head, sizeof head), int(sizeof head));
  compress_data_type data{};
  // 100 bytes were read, so 101 cannot be given back.
  EXPECT_FALSE(Compress_Take_data(stream, sizeof head + 1, 0, &data)) << "more bytes back than were read";
  EXPECT_FALSE(Compress_Take_data(stream, 0, size_t(1) << 40, &data)) << "no such room after the data";
  // Asks for 10 bytes back, within the 100 read, and 16 bytes of room behind the data.
  ASSERT_TRUE(Compress_Take_data(stream, 10, 16, &data));
  EXPECT_EQ(data.delivered, sizeof head);
  // The block starts at the first byte of the text and not at the read position; delivered tells
  // how far the reads had come.
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data.block), data.size), text);
  // After a handover the block belongs to the caller, and closing the stream does not replace this
  // call.
  OVFree_huge(data.block);
  EXPECT_EQ(Compress_Read(stream, head, sizeof head), 0) << "the stream has delivered everything";
  EXPECT_TRUE(Compress_Eof(stream));
  // The data can be taken once; a second request is refused.
  EXPECT_FALSE(Compress_Take_data(stream, 0, 0, &data));
  Compress_Close(stream);
}

// Callers of Compress_File have to expect null: a stream over a string has no file behind it,
// while one opened by path has.
TEST_F(CompressedStream, StringStreamHasNoFile) {
  std::string stored;
  OVVMFILE* stream = Compress_Open_String(&stored, "w");
  EXPECT_EQ(Compress_File(stream), nullptr);
  Compress_Close(stream);
}

}  // namespace
