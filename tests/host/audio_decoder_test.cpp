// The WAV reader over Python-made and hand-built bytes: header fields, seeks, decoding by time and across
// blocks, short data, and the headers it refuses.
#include <memory>
#include <optional>

#include "host/audio_decoder.h"
#include "wav_fixture.h"

namespace {

using wavtest::Chunk;
using wavtest::Ramp16;
using wavtest::Wav_bytes;
using wavtest::WavSpec;

// 256 KiB, the block size around which the cases below place their cuts and seeks. If the
// decoder's block size changes, this must follow, or the cases no longer touch a block boundary.
constexpr uint32_t kBlock = 262144;

std::unique_ptr<AudioDecoderWAV> Decoder(const std::string& bytes) {
  // The cast is unchecked and relies on NewDecoder making a WAV decoder for these bytes. A refused
  // header gives a null pointer, which stays null through the cast, so callers assert the result
  // first. They also keep the bytes in a named string that outlives the decoder.
  return std::unique_ptr<AudioDecoderWAV>(static_cast<AudioDecoderWAV*>(AudioDecoder::NewDecoder(bytes)));
}

TEST(AudioDecoderWAV, PythonStereoFileHasItsFieldsAndSeeksByBytesPerSecond) {
  ovtest::TempDir dir;
  std::string bytes = wavtest::Python_wav(dir, 44100, 2, 2, 2, 1000);
  auto decoder = Decoder(bytes);
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->Channels(), 2u);
  EXPECT_EQ(decoder->SamplesPerSecond(), 44100u);
  EXPECT_EQ(decoder->BytesPerSample(), 2u);
  // 44100 samples · 2 channels · 2 bytes = 176400.
  EXPECT_EQ(decoder->BytesPerSecond(), 176400u);
  EXPECT_EQ(decoder->SetPosition(1.0f), 0);
  float seconds = 0.001f;
  std::string out;
  EXPECT_EQ(decoder->Decode(seconds, out), 0);
  // The samples start at byte 44, after the header, and one second of them is 176400 bytes.
  EXPECT_TRUE(out == bytes.substr(44 + 176400, out.size())) << "the read position is byte 176400";
  // The file is two seconds long, so this position is exactly its end, and the end already counts
  // as past the last sample: the result is 1 and not 0.
  EXPECT_EQ(decoder->SetPosition(2.0f), 1);
  EXPECT_EQ(decoder->SetPosition(-1.0f), 0) << "a negative time is the start";
}

TEST(AudioDecoderWAV, TheFileFormReadsTheSameBytes) {
  ovtest::TempDir dir;
  std::string bytes = wavtest::Python_wav(dir, 8000, 1, 1, 1, 440);
  // Python_wav has left its file in the folder as tone.wav, so the file and the returned bytes can
  // be compared.
  std::unique_ptr<AudioDecoder> decoder(AudioDecoder::NewDecoder(OVFile(dir / "tone.wav")));
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->BytesPerSample(), 1u);
  std::string all;
  decoder->Decode(all);
  EXPECT_TRUE(all == bytes.substr(44));
  // The text is longer than the shortest header, so it is refused for its first four letters and
  // not for its size.
  ovtest::Write_file(dir / "text.wav", "RIFX and more bytes than twenty");
  EXPECT_EQ(AudioDecoder::NewDecoder(OVFile(dir / "text.wav")), nullptr);
  EXPECT_EQ(AudioDecoder::NewDecoder(OVFile(dir / "missing.wav")), nullptr);
}

TEST(AudioDecoderWAV, BitsRoundUpToWholeBytes) {
  // The size is (bits + 7) / 8 in whole numbers: 12 bits give 19 / 8 = 2 bytes and 20 bits give 27
  // / 8 = 3. The byte rate follows the rounded size, so 12-bit stereo at 44100 has 176400 bytes
  // per second.
  const struct { uint16_t bits; unsigned bytes; } cases[] = {{8, 1}, {12, 2}, {16, 2}, {20, 3}, {24, 3}, {32, 4}};
  for (const auto& c : cases) {
    WavSpec spec;
    spec.bits = c.bits;
    spec.samples = std::string(64, '\0');
    std::string bytes = Wav_bytes(spec);
    auto decoder = Decoder(bytes);
    ASSERT_TRUE(decoder) << c.bits;
    EXPECT_EQ(decoder->BytesPerSample(), c.bytes) << c.bits;
    EXPECT_EQ(decoder->BytesPerSecond(), 2 * 44100 * c.bytes) << c.bits;
  }
}

