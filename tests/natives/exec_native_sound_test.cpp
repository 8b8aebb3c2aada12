// The sound natives over a capture sink: statuses through loading, playing and a failed download, position
// moves, the parameters each applet version passes, and objects without a sound.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "../host/wav_fixture.h"
#include "host/download_manager.h"
#include "host/sound_output.h"
#include "natives/exec_native_sound.h"
#include "interpreter/native_object.h"
#include "resource_natives_support.h"

namespace {

using namespace resourcetest;
using runtimetest::Ending;

// Calls the sound natives by row number on sound objects and checks what they answer. The fixture
// puts a capture sink behind the sound output and a silent wav among the inline resources, so
// tests load a sound without a network; the failed download alone sets up a manager. Arguments go
// in through Call, and answers come back on the operand stack or are read from the OVSound behind
// the object. Loading has to be finished before a test relies on a sound's status or position.
enum sound_row : int32_t {
  kNew = 36, kPlay = 37, kObsoleteStart = 38, kStop = 39, kFree = 40, kStatus = 109, kFinishLoading = 110,
  kSkip = 114, kRewind = 115, kFastForward = 116, kSetLooping = 117, kSetVolume = 118, kPosition = 119,
  kLooping = 120, kVolume = 121, kDownloadStatus = 206,
};

// The sink and the wav share this rate, so ten seconds are 80000 samples in both.
constexpr int kRate = 8000;

// A back end that leaves requests alone, so a test ends them.
class ManualDownloader : public IDownloader {
 public:
  // Status 1 marks the request as taken; the status test waits for it before it writes its own
  // answer.
  void Submit(IHttpRequest* request) override { request->SetStatus(1); }
  void Shutdown() override {}
};

class SoundNatives : public ResourceNativesTest {
 protected:
  void SetUp() override {
    ResourceNativesTest::SetUp();
    auto sink = std::make_unique<CaptureSink>(kRate);
    Init_sound_output(std::move(sink));
    wavtest::WavSpec spec;
    spec.channels = 1;
    spec.rate = kRate;
    // Two bytes a sample: 10 * 8000 * 2 = 160000 zero bytes.
    spec.samples = std::string(10 * kRate * 2, '\0');  // ten seconds of silence
    g_AppletInlineResources.Insert(std::string("ten.wav"), wavtest::Wav_bytes(spec));
  }
  void TearDown() override {
    Init_sound_output(nullptr);
    ResourceLoader::Destroyer(nullptr);  // before the manager its workers may be using
    // A null pointer passes through here harmlessly; setting it to null afterwards keeps the next
    // test from deleting the same manager twice.
    delete m_DownloadManager;
    m_DownloadManager = nullptr;
    // The status test turns this on; left on, it would carry over into the tests that follow.
    g_IsPlugin = false;
    ResourceNativesTest::TearDown();
  }

