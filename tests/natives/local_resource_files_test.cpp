// Local files named as resources that are not regular files: a FIFO that no one writes and a device that never
// ends, named as an image, a data resource, a sound or an XML file.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/audio_decoder.h"
#include "natives/data_packer.h"
#include "natives/data_resource.h"
#include "natives/xml_expat.h"
#include "resource_natives_support.h"

namespace {

enum class Kind { image, data, sound, xml };

struct Case {
  Kind kind;
  const char* name;  // a file of the test's folder
  bool digested;     // digests are given, so that the loader's thread reads the file first
  const char* word;  // the refusal's name for the kind
};

class LocalResourceFiles : public resourcetest::ResourceNativesTest {
 protected:
  void SetUp() override {
    ResourceNativesTest::SetUp();
    ASSERT_EQ(mkfifo((folder_ / "fifo").c_str(), 0600), 0);
    ASSERT_EQ(symlink("/dev/zero", (folder_ / "zero").c_str()), 0);
    XML_Expat::Instance().Reset();
  }
  void TearDown() override {
    XML_Expat::Instance().Reset();
    ResourceNativesTest::TearDown();
  }

  // Whether the resource, loaded as the case's kind, comes to nothing.
  bool Refused(const Case& c) {
    std::vector<std::string> digests{std::string(20, 'x')};
    std::vector<std::string>* given = c.digested ? &digests : nullptr;
    switch (c.kind) {
      case Kind::image: {
        ImageObject* image = ResourceLoader::Instance()->LoadImageAsync(c.name, false, false, given);
        image->BlockUntilDone();
        const bool refused = image->DecodedImage() == nullptr;
        image->Release();
        return refused;
      }
      case Kind::data: {
        DataResource data(c.name, false, false, given);
        data.FinishLoading();
        CDataPacker packer;
        data.PutDataInto(&packer);
        return packer.size == 0;
      }
      case Kind::sound: {  // as a sound's decoder is made when it plays
        SoundObject* sound = ResourceLoader::Instance()->LoadSoundAsync(c.name, false, given);
        sound->BlockUntilDone();
        std::unique_ptr<AudioDecoder> decoder;
        if (sound->dlStatus() != 4) decoder.reset(AudioDecoder::NewAnyDecoder(sound->GetFile()));
        sound->Release();
        return decoder == nullptr;
      }
      case Kind::xml:
        XML_Expat::Instance().parseFile((folder_ / c.name).c_str());
        return true;
    }
    return false;
  }
};

// Each is refused at once with a word naming the file, and nothing waits on the FIFO or reads the device to
// its end: each case runs in a child process, whose alarm ends a load that waits.
TEST_F(LocalResourceFiles, FilesThatAreNotRegularAreRefusedWithoutWaiting) {
  const Case cases[] = {
      {Kind::image, "fifo", false, "image"},
      {Kind::image, "zero", false, "image"},
      {Kind::image, "fifo", true, "image"},
      {Kind::image, "zero", true, "image"},
      {Kind::data, "fifo", false, "data resource"},
      {Kind::data, "zero", false, "data resource"},
      {Kind::data, "fifo", true, "data resource"},
      {Kind::data, "zero", true, "data resource"},
      {Kind::sound, "fifo", false, "sound"},
      {Kind::sound, "zero", false, "sound"},
      {Kind::sound, "fifo", true, "sound"},
      {Kind::sound, "zero", true, "sound"},
      {Kind::xml, "fifo", false, "XML file"},
      {Kind::xml, "zero", false, "XML file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.word) + " " + c.name + (c.digested ? " with digests" : ""));
    const std::string expected = std::string(c.word) + ": " + (folder_ / c.name) + " is not a regular file\n";
    ovtest::ChildRun run = ovtest::Run_in_child([&] {
      alarm(60);
      testing::internal::CaptureStdout();
      testing::internal::CaptureStderr();
      const bool refused = Refused(c);
      const std::string said = testing::internal::GetCapturedStderr();
      const std::string printed = testing::internal::GetCapturedStdout();
      const bool quiet = printed.find("Parse error") == std::string::npos;
      return refused && quiet && said.find(expected) != std::string::npos ? 0 : 1;
    });
    EXPECT_EQ(run.exit_code, 0);
  }
}

}  // namespace