TEST(AudioDecoderWAV, AnOddChunkIsSkippedWithItsPadByte) {
  WavSpec spec;
  // The contents are 3 bytes and 1 byte long, both odd, so each is followed by a pad byte that its
  // size field does not count. A reader that forgets the pad looks for the next chunk one byte
  // early and never finds the data.
  spec.before_data = Chunk("LIST", "odd") + Chunk("junk", "x");
  // Two bytes more than the basic 16, so the reader has to step by the size the format chunk
  // states and not by a fixed amount.
  spec.format_size = 18;
  spec.samples = Ramp16(10, 2);
  std::string bytes = Wav_bytes(spec);
  auto decoder = Decoder(bytes);  // the bytes outlive the decoder
  ASSERT_TRUE(decoder);
  std::string all;
  decoder->Decode(all);
  EXPECT_TRUE(all == spec.samples) << all.size();
}

TEST(AudioDecoderWAV, DecodingPastTheEndDeliversWhatIsLeft) {
  WavSpec spec;
  spec.channels = 1;
  spec.rate = 1000;
  spec.samples = Ramp16(2000, 1);
  std::string bytes = Wav_bytes(spec);
  auto decoder = Decoder(bytes);  // the bytes outlive the decoder
  ASSERT_TRUE(decoder);
  // One second is 1000 frames of 2 bytes, so reading starts at byte 2000 of the 4000 and exactly
  // one second is left.
  ASSERT_EQ(decoder->SetPosition(1.0f), 0);
  float seconds = 2.5f;
  std::string out;
  // The time is both input and output: 2.5 seconds are asked for, and the call replaces them with
  // the 1.0 it delivered. The result 1 reports that the end was reached.
  EXPECT_EQ(decoder->Decode(seconds, out), 1);
  EXPECT_NEAR(seconds, 1.0f, 1e-3);
  EXPECT_TRUE(out == spec.samples.substr(2000)) << out.size();
  seconds = 1.0f;
  // At the end a further call still returns 1, sets the time to 0 and empties the string, so no
  // samples of the previous call remain in it.
  EXPECT_EQ(decoder->Decode(seconds, out), 1);
  EXPECT_EQ(seconds, 0.0f);
  EXPECT_TRUE(out.empty());
  seconds = -3.0f;
  // Back at the start, so the result below is 0: a negative time reads nothing, but the end has
  // not been reached either.
  ASSERT_EQ(decoder->SetPosition(0.0f), 0);
  EXPECT_EQ(decoder->Decode(seconds, out), 0) << "no time asks for nothing";
  EXPECT_TRUE(out.empty());
}

TEST(AudioDecoderWAV, AThreeSecondFileDecodesAcrossBlocks) {
  ovtest::TempDir dir;
  std::string bytes = wavtest::Python_wav(dir, 44100, 2, 2, 3, 1000);
  auto decoder = Decoder(bytes);
  ASSERT_TRUE(decoder);
  std::string all;
  decoder->Decode(all);
  // 529200 bytes, a little more than two blocks of 262144, so the whole read crosses two block
  // boundaries.
  ASSERT_EQ(all.size(), 3u * 176400);
  EXPECT_TRUE(all == bytes.substr(44));
  // A seek inside the last block and one back to an earlier block both read the right bytes.
  float seconds = 0.01f;
  std::string out;
  ASSERT_EQ(decoder->SetPosition(2.9f), 0);
  decoder->Decode(seconds, out);
  // The offset is cut to a whole frame before it is multiplied by the 4 bytes of a frame; cutting
  // after the multiplication could land inside a frame.
  EXPECT_TRUE(out == all.substr(size_t(44100 * 2.9f) * 4, out.size()));
  ASSERT_EQ(decoder->SetPosition(0.5f), 0);
  seconds = 2.0f;
  decoder->Decode(seconds, out);
  // Half a second is frame 22050, and two seconds are 88200 frames or 352800 bytes, more than a
  // block holds wherever the read starts.
  EXPECT_TRUE(out == all.substr(22050 * 4, 88200 * 4)) << "more than one block in one call";
  EXPECT_GT(out.size(), kBlock);
}