  // A sound object made by "sound new" with the parameters after the object and the URL.
  int32_t New_sound(const std::string& url, std::vector<Arg> more = {Boolean(false), Handle(0), Boolean(true)}) {
    int32_t object = New_object();
    // The object and the URL come first in every version; what follows depends on the applet
    // version, so the caller may replace the three defaults.
    std::vector<Arg> args = {Object(object), Handle(Text(url))};
    args.insert(args.end(), more.begin(), more.end());
    Call(kNew, args);
    return object;
  }
  // Finishes loading before it returns, so the caller does not depend on how fast a loader works.
  // For ten.wav the status is then 3.
  int32_t Loaded(const std::string& url) {
    int32_t object = New_sound(url);
    Call(kFinishLoading, {Object(object)});
    return object;
  }
  static float Position(int32_t object) {
    Call(kPosition, {Object(object)});
    return Pop_scalar_operand();
  }
  // Looks past the natives at the sound itself, which is needed where an old applet version
  // refuses the natives that would answer the same question.
  static OVSound* Sound(int32_t object) {
    return static_cast<OVSound*>(Get_native_object(object, &sound_object_class));
  }
};

TEST_F(SoundNatives, StatusThroughLoadingPlayingAndAFailedDownload) {
  g_IsPlugin = true;
  m_DownloadManager = new DownloadManager;
  m_DownloadManager->Initialize(new ManualDownloader, "http://host/");
  int32_t remote = New_sound("remote.wav");
  EXPECT_EQ(Integer_of(kStatus, {Object(remote)}), 2) << "loading";
  EXPECT_EQ(Integer_of(kDownloadStatus, {Object(remote)}), 1);
  IHttpRequest* request;  // answered once the downloader has taken it, which would overwrite an earlier answer
  // The null check comes first, so the status is read only from a request that exists.
  while ((request = m_DownloadManager->FindRequest("http://host/remote.wav")) == nullptr || request->GetStatus() != 1) {
    std::this_thread::yield();
  }
  // Status 3 is the failure answer here: the sound goes from status 2 to 1 and its download status
  // from 1 to 4.
  request->SetStatus(3);
  Call(kFinishLoading, {Object(remote)});
  EXPECT_EQ(Integer_of(kStatus, {Object(remote)}), 1) << "the download failed";
  EXPECT_EQ(Integer_of(kDownloadStatus, {Object(remote)}), 4);

  int32_t object = Loaded("ten.wav");
  EXPECT_EQ(Integer_of(kStatus, {Object(object)}), 3);
  // Playing moves the status from 3 to 4 and stopping moves it back to 3, so a stopped sound still
  // counts as loaded.
  Call(kPlay, {Object(object), Scalar(0)});
  EXPECT_EQ(Integer_of(kStatus, {Object(object)}), 4);
  Call(kStop, {Object(object)});
  EXPECT_EQ(Integer_of(kStatus, {Object(object)}), 3);
}

TEST_F(SoundNatives, PositionMoves) {
  int32_t object = Loaded("ten.wav");
  // Each case starts by playing from second 5, which undoes the move before it. Rewind gives 5 - 2
  // = 3 and fast forward 5 + 2 = 7, while skip goes to second 2 itself.
  struct Case {
    int32_t row;
    float seconds;
    float expected;
  } cases[] = {{kRewind, 2, 3}, {kFastForward, 2, 7}, {kSkip, 2, 2}};
  for (const Case& c : cases) {
    Call(kPlay, {Object(object), Scalar(5)});
    Call(c.row, {Object(object), Scalar(c.seconds)});
    // The tolerance of a thousandth of a second is eight samples at this rate.
    EXPECT_NEAR(Position(object), c.expected, 1e-3) << c.row;
  }
}

TEST_F(SoundNatives, LoopingAndVolume) {
  int32_t object = Loaded("ten.wav");
  Call(kSetLooping, {Object(object), Boolean(true)});
  // A quarter is exact in binary floating point, so the answer can be compared for equality.
  Call(kSetVolume, {Object(object), Scalar(0.25f)});
  Call(kLooping, {Object(object)});
  EXPECT_TRUE(Pop_boolean_operand());
  Call(kVolume, {Object(object)});
  EXPECT_EQ(Pop_scalar_operand(), 0.25f);
  // Looping is turned off first, so the true read below can come only from the obsolete start.
  Call(kSetLooping, {Object(object), Boolean(false)});
  Call(kObsoleteStart, {Object(object)});
  EXPECT_TRUE(Sound(object)->Get_looping()) << "the obsolete start always loops";
  EXPECT_EQ(Integer_of(kStatus, {Object(object)}), 4);
}

TEST_F(SoundNatives, EachVersionPassesItsParameters) {
  struct Case {
    unsigned version;
    std::vector<Arg> more;
    bool looping;
  } cases[] = {
      {0, {}, false},
      {2, {Boolean(true)}, true},
      {3, {Boolean(true), Handle(Text_list({std::string(40, 'f')})), Boolean(false)}, true},
  };
  for (const Case& c : cases) {
    // The version is set before the object is made, since it decides which parameters "sound new"
    // takes: none at 0, looping at 2, and looping, a hash list and another boolean at 3.
    Applet_version(c.version);
    int32_t object = New_sound("ten.wav", c.more);
    Call(kFinishLoading, {Object(object)});
    EXPECT_EQ(Sound(object)->Get_looping(), c.looping) << c.version;
    // The case with a hash list ends with download status 3, the other two with 2.
    EXPECT_EQ(Sound(object)->Get_download_status(), c.version == 3 ? 3 : 2) << c.version;
  }
  Applet_version(0);
  int32_t old = Loaded("ten.wav");
  Call(kPlay, {Object(old)});  // old applets pass no start
  EXPECT_EQ(Integer_of(kStatus, {Object(old)}), 4);
  for (int32_t row : {kSkip, kRewind, kFastForward, kSetLooping, kSetVolume, kPosition, kLooping, kVolume}) {
    runtimetest::Outcome outcome = runtimetest::Outcome_of([&] { Call(row, {}); });  // refused before reading
    EXPECT_EQ(outcome.ending, Ending::other_error) << row;
    EXPECT_NE(outcome.message.find("This applet was produced by an old copy of Orvantium Studio."),
              std::string::npos) << row;
  }
  Applet_version(13);
  runtimetest::Outcome outcome = runtimetest::Outcome_of(
      [&] { New_sound("ten.wav", {Boolean(false), Handle(Text_list({"abc"})), Boolean(false)}); });
  // The whole message is compared, so its wording and spelling must match to the letter. The 3 is
  // the length of "abc".
  EXPECT_EQ(outcome.message, "sound new was called with a hash paramater that is 3 characters long, it should be 40 "
                             "characters long.");
}

TEST_F(SoundNatives, AnObjectWithoutASoundAnswersTheDefaults) {
  int32_t object = Loaded("ten.wav");
  Call(kFree, {Object(object)});
  // A second free must find nothing left to delete, because the first has cleared the object's
  // field 2.
  Call(kFree, {Object(object)});
  EXPECT_EQ(Get_memref_integer(object, 2), 0);
  EXPECT_TRUE(gs_Sounds.empty()) << "the sound is deleted";
  // These calls have no expectation of their own: the test passes if they return without ending
  // the run.
  for (int32_t row : {kPlay, kSkip, kRewind, kFastForward, kSetVolume}) Call(row, {Object(object), Scalar(1)});
  for (int32_t row : {kObsoleteStart, kStop, kFinishLoading}) Call(row, {Object(object)});
  Call(kSetLooping, {Object(object), Boolean(true)});
  EXPECT_EQ(Integer_of(kStatus, {Object(object)}), 1);
  EXPECT_EQ(Integer_of(kDownloadStatus, {Object(object)}), 4);
  EXPECT_EQ(Position(object), 0.0f);
  Call(kLooping, {Object(object)});
  EXPECT_FALSE(Pop_boolean_operand());
  Call(kVolume, {Object(object)});
  EXPECT_EQ(Pop_scalar_operand(), 0.0f);
  // Zero in this field means no sound and gives the defaults above; a number that names no sound
  // stops the run instead.
  Set_memref_integer(object, 2, 4711);
  runtimetest::Expect_applet_error([&] { Integer_of(kStatus, {Object(object)}); },
                                   "Tried to use a sound that does not exist.");
}

TEST_F(SoundNatives, SoundsDeletedByAStopAreNotDeletedAgain) {
  Loaded("ten.wav");
  // The sounds go first while the object stays registered, so the start of the next run meets an
  // object whose sound is already deleted. A second delete would touch freed memory.
  MacDeleteSoundList();
  Init_engine_objects();  // the next run's start frees what the registry still names
  EXPECT_TRUE(g_SoundList.empty());
}

}  // namespace
