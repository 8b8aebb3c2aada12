// The WAV reader over Python-made and hand-built bytes: header fields, seeks, decoding by time and across
// blocks, short data, and the headers it refuses.
#include <memory>

#include "host/audio_decoder.h"
#include "wav_fixture.h"

namespace {

using wavtest::Chunk;
using wavtest::Ramp16;
using wavtest::Wav_bytes;
using wavtest::WavSpec;

constexpr uint32_t kBlock = 262144;

std::unique_ptr<AudioDecoderWAV> Decoder(const std::string& bytes) {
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
  EXPECT_EQ(decoder->BytesPerSecond(), 176400u);
  EXPECT_EQ(decoder->SetPosition(1.0f), 0);
  float seconds = 0.001f;
  std::string out;
  EXPECT_EQ(decoder->Decode(seconds, out), 0);
  EXPECT_TRUE(out == bytes.substr(44 + 176400, out.size())) << "the read position is byte 176400";
  EXPECT_EQ(decoder->SetPosition(2.0f), 1);
  EXPECT_EQ(decoder->SetPosition(-1.0f), 0) << "a negative time is the start";
}

TEST(AudioDecoderWAV, TheFileFormReadsTheSameBytes) {
  ovtest::TempDir dir;
  std::string bytes = wavtest::Python_wav(dir, 8000, 1, 1, 1, 440);
  std::unique_ptr<AudioDecoder> decoder(AudioDecoder::NewDecoder(OVFile(dir / "tone.wav")));
  ASSERT_TRUE(decoder);
  EXPECT_EQ(decoder->BytesPerSample(), 1u);
  std::string all;
  decoder->Decode(all);
  EXPECT_TRUE(all == bytes.substr(44));
  ovtest::Write_file(dir / "text.wav", "RIFX and more bytes than twenty");
  EXPECT_EQ(AudioDecoder::NewDecoder(OVFile(dir / "text.wav")), nullptr);
  EXPECT_EQ(AudioDecoder::NewDecoder(OVFile(dir / "missing.wav")), nullptr);
}

TEST(AudioDecoderWAV, BitsRoundUpToWholeBytes) {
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
  spec.before_data = Chunk("LIST", "odd") + Chunk("junk", "x");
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
  ASSERT_EQ(decoder->SetPosition(1.0f), 0);
  float seconds = 2.5f;
  std::string out;
  EXPECT_EQ(decoder->Decode(seconds, out), 1);
  EXPECT_NEAR(seconds, 1.0f, 1e-3);
  EXPECT_TRUE(out == spec.samples.substr(2000)) << out.size();
  seconds = 1.0f;
  EXPECT_EQ(decoder->Decode(seconds, out), 1);
  EXPECT_EQ(seconds, 0.0f);
  EXPECT_TRUE(out.empty());
  seconds = -3.0f;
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
  ASSERT_EQ(all.size(), 3u * 176400);
  EXPECT_TRUE(all == bytes.substr(44));
  // A seek inside the last block and one back to an earlier block both read the right bytes.
  float seconds = 0.01f;
  std::string out;
  ASSERT_EQ(decoder->SetPosition(2.9f), 0);
  decoder->Decode(seconds, out);
  EXPECT_TRUE(out == all.substr(size_t(44100 * 2.9f) * 4, out.size()));
  ASSERT_EQ(decoder->SetPosition(0.5f), 0);
  seconds = 2.0f;
  decoder->Decode(seconds, out);
  EXPECT_TRUE(out == all.substr(22050 * 4, 88200 * 4)) << "more than one block in one call";
  EXPECT_GT(out.size(), kBlock);
}

TEST(AudioDecoderWAV, AClaimedSizeBeyondTheBytesGivesWhatWasReadThenNothing) {
  WavSpec spec;
  spec.samples = Ramp16(kBlock / 4 + 100, 2);
  spec.data_size = 2 * kBlock;
  std::string bytes = Wav_bytes(spec);
  auto decoder = Decoder(bytes);  // the bytes outlive the decoder
  ASSERT_TRUE(decoder);
  std::string all;
  decoder->Decode(all);
  EXPECT_TRUE(all == spec.samples.substr(0, kBlock)) << all.size() << "the short second block is not handed out";
  float seconds = 1.0f;
  std::string out;
  EXPECT_EQ(decoder->Decode(seconds, out), 0);
  EXPECT_TRUE(out.empty());
}

TEST(AudioDecoderWAV, RefusedHeaders) {
  WavSpec good;
  good.samples = Ramp16(4, 2);
  std::string bytes = Wav_bytes(good);
  auto with = [](auto change) {
    WavSpec spec;
    spec.samples = Ramp16(4, 2);
    change(spec);
    return Wav_bytes(spec);
  };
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
  ASSERT_TRUE(Decoder(bytes));
  for (const auto& c : cases) EXPECT_EQ(AudioDecoder::NewDecoder(c.bytes), nullptr) << c.name;
}

TEST(AudioDecoderWAV, AnInvalidDecoderGivesNothing) {
  WavSpec spec;
  spec.bits = 0;
  std::string bytes = Wav_bytes(spec);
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
