// Sound data at its extremes: every sample width through the conversion, trailing partial frames, extreme
// rates resampled, non-finite times and volumes on a playing sound, and sounds freed while the device's
// thread mixes them.
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <thread>

#include "../foundation/scoped_env.h"
#include "host/host_window.h"
#include "host/resource_finder.h"
#include "host/resource_loader.h"
#include "host/sound_output.h"
#include "host/sound_pcm.h"
#include "program/applet_tags.h"
#include "wav_fixture.h"

namespace {

using wavtest::Le;
using wavtest::Output_samples;
using wavtest::Wav_bytes;
using wavtest::WavSpec;

std::unique_ptr<AudioDecoder> Decoder(const std::string& bytes) {
  return std::unique_ptr<AudioDecoder>(AudioDecoder::NewDecoder(bytes));
}

// Each width keeps its top 16 bits (8-bit samples are unsigned), mono is doubled, and bytes after the last
// whole frame are dropped.
TEST(SoundConversion, EveryWidthKeepsItsTopSixteenBits) {
  const struct {
    uint16_t bits;
    uint16_t channels;
    std::string frame;  // one frame's bytes
    int16_t left, right;
  } cases[] = {
      {8, 1, std::string(1, '\0'), -32768, -32768},
      {8, 2, std::string("\xFF\x80", 2), 127 * 256, 0},
      {12, 1, std::string("\x10\x80", 2), -32752, -32752},
      {16, 2, std::string("\x34\x12\xCC\xED", 4), 0x1234, -0x1234},
      {20, 1, std::string("\x0F\x34\x12", 3), 0x1234, 0x1234},
      {24, 2, std::string("\x56\x34\x12\xFF\xFF\x7F", 6), 0x1234, 32767},
      {32, 1, std::string("\x78\x56\x34\x12", 4), 0x1234, 0x1234},
      {32, 2, std::string("\x00\x00\x00\x80\xFF\xFF\xFF\xFF", 8), -32768, -1},
  };
  for (const auto& c : cases) {
    WavSpec spec;
    spec.rate = 8000;
    spec.bits = c.bits;
    spec.channels = c.channels;
    spec.samples = c.frame + c.frame + c.frame.substr(0, c.frame.size() - 1);  // two frames and a partial one
    std::string bytes = Wav_bytes(spec);
    auto decoder = Decoder(bytes);
    ASSERT_TRUE(decoder) << c.bits << "/" << c.channels;
    std::vector<int16_t> out = Output_samples(*decoder, 8000);
    ASSERT_EQ(out.size(), 4u) << c.bits << "/" << c.channels << ": two stereo frames";
    EXPECT_EQ(out[0], c.left) << c.bits << "/" << c.channels;
    EXPECT_EQ(out[1], c.right) << c.bits << "/" << c.channels;
    EXPECT_EQ(out[2], c.left) << c.bits << "/" << c.channels;
  }
}

// A sound at another rate keeps its duration at the output's rate, to its last frames: the highest and
// lowest accepted rates, common ones, and lengths around what the resampler holds back for its filter.
TEST(SoundConversion, ResamplingKeepsTheWholeSound) {
  const struct {
    uint32_t rate;
    uint32_t frames;
  } cases[] = {{384000, 384000}, {48000, 4800}, {22050, 22050}, {8000, 8000}, {22050, 511},
               {22050, 512}, {22050, 513},   {22050, 1500},  {11025, 1023}, {173, 600}};
  for (const auto& c : cases) {
    WavSpec spec;
    spec.rate = c.rate;
    spec.channels = 1;
    for (uint32_t i = 0; i < c.frames; i++) spec.samples += Le(0x1010, 2);
    std::string bytes = Wav_bytes(spec);
    auto decoder = Decoder(bytes);
    ASSERT_TRUE(decoder) << c.rate;
    std::vector<int16_t> out = Output_samples(*decoder, 44100);
    double expected = double(c.frames) * 44100 / c.rate;
    std::string name = std::to_string(c.rate) + " Hz, " + std::to_string(c.frames) + " frames";
    EXPECT_NEAR(double(out.size() / 2), expected, 2) << name;
    if (out.empty()) continue;
    size_t back = std::max<size_t>(44, 2 * 44100 / c.rate + 1);  // 1 ms or two source frames from the end
    size_t inside = out.size() / 2 - std::min(out.size() / 2, back);
    EXPECT_NEAR(out[2 * inside], 0x1010, 0x1010 / 8) << name << ": the last frames are heard";
  }
  WavSpec empty;
  empty.rate = 22050;
  empty.samples = "\x01";  // less than one frame
  std::string bytes = Wav_bytes(empty);
  auto decoder = Decoder(bytes);
  ASSERT_TRUE(decoder);
  EXPECT_TRUE(Output_samples(*decoder, 44100).empty());
}

// The converter takes rates down to a 256th of the output's: a sound below is not converted.
TEST(SoundConversion, RatesTheConverterDoesNotTakeAreRefused) {
  for (uint32_t rate : {1u, 172u}) {
    WavSpec spec;
    spec.rate = rate;
    spec.channels = 1;
    spec.samples = Le(0x1010, 2) + Le(0x1010, 2) + Le(0x1010, 2);
    std::string bytes = Wav_bytes(spec);
    auto decoder = Decoder(bytes);
    ASSERT_TRUE(decoder) << rate;
    testing::internal::CaptureStderr();
    EXPECT_TRUE(Output_samples(*decoder, 44100).empty()) << rate;
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "sound: " + std::to_string(rate) + " Hz is not converted to 44100 Hz (rates from 173 Hz are)\n");
  }
}