// Pseudo-random sample bytes, so that a byte out of place shows.
std::string Noise(size_t count) {
  std::string out(count, '\0');
  uint32_t seed = 7;
  for (size_t i = 0; i < count; i++) {
    // A linear congruential step whose unsigned overflow is well defined and intended. The top
    // byte is used because the low bits of such a generator repeat after short periods; the fixed
    // seed makes each run the same.
    seed = seed * 1664525u + 1013904223u;
    out[i] = char(seed >> 24);
  }
  return out;
}

// A data chunk cut short keeps every whole frame that is there, across blocks and from a file as from memory;
// exact sizes read as before, a partial last frame included.
TEST(AudioDecoderWAV, ACutDataChunkGivesItsWholeFrames) {
  constexpr uint32_t kFar = 0xFFFFFFFFu;
  // A frame is channels · bytes per sample. 4003 bytes of 16-bit stereo hold 1000 frames of 4, so
  // 4000 are delivered; 3005 bytes of 24-bit stereo hold 500 frames of 6, so 3000. With a frame of
  // 3 bytes the block boundary falls inside a frame, which the 24-bit mono rows use.
  const struct {
    const char* name;
    uint16_t channels, bits;
    uint32_t present;                  // sample bytes in the file
    std::optional<uint32_t> claimed;   // the data chunk's size (default: exact)
    std::string after;                 // chunks after the samples
    uint32_t delivered;
  } cases[] = {
      {"cut on a frame in the first block", 2, 16, 4000, 100000, "", 4000},
      {"cut inside a frame", 2, 16, 4003, 100000, "", 4000},
      {"24-bit stereo cut inside a frame", 2, 24, 3005, 6000, "", 3000},
      {"less than one frame", 2, 24, 5, 600, "", 0},
      {"no sample bytes", 1, 16, 0, 1000, "", 0},
      {"cut at a block's end", 2, 16, kBlock, 2 * kBlock, "", kBlock},
      {"cut just past a block", 2, 16, kBlock + 10, 3 * kBlock, "", kBlock + 8},
      {"24-bit mono cut in the third block", 1, 24, 2 * kBlock + 101, kFar, "", 2 * kBlock + 100},
      {"claim of the largest size", 1, 8, 777, kFar, "", 777},
      {"exact", 2, 16, 4000, std::nullopt, "", 4000},
      {"exact with a chunk after", 2, 16, 4000, std::nullopt, Chunk("LIST", "odd"), 4000},
      {"exact with a partial last frame", 2, 16, 4003, std::nullopt, "", 4003},
      {"24-bit mono exact across blocks", 1, 24, 3 * 100000, std::nullopt, "", 3 * 100000},
  };
  ovtest::TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WavSpec spec;
    spec.channels = c.channels;
    spec.bits = c.bits;
    spec.rate = 8000;
    spec.samples = Noise(c.present);
    spec.data_size = c.claimed;
    std::string bytes = Wav_bytes(spec) + c.after;
    ovtest::Write_file(dir / "cut.wav", bytes);
    // Both decoders read the same content, one from memory and one through the file. The string
    // lives until the end of the loop body, longer than either of them.
    std::unique_ptr<AudioDecoder> decoders[] = {std::unique_ptr<AudioDecoder>(AudioDecoder::NewDecoder(bytes)),
                                                std::unique_ptr<AudioDecoder>(AudioDecoder::NewDecoder(
                                                    OVFile(dir / "cut.wav")))};
    for (auto& decoder : decoders) {
      ASSERT_TRUE(decoder);
      std::string all;
      decoder->Decode(all);
      EXPECT_EQ(all.size(), c.delivered);
      EXPECT_TRUE(all == spec.samples.substr(0, c.delivered));
      float seconds = 1.0f;
      std::string out;
      // An exact chunk is used up and reports 1. A cut one stops short of the size it claims, so
      // it reports 0 with no bytes, and a caller has to notice the empty output to know it is
      // done.
      EXPECT_EQ(decoder->Decode(seconds, out), c.claimed ? 0 : 1) << "a cut chunk never reaches its claimed end";
      EXPECT_TRUE(out.empty());
      EXPECT_EQ(seconds, 0.0f);
      // Read again from the start in small steps: the same bytes.
      ASSERT_EQ(decoder->SetPosition(0.0f), 0);
      std::string stepped;
      // The loop ends on a nonzero result or when nothing was added; the second test is needed
      // because a cut chunk keeps returning 0. The count only bounds a decoder that would never
      // stop.
      for (int i = 0; i < 1000; i++) {
        // Set anew each time, since the call overwrites it with the time delivered. At 8000 frames
        // per second a step is about 5600 frames, so the steps do not line up with the blocks.
        seconds = 0.7f;
        size_t before = stepped.size();
        int result = decoder->Decode_appending(seconds, stepped);
        if (result != 0 || stepped.size() == before) break;
      }
      EXPECT_TRUE(stepped == all) << stepped.size();
    }
  }
}

