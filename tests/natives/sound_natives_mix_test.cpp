// The sound natives heard through a capture sink: volumes at and past their range, play, stop and loop
// sequences on one sound and across several, freed and never-loaded sounds, and many sounds at once. Every
// sample of the test sounds is one constant, so each rendered frame shows which sounds were heard and how
// loud.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "../host/wav_fixture.h"
#include "host/sound_output.h"
#include "natives/exec_native_sound.h"
#include "interpreter/native_object.h"
#include "resource_natives_support.h"

namespace {

using namespace resourcetest;

enum sound_row : int32_t {
  kNew = 36, kPlay = 37, kStop = 39, kFree = 40, kStatus = 109, kFinishLoading = 110, kSkip = 114,
  kRewind = 115, kSetLooping = 117, kSetVolume = 118, kPosition = 119, kVolume = 121,
};

constexpr int kRate = 8000;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A mono 16-bit WAV at the sink's rate whose every sample is value.
std::string Constant_wav(int16_t value, int frames) {
  wavtest::WavSpec spec;
  spec.channels = 1;
  spec.rate = kRate;
  for (int i = 0; i < frames; i++) spec.samples += wavtest::Le(uint16_t(value), 2);
  return wavtest::Wav_bytes(spec);
}

class SoundNativesMix : public ResourceNativesTest {
 protected:
  void SetUp() override {
    ResourceNativesTest::SetUp();
    auto sink = std::make_unique<CaptureSink>(kRate);
    sink_ = sink.get();
    Init_sound_output(std::move(sink));
    g_AppletInlineResources.Insert(std::string("thousand.wav"), Constant_wav(1000, kRate));  // one second
    g_AppletInlineResources.Insert(std::string("hundred.wav"), Constant_wav(100, kRate / 10));  // 0.1 s
  }
  void TearDown() override {
    Init_sound_output(nullptr);
    ResourceNativesTest::TearDown();
  }

  int32_t Loaded(const std::string& url) {
    int32_t object = New_object();
    Call(kNew, {Object(object), Handle(Text(url)), Boolean(false), Handle(0), Boolean(false)});
    Call(kFinishLoading, {Object(object)});
    return object;
  }
  static int32_t Status(int32_t object) { return Integer_of(kStatus, {Object(object)}); }
  static float Position(int32_t object) {
    Call(kPosition, {Object(object)});
    return Pop_scalar_operand();
  }
  // Renders frames and answers the left sample of the last one.
  int Heard(size_t frames = 8) {
    sink_->Render_frames(frames);
    return sink_->Mix()[sink_->Mix().size() - 2];
  }

