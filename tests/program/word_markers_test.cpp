// Tests of the word-marker layer: the marker table, hand-built stored words, and write-read round trips.
#include "program/word_markers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>

#include "container_fixtures.h"
#include "foundation/memory.h"
#include "program/ovvm_random.h"

namespace {

using container_test::Block_of;
using container_test::Words;

std::string Read_layer(WaterMarkIO& layer, unsigned piece) {
  std::string out;
  std::vector<unsigned char> buffer(piece);
  for (unsigned got; (got = layer.Read(buffer.data(), piece)) > 0;) out.append(buffer.begin(), buffer.begin() + got);
  return out;
}

TEST(WordMarkerTable, IsTheFormatsTableAndServesTheWriter) {
  const uint32_t expected[kWaterMarkCodeCount] = {0x41613CC0, 0x709CA5A3, 0x6DDF928A, 0x0BFBF66B,
                                                  0x634434CC, 0x5FDCDE2B, 0x4A97BD71, 0x99B3115C,
                                                  0x22B81159, 0xC3B679FC, 0x8FFC395F};
  const int actions[kWaterMarkCodeCount] = {0, 1, 2, 3, 4, 1, 2, 1, 3, 0, 1};
  std::set<uint32_t> distinct;
  bool escape_before_nine = false;
  for (int i = 0; i < kWaterMarkCodeCount; ++i) {
    EXPECT_EQ(k_WaterMarkCodes[i].word, expected[i]) << "entry " << i;
    EXPECT_EQ(k_WaterMarkCodes[i].action, actions[i]) << "entry " << i;
    EXPECT_EQ(k_WaterMarkCodes[i].active, 1) << "entry " << i;
    EXPECT_NE(k_WaterMarkCodes[i].word, 0u);
    distinct.insert(k_WaterMarkCodes[i].word);
    if (i <= 8 && k_WaterMarkCodes[i].action == kMarkEscape) escape_before_nine = true;
  }
  EXPECT_EQ(distinct.size(), size_t(kWaterMarkCodeCount));
  EXPECT_TRUE(escape_before_nine) << "the writer's escape must not be an entry that changes";
}

// Stored words written by hand: every action, entries 9 and 10 replaced, and a partial last word.
std::string Hand_built_words() {
  return Words({0x64636261, 0x68676665,                           // "abcd" "efgh"
                0x709CA5A3, 0x11111111,                           // drop: filler
                0x6DDF928A, 0x22222222, 0x709CA5A3, 0x33333333,   // skip until the same code word
                0x6DDF928A,                                       //   ... which ends the skip
                0x41613CC0, 0x5FDCDE2B,                           // escape: a code word as data
                0x0BFBF66B, 0x0A0A0A0A,                           // entry 10 becomes 0x0A0A0A0A (drop)
                0x0A0A0A0A, 0x44444444,                           // the new word drops a filler
                0x8FFC395F,                                       // entry 10's old word is data now
                0x634434CC, 0x09090909,                           // entry 9 becomes 0x09090909 (escape)
                0x09090909, 0x709CA5A3,                           // the new escape: a code word as data
                0xC3B679FC}) +                                    // entry 9's old word is data now
         "xy";                                                    // the last partial word, unchanged
}

std::string Hand_built_text() {
  return "abcdefgh" + Words({0x5FDCDE2B, 0x8FFC395F, 0x709CA5A3, 0xC3B679FC}) + "xy";
}

TEST(WordMarkerReader, StripsHandBuiltMarkersFromAString) {
  for (unsigned piece : {1u, 3u, 7u, 4096u, 16384u, 70000u}) {
    WaterMarkIO layer(new std::string(Hand_built_words()), WaterMarkIO::kRead);
    EXPECT_EQ(Read_layer(layer, piece), Hand_built_text()) << "pieces of " << piece;
  }
}

TEST(WordMarkerReader, StripsHandBuiltMarkersFromAFile) {
  ovtest::TempDir dir;
  // Enough filler to need several raw blocks: a skip over 10000 words, then the hand-built words.
  std::string filler = Words({0x6DDF928A});
  for (int i = 0; i < 10000; ++i) filler += Words({uint32_t(0x10000 + i)});
  filler += Words({0x6DDF928A});
  ovtest::Write_file(dir / "words", filler + Hand_built_words());
  // Small reads go through the layer's buffer, large ones are decoded straight into the caller's.
  for (unsigned piece : {5u, 16384u, 65536u}) {
    WaterMarkIO layer(std::fopen((dir / "words").c_str(), "rb"), WaterMarkIO::kRead);
    EXPECT_EQ(Read_layer(layer, piece), Hand_built_text()) << "pieces of " << piece;
    EXPECT_FALSE(layer.HasError());
  }
}

// A payload rich in code words, so that escapes (both kinds) and every marker action occur.
std::string Payload_with_code_words(size_t words) {
  std::mt19937 random(99);
  std::vector<uint32_t> list;
  for (size_t i = 0; i < words; ++i) {
    uint32_t word = random() % 3 == 0 ? k_WaterMarkCodes[random() % kWaterMarkCodeCount].word : uint32_t(random());
    list.push_back(word);
  }
  std::string bytes;
  for (uint32_t word : list) bytes += Words({word});
  return bytes + "q";
}

TEST(WordMarkerLayer, RoundTripKeepsEveryPayloadByte) {
  std::string payload = Payload_with_code_words(60000);
  for (uint32_t seed : {1u, 12345u, 2147483646u}) {
    Seed_ovvm_random(seed);
    std::string stored;
    {
      WaterMarkIO writer(&stored, WaterMarkIO::kWrite);
      std::mt19937 random(seed);
      for (size_t at = 0; at < payload.size();) {
        unsigned piece = unsigned(std::min<size_t>(1 + random() % 23, payload.size() - at));
        EXPECT_EQ(writer.Write(reinterpret_cast<const unsigned char*>(payload.data() + at), piece), piece);
        at += piece;
      }
      writer.Flush();
    }
    EXPECT_GT(stored.size(), payload.size()) << "markers were added";
    for (unsigned piece : {1000u, 40000u}) {
      WaterMarkIO reader(new std::string(stored), WaterMarkIO::kRead);
      EXPECT_EQ(Read_layer(reader, piece), payload) << "seed " << seed << ", pieces of " << piece;
    }
  }
}

TEST(WordMarkerLayer, CodeWordDataIsEscapedOnTheWay) {
  Seed_ovvm_random(5);
  std::string stored;
  std::string payload = Words({0x709CA5A3, 0x709CA5A3});
  {
    WaterMarkIO writer(&stored, WaterMarkIO::kWrite);
    writer.Write(reinterpret_cast<const unsigned char*>(payload.data()), unsigned(payload.size()));
    writer.Flush();
  }
  // Each data word equal to a code word is preceded by the escape code word (no second escape yet).
  EXPECT_EQ(stored, Words({0x41613CC0, 0x709CA5A3, 0x41613CC0, 0x709CA5A3}));
}

// Stored words as the writer leaves them: markers among the payload's words.
std::string Written(const std::string& payload) {
  Seed_ovvm_random(7);
  std::string stored;
  WaterMarkIO writer(&stored, WaterMarkIO::kWrite);
  writer.Write(reinterpret_cast<const unsigned char*>(payload.data()), unsigned(payload.size()));
  writer.Flush();
  return stored;
}

TEST(WordMarkerLayer, ABlockDecodedInPlaceHoldsWhatReadsDeliver) {
  const std::string cases[] = {Hand_built_words(), Written(Payload_with_code_words(60000)), "ab", ""};
  for (const std::string& stored : cases) {
    WaterMarkIO reader(new std::string(stored), WaterMarkIO::kRead);
    std::string payload = Read_layer(reader, 4096);
    WaterMarkIO layer(Block_of(stored), stored.size());
    size_t size = 0;
    std::unique_ptr<unsigned char[], OVHuge_release> block(layer.Take_decoded_block(&size));
    ASSERT_NE(block, nullptr) << stored.size() << " stored bytes";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block.get()), size), payload) << stored.size() << " stored bytes";
    unsigned char byte = 0;
    EXPECT_EQ(layer.Read(&byte, 1), 0u) << "the payload went with the block";
  }
}

