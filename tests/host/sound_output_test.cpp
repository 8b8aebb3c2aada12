// Sound output through the capture sink: positions follow the mixed output, the end of a sound, looping,
// stop and moves, volume and saturation, deletion paths, and the real device and silent sinks.
#include <dirent.h>

#include <chrono>
#include <functional>
#include <thread>

#include "../foundation/scoped_env.h"
#include "host/host_window.h"
#include "host/resource_finder.h"
#include "host/resource_loader.h"
#include "host/sound_output.h"
#include "program/applet_tags.h"
#include "wav_fixture.h"

namespace {

constexpr int kRate = 44100;

// A stereo 16-bit 44100 Hz WAV whose every sample is value.
std::string Constant_wav(int16_t value, uint32_t frames) {
  wavtest::WavSpec spec;
  for (uint32_t i = 0; i < 2 * frames; i++) spec.samples += wavtest::Le(uint16_t(value), 2);
  return wavtest::Wav_bytes(spec);
}

class SoundOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    mainWindow = &window_;  // waits for downloads check the host's stop
    g_AppletInlineResources.Reset();
    auto sink = std::make_unique<CaptureSink>(kRate);
    sink_ = sink.get();
    Init_sound_output(std::move(sink));
    g_AppletInlineResources.Insert(std::string("tone.wav"), wavtest::Python_wav(dir_, kRate, 2, 2, 1, 1000));
  }
  void TearDown() override {
    Init_sound_output(nullptr);
    ResourceLoader::Destroyer(nullptr);
    g_AppletInlineResources.Reset();
    CResourceFinder::Destroy();
    mainWindow = nullptr;
  }

  // A loaded sound made by NewSound.
  OVSoundDirectSound* Loaded(const char* name) {
    OVSoundDirectSound* sound = NewSound(name, false, {});
    sound->Block_until_done();
    return sound;
  }
  void Render(double seconds) { sink_->Render_frames(size_t(seconds * kRate)); }

  ovtest::TempDir dir_;
  CaptureSink* sink_ = nullptr;  // owned by the sound output
  OVHostWindow window_{true};   // the host's window while no stop has come
};