  CaptureSink* sink_ = nullptr;  // owned by the sound output
};

// A volume is kept as given and heard as a gain of 0 to 1; one that is not a number is silent.
TEST_F(SoundNativesMix, VolumesAtAndPastTheirRange) {
  const struct {
    float volume;
    int heard;
  } cases[] = {{1, 1000},      {0.5f, 500}, {0, 0},       {-0.5f, 0},   {-kInf, 0}, {1.5f, 1000},
               {1e30f, 1000},  {kInf, 0},   {kNaN, 0},    {0.25f, 250}, {1e-6f, 0}};
  int32_t playing = Loaded("thousand.wav");
  Call(kSetLooping, {Object(playing), Boolean(true)});
  Call(kPlay, {Object(playing), Scalar(0)});
  for (const auto& c : cases) {
    Call(kSetVolume, {Object(playing), Scalar(c.volume)});
    EXPECT_EQ(Heard(), c.heard) << c.volume << " while playing";
    Call(kVolume, {Object(playing)});
    float kept = Pop_scalar_operand();
    EXPECT_TRUE(kept == c.volume || (std::isnan(kept) && std::isnan(c.volume))) << c.volume << ": " << kept;
    EXPECT_EQ(Status(playing), 4) << c.volume;
  }
  Call(kStop, {Object(playing)});
  for (const auto& c : cases) {  // set before the play
    int32_t object = Loaded("thousand.wav");
    Call(kSetVolume, {Object(object), Scalar(c.volume)});
    Call(kPlay, {Object(object), Scalar(0)});
    EXPECT_EQ(Heard(), c.heard) << c.volume << " before the play";
    Call(kFree, {Object(object)});
    EXPECT_EQ(Heard(), 0) << c.volume << " freed";
  }
}

// Play, stop and looping on one sound: the status and what is heard after each step.
TEST_F(SoundNativesMix, SequencesOnOneSound) {
  int32_t object = Loaded("hundred.wav");  // 800 frames
  const struct Step {
    const char* name;
    std::function<void()> act;
    size_t frames;
    int status;
    int heard;
  } steps[] = {
      {"loaded", [] {}, 8, 3, 0},
      {"stop before any play", [&] { Call(kStop, {Object(object)}); }, 8, 3, 0},
      {"play", [&] { Call(kPlay, {Object(object), Scalar(0)}); }, 8, 4, 100},
      {"play again while playing", [&] { Call(kPlay, {Object(object), Scalar(0)}); }, 8, 4, 100},
      {"stop", [&] { Call(kStop, {Object(object)}); }, 8, 3, 0},
      {"stop again", [&] { Call(kStop, {Object(object)}); }, 8, 3, 0},
      {"play to the end", [&] { Call(kPlay, {Object(object), Scalar(0.09f)}); }, 800, 3, 0},
      {"play after the end", [&] { Call(kPlay, {Object(object), Scalar(0)}); }, 8, 4, 100},
      {"loop from now on", [&] { Call(kSetLooping, {Object(object), Boolean(true)}); }, 800, 3, 0},
      {"play looping", [&] { Call(kPlay, {Object(object), Scalar(0.09f)}); }, 2000, 4, 100},
      {"no more looping while it plays", [&] { Call(kSetLooping, {Object(object), Boolean(false)}); }, 8, 4, 100},
      {"stop the looping sound", [&] { Call(kStop, {Object(object)}); }, 8, 3, 0},
      {"play past the end", [&] { Call(kPlay, {Object(object), Scalar(5)}); }, 8, 3, 0},
      {"skip while stopped", [&] { Call(kSkip, {Object(object), Scalar(0.05f)}); }, 8, 3, 0},
      {"play from the start", [&] { Call(kPlay, {Object(object), Scalar(0)}); }, 8, 4, 100},
      {"rewind past the start while playing", [&] { Call(kRewind, {Object(object), Scalar(9)}); }, 8, 4, 100},
      {"free", [&] { Call(kFree, {Object(object)}); }, 8, 1, 0},
      {"play the freed sound", [&] { Call(kPlay, {Object(object), Scalar(0)}); }, 8, 1, 0},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Heard(step.frames), step.heard) << step.name;
    EXPECT_EQ(Status(object), step.status) << step.name;
    float position = Position(object);
    EXPECT_TRUE(position >= 0 && position <= 0.1f) << step.name << ": " << position;
  }
}