// The file form seeks, skips and reads blocks as the memory form does, through odd chunks, seeks back and
// forth across blocks and a data chunk that claims more than the file holds.
TEST(AudioDecoderFile, ReadsWhatTheMemoryFormReads) {
  WavSpec spec;
  spec.rate = 22050;
  spec.before_data = wavtest::Chunk("LIST", "odd") + wavtest::Chunk("junk", std::string(1001, 'j'));
  for (uint32_t i = 0; i < 22050 * 7; i++) spec.samples += Le(i * 2654435761u, 4);  // 7 s, 2.35 blocks a second
  spec.data_size = uint32_t(spec.samples.size()) + 100000;
  std::string bytes = Wav_bytes(spec);
  ovtest::TempDir dir;
  ovtest::Write_file(dir / "long.wav", bytes);
  std::unique_ptr<AudioDecoder> file(AudioDecoder::NewDecoder(OVFile(dir / "long.wav")));
  auto memory = Decoder(bytes);
  ASSERT_TRUE(file);
  ASSERT_TRUE(memory);
  const struct {
    float at;       // < 0: no seek
    float seconds;
  } steps[] = {{-1, 0.3f}, {-1, 2.0f}, {0.1f, 0.2f}, {6.5f, 0.2f}, {2.5f, 3.0f}, {0.0f, 0.05f}, {-1, 0.01f},
               {6.9f, 5.0f}, {-1, 1.0f}, {7.5f, 1.0f}, {3.0f, 1.0f}};
  for (const auto& step : steps) {
    if (step.at >= 0) {
      EXPECT_EQ(file->SetPosition(step.at), memory->SetPosition(step.at)) << step.at;
    }
    float file_seconds = step.seconds, memory_seconds = step.seconds;
    std::string from_file, from_memory;
    EXPECT_EQ(file->Decode(file_seconds, from_file), memory->Decode(memory_seconds, from_memory)) << step.at;
    EXPECT_EQ(file_seconds, memory_seconds) << step.at;
    EXPECT_TRUE(from_file == from_memory) << step.at << " " << step.seconds << ": " << from_file.size() << " "
                                          << from_memory.size();
  }
  EXPECT_EQ(file->Remaining_bytes(), memory->Remaining_bytes());
}

constexpr int kRate = 8000;
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class SoundExtremes : public ::testing::Test {
 protected:
  void SetUp() override {
    mainWindow = &window_;
    g_AppletInlineResources.Reset();
    auto sink = std::make_unique<CaptureSink>(kRate);
    sink_ = sink.get();
    Init_sound_output(std::move(sink));
    WavSpec spec;
    spec.rate = kRate;
    spec.channels = 1;
    for (int i = 0; i < kRate; i++) spec.samples += Le(1000, 2);  // one second
    g_AppletInlineResources.Insert(std::string("one.wav"), Wav_bytes(spec));
  }
  void TearDown() override {
    Init_sound_output(nullptr);
    ResourceLoader::Destroyer(nullptr);
    g_AppletInlineResources.Reset();
    CResourceFinder::Destroy();
    mainWindow = nullptr;
  }
  OVSoundDirectSound* Loaded() {
    OVSoundDirectSound* sound = NewSound("one.wav", false, {});
    sound->Block_until_done();
    return sound;
  }

  CaptureSink* sink_ = nullptr;  // owned by the sound output
  OVHostWindow window_{true};
};