TEST_F(SoundOutputTest, ThePositionFollowsTheMixedOutputToTheEnd) {
  OVSoundDirectSound* sound = Loaded("tone.wav");
  EXPECT_EQ(sound->Get_status(), 3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(sound->Get_position(), 0.0f) << "never played";
  sound->Play(0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Get_position\nPlay: 0.000000 secs\nfile duration: 1.000000 secs\n");
  EXPECT_EQ(sound->Get_status(), 4);
  Render(0.5);
  EXPECT_NEAR(sound->Get_position(), 0.5, 0.001);
  EXPECT_TRUE(sound->Playing());
  EXPECT_NE(sink_->Mix().back(), 0) << "the tone is heard";
  Render(0.6);
  EXPECT_EQ(sound->Get_status(), 3);
  EXPECT_EQ(sink_->Mix().back(), 0) << "silence after the end";
}

TEST_F(SoundOutputTest, ALoopingSoundStaysWithinItsDuration) {
  OVSoundDirectSound* sound = Loaded("tone.wav");
  sound->Set_looping(true);
  sound->Play(0);
  Render(1.5);
  EXPECT_NEAR(sound->Get_position(), 0.5, 0.001);
  EXPECT_EQ(sound->Get_status(), 4);
  sound->Play(2.25);
  EXPECT_NEAR(sound->Get_position(), 0.25, 0.001) << "a looping start wraps";
}

TEST_F(SoundOutputTest, StopKeepsThePositionAndSilences) {
  OVSoundDirectSound* sound = Loaded("tone.wav");
  sound->Play(0);
  Render(0.25);
  sound->Stop();
  size_t stopped_at = sink_->Mix().size();
  Render(0.25);
  EXPECT_NEAR(sound->Get_position(), 0.25, 0.001);
  EXPECT_EQ(sound->Get_status(), 3);
  for (size_t i = stopped_at; i < sink_->Mix().size(); i++) ASSERT_EQ(sink_->Mix()[i], 0) << i;
}

TEST_F(SoundOutputTest, StartsAndMoves) {
  OVSoundDirectSound* sound = Loaded("tone.wav");
  sound->Set_position(0.3f, true);
  EXPECT_EQ(sound->Get_position(), 0.0f) << "a sound never played has no position";
  sound->Play(0.5f);
  EXPECT_NEAR(sound->Get_position(), 0.5, 0.001);
  sound->Set_position(0.2f, false);
  EXPECT_NEAR(sound->Get_position(), 0.7, 0.001);
  EXPECT_TRUE(sound->Playing());
  sound->Set_position(0.1f, true);
  EXPECT_NEAR(sound->Get_position(), 0.1, 0.001);
  sound->Stop();
  sound->Set_position(0.2f, false);
  EXPECT_NEAR(sound->Get_position(), 0.3, 0.001) << "a stopped sound keeps the moved position";
  sound->Play(-1);
  EXPECT_EQ(sound->Get_position(), 0.0f) << "a negative start is the beginning";
  sound->Play(5);
  EXPECT_EQ(sound->Get_status(), 3) << "a start past the end plays nothing";
}

TEST_F(SoundOutputTest, VolumeScalesAndSoundsAddWithSaturation) {
  g_AppletInlineResources.Insert(std::string("loud.wav"), Constant_wav(30000, 100));
  g_AppletInlineResources.Insert(std::string("even.wav"), Constant_wav(1000, 100));
  OVSoundDirectSound* loud = Loaded("loud.wav");
  OVSoundDirectSound* other = Loaded("loud.wav");
  OVSoundDirectSound* even = Loaded("even.wav");
  even->Set_volume(0.5f);
  even->Play(0);
  sink_->Render_frames(10);
  EXPECT_EQ(sink_->Mix()[0], 500);
  EXPECT_EQ(even->Get_volume(), 0.5f);
  even->Set_volume(7.0f);
  EXPECT_EQ(even->Get_volume(), 7.0f) << "kept as given";
  sink_->Render_frames(10);
  EXPECT_EQ(sink_->Mix()[20], 1000) << "applied as a gain of at most 1";
  even->Stop();
  loud->Play(0);
  other->Play(0);
  sink_->Render_frames(10);
  EXPECT_EQ(sink_->Mix()[41], 32767);
}

// Starts, stops, moves, volume changes and the wrap of a looping sound land on exact frames of the mix: a
// ramp whose frame i holds i shows which frame was heard at each output frame.
TEST_F(SoundOutputTest, PlaybackLandsOnExactFrames) {
  wavtest::WavSpec spec;
  spec.samples = wavtest::Ramp16(4410, 2);  // 0.1 s
  g_AppletInlineResources.Insert(std::string("ramp.wav"), wavtest::Wav_bytes(spec));
  OVSoundDirectSound* sound = Loaded("ramp.wav");
  testing::internal::CaptureStdout();
  // Each step acts on the sound, then renders frames; heard(i) is what output frame i of the step holds.
  const struct Step {
    const char* name;
    std::function<void()> act;
    size_t frames;
    std::function<int(size_t)> heard;
    int slack = 0;  // frames a time in float seconds may miss by
  } steps[] = {
      {"play from 0.05 s", [&] { sound->Play(0.05f); }, 7, [](size_t i) { return int(2205 + i); }},
      {"go on", [] {}, 3, [](size_t i) { return int(2212 + i); }},
      {"stop", [&] { sound->Stop(); }, 5, [](size_t) { return 0; }},
      {"play where it stopped", [&] { sound->Play(sound->Get_position()); }, 4, [](size_t i) { return int(2215 + i); }},
      {"half volume", [&] { sound->Set_volume(0.5f); }, 4, [](size_t i) { return int(2219 + i) / 2; }},
      {"full volume, move back 0.02 s", [&] { sound->Set_volume(1); sound->Set_position(-0.02f, false); }, 2,
       [](size_t i) { return int(2223 - 882 + i); }, 1},
      {"play to the end", [&] { sound->Play(0.099f); }, 50, [](size_t i) { return i < 45 ? int(4365 + i) : 0; }},
      {"looping from near the end", [&] { sound->Set_looping(true); sound->Play(0.0995f); }, 30,
       [](size_t i) { return int((4387 + i) % 4410); }},
  };
  for (const Step& step : steps) {
    step.act();
    sink_->Render_frames(step.frames);
  }
  testing::internal::GetCapturedStdout();
  size_t at = 0;
  for (const Step& step : steps) {
    for (size_t i = 0; i < step.frames; i++) {
      ASSERT_NEAR(sink_->Mix()[2 * (at + i)], step.heard(i), step.slack) << step.name << ", frame " << i;
      ASSERT_EQ(sink_->Mix()[2 * (at + i) + 1], sink_->Mix()[2 * (at + i)]) << step.name << ", frame " << i;
    }
    at += step.frames;
  }
}

TEST_F(SoundOutputTest, OtherRatesAndMonoAreConverted) {
  g_AppletInlineResources.Insert(std::string("mono.wav"), wavtest::Python_wav(dir_, 8000, 1, 1, 1, 440));
  OVSoundDirectSound* sound = Loaded("mono.wav");
  sound->Play(0);
  Render(0.5);
  EXPECT_NEAR(sound->Get_position(), 0.5, 0.001);
  Render(0.6);
  EXPECT_FALSE(sound->Playing()) << "one second long at the output's rate";
  const std::vector<int16_t>& mix = sink_->Mix();
  for (size_t i = 0; i < 2000; i += 2) ASSERT_EQ(mix[i], mix[i + 1]) << "mono is doubled";
}

// Header rates far below the output's stretch a few frames into very many: a length that converts plays for
// its whole duration, one too long for the conversion is refused.
TEST_F(SoundOutputTest, ExtremelyLowRatesConvertOrAreRefused) {
  struct Case {
    uint32_t rate;
    uint32_t frames;
    float duration;  // 0: refused
  } cases[] = {{1, 4, 4}, {1, 50000, 0}, {5, 300000, 0}};
  for (const Case& c : cases) {
    wavtest::WavSpec spec;
    spec.channels = 1;
    spec.bits = 8;
    spec.rate = c.rate;
    spec.samples = std::string(c.frames, char(0xC0));
    std::string name = "low" + std::to_string(c.rate) + "_" + std::to_string(c.frames) + ".wav";
    g_AppletInlineResources.Insert(name, wavtest::Wav_bytes(spec));
    OVSoundDirectSound* sound = Loaded(name.c_str());
    sound->Play(c.duration / 2);
    EXPECT_EQ(sound->Playing(), c.duration > 0) << name;
    if (c.duration > 0) {
      Render(0.01);
      EXPECT_NEAR(sink_->Mix().back(), 0x40 * 256, 64) << name;
      EXPECT_NEAR(sound->Get_position(), c.duration / 2 + 0.01, 0.01) << name;
      sound->Play(c.duration - 0.01f);
      Render(0.02);
      EXPECT_FALSE(sound->Playing()) << name << " ends after its duration";
    }
    DeleteSound(sound);
  }
}

TEST_F(SoundOutputTest, EverySoundIsDeletedOnceByEachPath) {
  OVSoundDirectSound* freed = Loaded("tone.wav");
  Loaded("tone.wav")->Play(0);
  freed->Play(0);
  DeleteSound(freed);
  DeleteSound(nullptr);
  EXPECT_EQ(g_SoundList.size(), 1u);
  EXPECT_EQ(gs_Sounds.size(), 1u);
  Render(0.1);
  MacDeleteSoundList();
  EXPECT_TRUE(g_SoundList.empty());
  EXPECT_TRUE(gs_Sounds.empty());
  Render(0.1);
  EXPECT_EQ(sink_->Mix().back(), 0);
}

TEST_F(SoundOutputTest, NoTemporaryFileIsWritten) {
  ovtest::TempDir temp;
  ovtest::ScopedEnv tmpdir("TMPDIR", temp.path().c_str());
  Loaded("tone.wav")->Play(0);
  Render(0.1);
  EXPECT_TRUE(g_tmpSoundList.empty());
  DIR* folder = opendir(temp.path().c_str());
  ASSERT_NE(folder, nullptr);
  int entries = 0;
  while (readdir(folder)) entries++;
  closedir(folder);
  EXPECT_EQ(entries, 2) << "only . and ..";
}

TEST_F(SoundOutputTest, SoundsWithoutPlayableDataStaySilent) {
  g_AppletInlineResources.Insert(std::string("text.wav"), std::string("not a sound at all"));
  OVSoundDirectSound* missing = Loaded("missing.wav");
  OVSoundDirectSound* text = Loaded("text.wav");
  EXPECT_EQ(missing->Get_status(), 1);
  EXPECT_EQ(missing->Get_download_status(), 4);
  for (OVSoundDirectSound* sound : {missing, text}) {
    sound->Play(0);
    EXPECT_FALSE(sound->Playing());
    EXPECT_EQ(sound->Get_position(), 0.0f);
  }
  EXPECT_EQ(text->Get_status(), 3);
  ShutdownSound();
  EXPECT_TRUE(gs_Sounds.empty());
  EXPECT_TRUE(g_SoundList.empty());
}

// Waits up to two seconds for the voice to move.
bool Moves(SoundSink& sink, SoundVoice& voice) {
  for (int i = 0; i < 200; i++) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    sink.Frame_update();
    SoundSinkLock hold(sink);
    if (voice.frame > 0) return true;
  }
  return false;
}

TEST(SoundSinks, TheDeviceMixesOnItsThreadAndNoDeviceGivesTheSilentSink) {
  SoundVoice voice;
  voice.samples.assign(2 * kRate, 100);
  {
    ovtest::ScopedEnv driver("SDL_AUDIODRIVER", "dummy");
    std::unique_ptr<SoundSink> sink = Open_sound_sink();
    ASSERT_NE(dynamic_cast<DeviceSink*>(sink.get()), nullptr);
    sink->Start(&voice);
    EXPECT_TRUE(Moves(*sink, voice));
    sink->Halt(&voice);
  }
  ovtest::ScopedEnv driver("SDL_AUDIODRIVER", "no_such_driver");
  std::unique_ptr<SoundSink> sink = Open_sound_sink();
  ASSERT_NE(dynamic_cast<SilentSink*>(sink.get()), nullptr);
  voice.frame = 0;
  sink->Start(&voice);
  EXPECT_TRUE(Moves(*sink, voice)) << "the silent sink moves with the clock";
}

}  // namespace
