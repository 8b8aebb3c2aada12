// Sound output through the capture sink: positions follow the mixed output, the end of a sound, looping,
// stop and moves, volume and saturation, deletion paths, and the real device and silent sinks.
#include <dirent.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <mutex>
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
    g_AppletInlineResources.Insert(std::string(c.name), wavtest::Encoded(c.format, c.channels, 22050, 1.0, 12000, dir_));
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
  const std::string flac = wavtest::Encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, 22050, 600, 0, dir_);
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

// The Ogg page checksum: CRC-32 with the polynomial 0x04C11DB7, most significant bit first, from 0.
uint32_t Ogg_checksum(const std::string& page) {
  uint32_t crc = 0;
  for (unsigned char byte : page) {
    crc ^= uint32_t(byte) << 24;
    for (int bit = 0; bit < 8; bit++) crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

// An Ogg Vorbis file of silence whose identification header claims the channels and the rate: a mono file at
// 22050 Hz with those two fields rewritten and its first page's checksum made again.
std::string Claiming_ogg(uint8_t channels, uint32_t rate, double seconds, const ovtest::TempDir& dir) {
  std::string ogg = wavtest::Encoded(SF_FORMAT_OGG | SF_FORMAT_VORBIS, 1, 22050, seconds, 0, dir);
  const size_t header = ogg.find(std::string("\x01vorbis", 7));
  if (header == std::string::npos) return ogg;
  ogg[header + 11] = char(channels);  // after the packet type, "vorbis" and the 4-byte version
  for (int i = 0; i < 4; i++) ogg[header + 12 + i] = char(rate >> (8 * i));
  size_t page_length = 27 + uint8_t(ogg[26]);  // the page header and its segment table, then the segments
  for (size_t i = 0; i < uint8_t(ogg[26]); i++) page_length += uint8_t(ogg[27 + i]);
  std::string page = ogg.substr(0, page_length);
  page.replace(22, 4, 4, '\0');
  const uint32_t crc = Ogg_checksum(page);
  for (int i = 0; i < 4; i++) ogg[22 + i] = char(crc >> (8 * i));
  return ogg;
}

const char* const kPastTheSetting = "samples a second, more than the";

// What a sound costs to play grows with the samples it holds a second, channels x rate: past the setting (8
// channels at 192,000 Hz by default) it is refused with a word on standard error, whatever its format.
TEST_F(SoundOutputTest, SoundsHoldingMoreSamplesASecondThanTheSettingAreRefused) {
  ovtest::ScopedHome home;
  const std::string nine = wavtest::Encoded(SF_FORMAT_WAV | SF_FORMAT_PCM_16, 9, 192000, 0.2, 12000, dir_);
  g_AppletInlineResources.Insert(std::string("eight.flac"),
                                 wavtest::Encoded(SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 8, 192000, 0.2, 12000, dir_));
  g_AppletInlineResources.Insert(std::string("nine.wav"), nine);
  g_AppletInlineResources.Insert(std::string("wide.ogg"), Claiming_ogg(255, 11289600, 2, dir_));
  const struct {
    const char* name;
    const char* setting;  // Security/SoundSamplesPerSecond, or "" for the default
    const char* said;     // on standard error
  } cases[] = {
      {"eight.flac", "", ""},
      {"nine.wav", "",
       "sound: 9 channels at 192000 Hz are 1728000 samples a second, more than the 1536000 played (setting "
       "Security/SoundSamplesPerSecond)\n"},
      {"wide.ogg", "",
       "sound: 255 channels at 11289600 Hz are 2878848000 samples a second, more than the 1536000 played (setting "
       "Security/SoundSamplesPerSecond)\n"},
      {"nine.wav", "1728000", ""},
      {"eight.flac", "1535999", "sound: 8 channels at 192000 Hz are 1536000 samples a second"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.setting);
    home.Write_setting("Security/SoundSamplesPerSecond", c.setting);
    OVSoundDirectSound* sound = Loaded(c.name);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sound->Play(0);
    const std::string said = testing::internal::GetCapturedStderr();
    testing::internal::GetCapturedStdout();
    Render(0.05);
    EXPECT_EQ(said.rfind(c.said, 0), 0u) << said;
    EXPECT_EQ(sound->Playing(), *c.said == '\0');
    DeleteSound(sound);
  }
}

// A small Ogg Vorbis file (two minutes of silence) that claims 255 channels at 11,289,600 Hz, 256 times the
// output's rate, would take seconds of processor time for each tenth of a second it plays: it is refused at
// once, and the engine's questions about it answer at once.
TEST_F(SoundOutputTest, AnOggFileClaimingAHugeRateAndChannelsCostsNothing) {
  const std::string ogg = Claiming_ogg(255, 11289600, 120, dir_);
  EXPECT_LT(ogg.size(), size_t(64) << 10);
  g_AppletInlineResources.Insert(std::string("wide.ogg"), ogg);
  ovtest::ChildRun run = ovtest::Run_in_child([&] {
    alarm(60);  // the old cost ends here at worst
    OVSoundDirectSound* sound = Loaded("wide.ogg");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    sound->Play(0);
    Render(0.25);
    for (int i = 0; i < 10; i++) sound->Get_status();
    const bool refused = testing::internal::GetCapturedStderr().find(kPastTheSetting) != std::string::npos;
    testing::internal::GetCapturedStdout();
    return refused && sound->Get_status() == 3 ? 0 : 1;
  });
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_LT(run.seconds, 1.0 * ovtest::kSlowdown);
}

// A sound resource that is not a regular file, a FIFO that no one writes or a folder, is refused with a word
// on standard error: playing it never waits.
TEST_F(SoundOutputTest, ResourcesThatAreNotRegularFilesAreRefusedWithoutWaiting) {
  ovtest::TempDir folder;
  ASSERT_EQ(mkfifo((folder / "fifo.wav").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder / "folder.wav").c_str(), 0700), 0);
  CResourceFinder::Instance()->AddSearchPath(folder.path());
  for (const char* name : {"fifo.wav", "folder.wav"}) {
    ovtest::ChildRun run = ovtest::Run_in_child([&] {
      alarm(5);  // a play that waits ends here
      OVSoundDirectSound* sound = Loaded(name);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      sound->Play(0);
      const std::string said = testing::internal::GetCapturedStderr();
      testing::internal::GetCapturedStdout();
      return said.rfind("sound: " + (folder / name) + " is not a regular file\n", 0) == 0 && !sound->Playing() ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0) << name;
    EXPECT_LT(run.seconds, 2.0 * ovtest::kSlowdown) << name;
  }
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

// A second of silence at 22050 Hz, mono, whose decoding waits until it is released (two seconds at most), as a
// sound that is slow to convert does; it notes the thread that decodes it.
class StalledDecoder : public AudioDecoder {
 public:
  int Decode(float& seconds, std::string& out) override {
    out.clear();
    return Decode_appending(seconds, out);
  }
  int Decode_appending(float& seconds, std::string& out) override {
    std::unique_lock<std::mutex> hold(lock_);
    decoder_thread_ = std::this_thread::get_id();
    entered_ = true;
    changed_.notify_all();
    changed_.wait_for(hold, std::chrono::seconds(2), [this] { return released_; });
    const size_t frames = std::min<size_t>(size_t(seconds * kRate), kRate - std::min<size_t>(kRate, at_));
    out.append(2 * frames, '\0');
    at_ += frames;
    seconds = float(frames) / kRate;
    return at_ >= kRate ? 1 : 0;
  }
  uint64_t Remaining_bytes() override { return 2 * (kRate - at_); }
  int SetPosition(float seconds) override {
    at_ = std::min<size_t>(size_t(std::max(0.0f, seconds) * kRate), kRate);
    return at_ >= kRate ? 1 : 0;
  }
  unsigned Channels() override { return 1; }
  unsigned SamplesPerSecond() override { return kRate; }
  unsigned BytesPerSample() override { return 2; }
  std::string Format_name() override { return "stalled"; }

  // Waits up to a second for a thread to begin decoding.
  void Wait_until_entered() {
    std::unique_lock<std::mutex> hold(lock_);
    changed_.wait_for(hold, std::chrono::seconds(1), [this] { return entered_; });
  }
  void Release() {
    std::lock_guard<std::mutex> hold(lock_);
    released_ = true;
    changed_.notify_all();
  }
  std::thread::id Decoder_thread() {
    std::lock_guard<std::mutex> hold(lock_);
    return decoder_thread_;
  }

 private:
  static constexpr size_t kRate = 22050;
  std::mutex lock_;
  std::condition_variable changed_;
  bool entered_ = false;
  bool released_ = false;
  std::thread::id decoder_thread_;
  size_t at_ = 0;  // the next frame
};

// A sound that is slow to convert holds neither the engine's frame end nor its questions, which take the sink's
// lock as the device's mix does: the device's sounds are converted on a thread of the sink's own, and the silent
// sink, which nothing hears, converts nothing.
TEST(SoundSinks, NoCallerWaitsWhileASoundIsConverted) {
  const struct {
    const char* driver;
    bool converted;
  } cases[] = {{"dummy", true}, {"no_such_driver", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.driver);
    ovtest::ScopedEnv audio("SDL_AUDIODRIVER", c.driver);
    std::unique_ptr<SoundSink> sink = Open_sound_sink();
    StalledDecoder decoder;
    SoundVoice voice;
    voice.stream = std::make_unique<SoundStream>(decoder, sink->Rate());
    sink->Start(&voice);
    if (c.converted) decoder.Wait_until_entered();
    const auto start = std::chrono::steady_clock::now();
    sink->Frame_update();
    bool playing = false;
    {
      SoundSinkLock hold(*sink);
      playing = voice.playing;
    }
    const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    decoder.Release();
    sink->Halt(&voice);
    EXPECT_LT(waited, 0.5 * ovtest::kSlowdown);
    EXPECT_TRUE(playing);
    EXPECT_NE(decoder.Decoder_thread(), std::this_thread::get_id());
    EXPECT_EQ(decoder.Decoder_thread() != std::thread::id(), c.converted);
  }
}

// A sink that is not heard moves its voices on by the frames asked: one that does not loop ends at its length,
// a looping one wraps, however far it moves; their sounds are never converted.
TEST(SoundSinks, ASinkNotHeardMovesItsVoicesOnWithoutConvertingThem) {
  class UnheardSink : public SoundSink {
   public:
    UnheardSink() : SoundSink(44100, false) {}
    void Move(size_t frames) {
      SoundSinkLock hold(*this);
      Move_on(frames);
    }
  };
  const struct {
    bool looping;
    size_t start;
    std::vector<size_t> moves;
    size_t frame;  // where the voice is then, in a sound of 44100 frames
    bool playing;
  } cases[] = {{false, 0, {10000, 20000}, 30000, true},   {false, 40000, {4099}, 44099, true},
               {false, 40000, {4100}, 44100, false},      {true, 40000, {10000}, 5900, true},
               {true, 0, {3 * 44100 + 5}, 5, true},        {false, 0, {size_t(-1)}, 44100, false}};
  StalledDecoder decoder;
  UnheardSink sink;
  for (const auto& c : cases) {
    SoundVoice voice;
    voice.stream = std::make_unique<SoundStream>(decoder, 44100);
    voice.looping = c.looping;
    voice.frame = c.start;
    sink.Start(&voice);
    for (size_t frames : c.moves) sink.Move(frames);
    EXPECT_EQ(voice.frame, c.frame) << c.looping << " " << c.start;
    EXPECT_EQ(voice.playing, c.playing) << c.looping << " " << c.start;
    sink.Halt(&voice);
  }
  EXPECT_EQ(decoder.Decoder_thread(), std::thread::id());
}

}  // namespace