// Non-finite starts, moves and volumes neither crash nor leave a position outside the sound.
TEST_F(SoundExtremes, NonFiniteTimesAndVolumes) {
  OVSoundDirectSound* sound = Loaded();
  testing::internal::CaptureStdout();
  const struct {
    float start;
    bool looping;
    bool playing;
  } starts[] = {{kNaN, false, true}, {-kInf, false, true}, {kInf, false, false}, {kInf, true, true},
                {3.0e38f, true, true}};
  for (const auto& c : starts) {
    sound->Set_looping(c.looping);
    sound->Play(c.start);
    EXPECT_EQ(sound->Playing(), c.playing) << c.start << " looping " << c.looping;
    float position = sound->Get_position();
    EXPECT_TRUE(position >= 0 && position <= 1) << c.start << ": " << position;
  }
  sound->Set_looping(false);
  sound->Play(0.5f);
  for (float volume : {kNaN, kInf, -kInf}) {
    sound->Set_volume(volume);
    sink_->Render_frames(10);
    int16_t heard = sink_->Mix().back();
    EXPECT_TRUE(heard == 0 || heard == 1000) << volume << ": " << heard;
    if (std::isnan(volume)) {
      EXPECT_EQ(heard, 0);
    }
  }
  sound->Set_volume(1);
  for (float move : {kNaN, kInf, -kInf}) {
    sound->Play(0.5f);
    sound->Set_position(move, false);
    float position = sound->Get_position();
    EXPECT_FALSE(position < 0 || position > 1) << move << ": " << position;
  }
  testing::internal::GetCapturedStdout();
}

// The stop releases the loader, then deletes the sounds, then the inline bytes their decoders read as they
// play: a playing sound is mixed after the loader is gone, and no mix reads the bytes once they are freed.
TEST_F(SoundExtremes, TheStopOrderLeavesNothingDangling) {
  testing::internal::CaptureStdout();
  OVSoundDirectSound* played = Loaded();
  OVSoundDirectSound* decoded = Loaded();
  played->Play(0);
  ASSERT_NE(decoded->GetAudioDecoder(), nullptr);
  ResourceLoader::Destroyer(nullptr);
  sink_->Render_frames(100);
  const int16_t heard = sink_->Mix().back();
  const int status = played->Get_status();
  MacDeleteSoundList();
  g_AppletInlineResources.Reset();
  sink_->Render_frames(100);
  const int16_t after = sink_->Mix().back();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(heard, 1000);
  EXPECT_EQ(status, 4);
  EXPECT_TRUE(gs_Sounds.empty());
  EXPECT_EQ(after, 0) << "nothing is mixed once the sounds are gone";
}

// Sounds started, moved and freed while SDL's thread mixes them (the dummy driver); the sanitizer sees any
// sample read after its sound is gone.
TEST_F(SoundExtremes, SoundsFreedWhileTheDeviceMixes) {
  ovtest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
  Init_sound_output(nullptr);  // the real output opens on first use
  testing::internal::CaptureStdout();
  ASSERT_NE(dynamic_cast<DeviceSink*>(&Sound_sink()), nullptr);
  for (int round = 0; round < 40; round++) {
    OVSoundDirectSound* first = Loaded();
    OVSoundDirectSound* second = Loaded();
    first->Set_looping(true);
    first->Play(0);
    second->Play(0.25f);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    second->Set_position(0.1f, false);
    first->Stop();
    DeleteSound(first);
    if (round % 2) second->Play(0);
    DeleteSound(second);
  }
  Loaded()->Play(0);
  ShutdownSound();
  EXPECT_TRUE(gs_Sounds.empty());
  testing::internal::GetCapturedStdout();
}

}  // namespace