// Several sounds: each is stopped, freed and looped on its own, and what plays adds up.
TEST_F(SoundNativesMix, SequencesAcrossSeveralSounds) {
  int32_t a = Loaded("thousand.wav");
  int32_t b = Loaded("thousand.wav");
  int32_t c = Loaded("hundred.wav");
  int32_t missing = Loaded("missing.wav");
  int32_t never = New_object();  // "sound new" never ran
  int32_t nameless = New_object();
  Call(kNew, {Object(nameless), Handle(0), Boolean(true), Handle(0), Boolean(false)});  // a nil URL
  Call(kFinishLoading, {Object(nameless)});
  const struct Step {
    const char* name;
    std::function<void()> act;
    int heard;
    int statuses[6];  // a, b, c, missing, never, nameless
  } steps[] = {
      {"all loaded", [] {}, 0, {3, 3, 3, 1, 1, 1}},
      {"play a and b", [&] { for (int32_t s : {a, b}) Call(kPlay, {Object(s), Scalar(0)}); }, 2000, {4, 4, 3, 1, 1, 1}},
      {"play c at half volume",
       [&] {
         Call(kSetVolume, {Object(c), Scalar(0.5f)});
         Call(kSetLooping, {Object(c), Boolean(true)});
         Call(kPlay, {Object(c), Scalar(0)});
       },
       2050, {4, 4, 4, 1, 1, 1}},
      {"play what has no sound",
       [&] { for (int32_t s : {missing, never, nameless}) Call(kPlay, {Object(s), Scalar(0)}); }, 2050, {4, 4, 4, 1, 1, 1}},
      {"stop a", [&] { Call(kStop, {Object(a)}); }, 1050, {3, 4, 4, 1, 1, 1}},
      {"free b", [&] { Call(kFree, {Object(b)}); }, 50, {3, 1, 4, 1, 1, 1}},
      {"play a again", [&] { Call(kPlay, {Object(a), Scalar(0.5f)}); }, 1050, {4, 1, 4, 1, 1, 1}},
      {"free c while it loops", [&] { Call(kFree, {Object(c)}); }, 1000, {4, 1, 1, 1, 1, 1}},
      {"free a and those without sound",
       [&] { for (int32_t s : {a, missing, never, nameless}) Call(kFree, {Object(s)}); }, 0, {1, 1, 1, 1, 1, 1}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(Heard(), step.heard) << step.name;
    int32_t objects[] = {a, b, c, missing, never, nameless};
    for (int i = 0; i < 6; i++) EXPECT_EQ(Status(objects[i]), step.statuses[i]) << step.name << ", sound " << i;
  }
  EXPECT_TRUE(gs_Sounds.empty());
  EXPECT_TRUE(g_SoundList.empty());
}

// Many sounds at once add up, freeing some leaves the others, and freeing them all silences the mix.
TEST_F(SoundNativesMix, ManySoundsAtOnce) {
  std::vector<int32_t> objects;
  for (long i = 0; i < kGlobals; i++) {
    objects.push_back(Loaded(i % 2 ? "thousand.wav" : "hundred.wav"));
    Set_global_memref(i + 1, objects.back());  // kept from the collector
    Call(kSetLooping, {Object(objects.back()), Boolean(true)});
    Call(kPlay, {Object(objects.back()), Scalar(0)});
  }
  EXPECT_EQ(Heard(), (1000 + 100) * kGlobals / 2);
  for (size_t i = 0; i < objects.size(); i++) {
    if (i % 2) Call(kFree, {Object(objects[i])});
  }
  EXPECT_EQ(Heard(), 100 * kGlobals / 2);
  for (size_t i = 0; i < objects.size(); i++) EXPECT_EQ(Status(objects[i]), i % 2 ? 1 : 4) << i;
  for (int32_t object : objects) Call(kFree, {Object(object)});
  EXPECT_EQ(Heard(), 0);
  EXPECT_TRUE(gs_Sounds.empty());
}

// A sound file found on the search path plays as inline bytes do, through its whole length, and again after
// its end; a file that is no sound loads but stays silent.
TEST_F(SoundNativesMix, FilesOnTheSearchPathPlay) {
  ovtest::Write_file(folder_ / "file.wav", Constant_wav(-2000, kRate / 10));
  ovtest::Write_file(folder_ / "text.wav", "RIFF, but nothing else");
  int32_t file = Loaded("file.wav");
  int32_t text = Loaded("text.wav");
  EXPECT_EQ(Status(file), 3);
  EXPECT_EQ(Status(text), 3);
  for (int round = 0; round < 2; round++) {
    for (int32_t object : {file, text}) Call(kPlay, {Object(object), Scalar(0)});
    EXPECT_EQ(Heard(799), -2000) << round;
    EXPECT_EQ(Status(file), 4) << round;
    EXPECT_EQ(Status(text), 3) << round;
    EXPECT_EQ(Heard(1), -2000) << round << ": the last frame";
    EXPECT_EQ(Status(file), 3) << round;
    EXPECT_EQ(Heard(1), 0) << round << ": after the end";
  }
}

}  // namespace