TEST(WordMarkerLayer, OnlyABlockNotReadYetIsDecodedInPlace) {
  size_t size = 0;
  WaterMarkIO from_string(new std::string(Hand_built_words()), WaterMarkIO::kRead);
  EXPECT_EQ(from_string.Take_decoded_block(&size), nullptr);
  std::string stored = Hand_built_words();
  WaterMarkIO from_block(Block_of(stored), stored.size());
  unsigned char bytes[3];
  ASSERT_EQ(from_block.Read(bytes, 3), 3u);
  EXPECT_EQ(from_block.Take_decoded_block(&size), nullptr);
  EXPECT_EQ(Read_layer(from_block, 4096), Hand_built_text().substr(3)) << "reads go on as before";
}

TEST(WordMarkerLayer, RefusesWritesAfterStoringAPartialWord) {
  std::string stored;
  WaterMarkIO writer(&stored, WaterMarkIO::kWrite);
  const unsigned char bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
  EXPECT_EQ(writer.Write(bytes, 4), 4u);
  writer.Flush();  // a whole word: writing may go on
  EXPECT_EQ(writer.Write(bytes, 5), 5u);
  EXPECT_EQ(writer.Pending_count(), 1u);
  writer.Flush();  // the partial word is stored as it is: a later word would be misaligned
  EXPECT_EQ(writer.Write(bytes, 4), 0u);
  EXPECT_EQ(stored.size() % 4, 1u);
}

TEST(WordMarkerLayer, ReadLayerDoesNotWriteAndWriteLayerDoesNotRead) {
  std::string stored;
  WaterMarkIO writer(&stored, WaterMarkIO::kWrite);
  unsigned char byte = 0;
  EXPECT_EQ(writer.Read(&byte, 1), 0u);
  WaterMarkIO reader(new std::string("abcd"), WaterMarkIO::kRead);
  EXPECT_EQ(reader.Write(&byte, 1), 0u);
}

}  // namespace
