// Sound output through the capture sink: positions follow the mixed output, the end of a sound, looping,
// stop and moves, volume and saturation, deletion paths, and the real device and silent sinks.
#include <dirent.h>
#include <sndfile.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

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
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Get_position\nPlay: 0.000000 secs\nsound file: tone.wav - \nformat: AudioStreamBasicDescription:  2 ch,"
            "  44100 Hz, PCM WAV, 16-bit little-endian signed integer\nfile duration: 1.000000 secs\n");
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

// A few bytes make a sound of many minutes: it plays at once, converted as it plays, for the memory of a
// short one, and it plays to its end. Header rates below what the converter takes are refused with a word on
// standard error.
TEST_F(SoundOutputTest, LongSoundsAreConvertedAsTheyPlayAndTooLowRatesAreRefused) {
  struct Case {
    uint32_t rate;
    uint32_t frames;
    bool plays;
  } cases[] = {{200, 200000, true}, {1, 4, false}, {1, 5000, false}, {5, 300000, false}};
  for (const Case& c : cases) {
    wavtest::WavSpec spec;
    spec.channels = 1;
    spec.bits = 8;
    spec.rate = c.rate;
    spec.samples = std::string(c.frames, char(0xC0));
    std::string name = "low" + std::to_string(c.rate) + "_" + std::to_string(c.frames) + ".wav";
    g_AppletInlineResources.Insert(name, wavtest::Wav_bytes(spec));
    const float duration = float(c.frames) / float(c.rate);
    ovtest::ChildRun run = ovtest::Run_in_child([&] {
      OVSoundDirectSound* sound = Loaded(name.c_str());
      testing::internal::CaptureStderr();
      sound->Play(duration / 2);
      std::string said = testing::internal::GetCapturedStderr();
      if (!c.plays) return !sound->Playing() && said.find("Hz is not converted") != std::string::npos ? 0 : 1;
      Render(0.01);
      bool heard = std::abs(sink_->Mix().back() - 0x40 * 256) < 64;
      bool placed = std::abs(sound->Get_position() - (duration / 2 + 0.01f)) < 0.01f;
      sound->Play(duration - 0.01f);
      Render(0.02);
      return heard && placed && !sound->Playing() ? 0 : 2;
    });
    EXPECT_EQ(run.exit_code, 0) << name << (c.plays ? " plays its middle and ends" : " is refused");
    EXPECT_LT(run.peak_growth, size_t(16) << 20) << name;
    EXPECT_LT(run.seconds, 10.0 * ovtest::kSlowdown) << name;
  }
}

// A tone of 440 Hz at level 12000 (silence for a level of 0) on every channel, written by libsndfile in the
// format at 22050 Hz; the file's bytes.
std::string Encoded(int format, int channels, double seconds, double level, const ovtest::TempDir& dir) {
  SF_INFO info = {};
  info.samplerate = 22050;
  info.channels = channels;
  info.format = format;
  const std::string path = dir / "encoded";
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file) {
    ADD_FAILURE() << sf_strerror(nullptr);
    return {};
  }
  std::vector<short> frames(size_t(channels) * 22050);
  for (sf_count_t done = 0; done < sf_count_t(seconds * 22050);) {
    const sf_count_t n = std::min<sf_count_t>(22050, sf_count_t(seconds * 22050) - done);
    for (sf_count_t i = 0; i < n; i++) {
      const short value = level == 0 ? 0 : short(std::lround(level * std::sin(2 * M_PI * 440 * double(done + i) / 22050)));
      for (int c = 0; c < channels; c++) frames[size_t(i * channels + c)] = value;
    }
    sf_writef_short(file, frames.data(), n);
    done += n;
  }
  sf_close(file);
  return ovtest::Read_file(path);
}

// The root mean square of the left channel of a stretch of the mix.
double Level(const std::vector<int16_t>& mix, size_t from_frame, size_t frames) {
  double sum = 0;
  for (size_t i = from_frame; i < from_frame + frames; i++) sum += double(mix[2 * i]) * mix[2 * i];
  return std::sqrt(sum / double(frames));
}

// The common formats besides PCM WAV play through libsndfile, with the lines that name the file and its
// format, at their level and for their length; more than two channels are mixed to one.
TEST_F(SoundOutputTest, OtherFormatsPlayThroughLibsndfile) {
  struct Case {
    const char* name;
    int format;
    int channels;
    const char* said;  // a part of the format line
  } cases[] = {
      {"tone.aiff", SF_FORMAT_AIFF | SF_FORMAT_PCM_16, 1, "AIFF (Apple/SGI), Signed 16 bit PCM"},
      {"tone.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 2, "FLAC (Free Lossless Audio Codec)"},
      {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, "OGG (OGG Container format), Vorbis"},
      {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 1, "MPEG"},
      {"six.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 6, "6 channels mixed to one"},
      {"float.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, "WAV (Microsoft), 32 bit float"},
  };
  const double tone_level = 12000 / std::sqrt(2.0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_AppletInlineResources.Insert(std::string(c.name), Encoded(c.format, c.channels, 1.0, 12000, dir_));
    OVSoundDirectSound* sound = Loaded(c.name);
    testing::internal::CaptureStdout();
    sound->Play(0);
    std::string said = testing::internal::GetCapturedStdout();
    EXPECT_NE(said.find("sound file: " + std::string(c.name) + " - \nformat: AudioStreamBasicDescription:  " +
                        (c.channels == 2 ? "2" : "1") + " ch,  22050 Hz, "),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(c.said), std::string::npos) << said;
    EXPECT_EQ(sound->Get_status(), 4);
    const size_t start = sink_->Mix().size() / 2;
    Render(0.8);
    EXPECT_NEAR(Level(sink_->Mix(), start + kRate / 10, kRate / 2), tone_level, tone_level / 5);
    Render(0.4);
    EXPECT_FALSE(sound->Playing()) << "a second long";
    DeleteSound(sound);
  }
}

// A FLAC file of a few kilobytes holds ten minutes of silence: it plays from its middle for the memory of a
// short sound.
TEST_F(SoundOutputTest, ALongCompressedSoundCostsWhatAShortOneCosts) {
  const std::string flac = Encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 600, 0, dir_);
  EXPECT_LT(flac.size(), size_t(256) << 10);
  g_AppletInlineResources.Insert(std::string("quiet.flac"), flac);
  ovtest::ChildRun run = ovtest::Run_in_child([&] {
    OVSoundDirectSound* sound = Loaded("quiet.flac");
    sound->Play(300);
    Render(1);
    return sound->Playing() && std::abs(sound->Get_position() - 301) < 0.01 ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_LT(run.peak_growth, size_t(16) << 20);
  EXPECT_LT(run.seconds, 10.0 * ovtest::kSlowdown);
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