TEST(AudioDecoderWAV, RefusedHeaders) {
  WavSpec good;
  good.samples = Ramp16(4, 2);
  std::string bytes = Wav_bytes(good);
  // Builds a good file with a single change, so each refusal below has one cause.
  auto with = [](auto change) {
    WavSpec spec;
    spec.samples = Ramp16(4, 2);
    change(spec);
    return Wav_bytes(spec);
  };
  // The cuts follow the header's layout: WAVE is at byte 8, the first chunk at 12, and the data
  // chunk at 12 + 8 + 16 = 36. For the last rate, 0x80000000 · 4 bytes is 2^33, which is 0 in 32
  // bits.
  const struct { const char* name; std::string bytes; } cases[] = {
      {"short", bytes.substr(0, 19)},
      {"no RIFF", "RIFX" + bytes.substr(4)},
      {"no WAVE", bytes.substr(0, 8) + "WAVF" + bytes.substr(12)},
      {"no fmt", bytes.substr(0, 12) + Chunk("data", "abcd")},
      {"no data", bytes.substr(0, 36) + Chunk("LIST", "abcd")},
      {"short fmt", with([](WavSpec& s) { s.format_size = 14; })},
      {"float tag", with([](WavSpec& s) { s.tag = 3; })},
      {"extensible tag", with([](WavSpec& s) { s.tag = 0xFFFE; })},
      {"3 channels", with([](WavSpec& s) { s.channels = 3; })},
      {"0 channels", with([](WavSpec& s) { s.channels = 0; })},
      {"0 bits", with([](WavSpec& s) { s.bits = 0; })},
      {"33 bits", with([](WavSpec& s) { s.bits = 33; })},
      {"rate 0", with([](WavSpec& s) { s.rate = 0; })},
      {"rate above 384000", with([](WavSpec& s) { s.rate = 384001; })},
      {"rate that wraps the byte rate", with([](WavSpec& s) { s.rate = 0x80000000u; })},
  };
  // The unchanged bytes must be accepted, or the refusals below would prove nothing.
  ASSERT_TRUE(Decoder(bytes));
  for (const auto& c : cases) EXPECT_EQ(AudioDecoder::NewDecoder(c.bytes), nullptr) << c.name;
}

TEST(AudioDecoderWAV, AnInvalidDecoderGivesNothing) {
  WavSpec spec;
  spec.bits = 0;
  std::string bytes = Wav_bytes(spec);
  // Built directly and not through NewDecoder, which would return null for this header. The object
  // then exists with valid false, and its calls answer 2, a code apart from 0 for success and 1
  // for the end.
  AudioDecoderWAV decoder(&bytes);
  EXPECT_FALSE(decoder.valid);
  float seconds = 1;
  std::string out = "x";
  EXPECT_EQ(decoder.Decode(seconds, out), 2);
  EXPECT_EQ(decoder.SetPosition(0), 2);
  decoder.Decode(out);
  EXPECT_TRUE(out.empty());
}

}  // namespace
