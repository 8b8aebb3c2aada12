// The engine's image files: records from files and bytes through the bound library table, the ART notice
// and the savers.
#include <gmock/gmock.h>

#include "foundation/file.h"
#include "host/component_load.h"
#include "host/image_files.h"
#include "host/imagelib_client.h"
#include "host/resource_loader.h"
#include "image_sources.h"

using namespace imagetest;

namespace {

// Answers null whatever is asked of it. Images still decode in the tests below, so the binding
// made by imagelib_client_init does not depend on this function delivering anything.
void* No_load(const char*, int32_t, int32_t) { return nullptr; }

class ImageFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    // LoadImageNow works through the table bound here. Without a binding it gives null even for a
    // good file, as the last step of the bytes test shows.
    imagelib_client_init(No_load, nullptr, nullptr);
    // Alerts are kept outside the fixture, so ones left by an earlier test would upset the ART
    // test's count of exactly one.
    ovtest::Clear_alerts();
  }
  void TearDown() override {
    // Also runs after the test that has already shut the client down itself, so a second shutdown
    // has to be harmless.
    imagelib_client_shutdown(nullptr);
    ResourceLoader::Destroyer(nullptr);
  }
  // A fixture copied into the temporary folder.
  OVFile Copy(const std::string& name) {
    ovtest::Write_file(folder_ / name, Fixture(name));
    return OVFile(folder_ / name);
  }
  ovtest::TempDir folder_;
};

TEST_F(ImageFilesTest, AlphaPlanesFollowTheAskAndTheImage) {
  OVFile png = Copy("rgba.png");
  // A plane appears when it is asked for and the image has alpha. Asking alone is not enough: the
  // JPEG gives a null alpha pointer, not a plane filled with 255.
  struct Case {
    const char* name;
    bool ask, plane;
  } cases[] = {{"rgba.png", true, true}, {"rgba.png", false, false}, {"baseline.jpg", true, false}};
  for (const Case& c : cases) {
    OVFile file = Copy(c.name);
    image_type* image = LoadImageNow(&file, c.ask, nullptr);
    ASSERT_NE(image, nullptr) << c.name;
    EXPECT_EQ(image->alpha != nullptr, c.plane) << c.name;
    delete image;
  }
  image_type* image = LoadImageNow(&png, true, nullptr);
  ASSERT_NE(image, nullptr);
  // The fixture holds 7 x 5 RGBA pixels from the top row down, while the record keeps the bottom
  // row first and splits them into 105 colour bytes and a separate plane of 35 alpha bytes.
  std::vector<uint8_t> expected = Flip_rows(Fixture("rgba.rgba"), 7, 5, 4);
  EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + 7 * 5 * 3), Channels(expected, 4, 0, 3));
  EXPECT_EQ(std::vector<uint8_t>(image->alpha, image->alpha + 7 * 5), Channels(expected, 4, 3, 1));
  delete image;
}

TEST_F(ImageFilesTest, BytesDecodeAsFilesDoAndFailuresGiveNull) {
  image_type* image = LoadImageNow(Fixture("s444.jpg"), false, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width, 37);
  EXPECT_EQ(image->height, 29);
  EXPECT_EQ(std::vector<uint8_t>(image->pixels, image->pixels + 37 * 29 * 3), Flip_rows(Fixture("s444.rgb"), 37, 29, 3));
  delete image;
  // A PNG's signature and IHDR chunk take 33 bytes, so this piece still has a whole header and
  // fails later than the other two inputs, which are not images from their first byte.
  const std::string cut_png = Fixture("interlaced.png").substr(0, 100);
  for (const std::string& bytes : {std::string("not an image"), std::string(), cut_png}) {
    EXPECT_EQ(LoadImageNow(bytes, true, nullptr), nullptr);
    EXPECT_EQ(LoadAnimatedImageNow(bytes, true, nullptr), nullptr);
  }
  OVFile missing(folder_ / "missing.png");
  EXPECT_EQ(LoadImageNow(&missing, true, nullptr), nullptr);
  imagelib_client_shutdown(nullptr);
  EXPECT_EQ(LoadImageNow(Fixture("rgba.png"), true, nullptr), nullptr);  // no library bound
}

TEST_F(ImageFilesTest, AnimationsHoldEveryFrameFromTheFirst) {
  OVFile file = Copy("keep.gif");
  AnimatedImage* animation = LoadAnimatedImageNow(&file, true, nullptr);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->CurrentFrame(), 0);
  // The index goes 0, 1, 2 and back to 0, so the third step shows the wrap.
  animation->IncrementFrame();
  animation->IncrementFrame();
  animation->IncrementFrame();
  EXPECT_EQ(animation->CurrentFrame(), 0);  // three frames
  delete animation;
  // A still picture needs just the first frame, so this file loads. The animated load of the same
  // bytes is all or nothing: it returns null, not a shortened animation.
  image_type* first = LoadImageNow(Fixture("no_map.gif"), true, nullptr);
  ASSERT_NE(first, nullptr);
  delete first;
  EXPECT_EQ(LoadAnimatedImageNow(Fixture("no_map.gif"), true, nullptr), nullptr);  // frame 1 fails
}

TEST_F(ImageFilesTest, TheArtNoticeShowsOnceAndArtImagesFail) {
  ovtest::Write_file(folder_ / "a.art", "JG\x04\x0e\0\0\0\0 more bytes");
  OVFile first(folder_ / "a.art");
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadImageNow(&first, true, nullptr), nullptr);
  // The explicit length 13 keeps the four zero bytes. Built from the literal alone, the string
  // would end before the first of them, at 4 bytes.
  EXPECT_EQ(LoadImageNow(std::string("JG\x04\x0e\0\0\0\0 more", 13), true, nullptr), nullptr);
  WarnAboutARTFiles();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(ovtest::Alerts().size(), 1u);
  const std::string text = std::string(
                               "This applet has attempted to load an AOL ART file.\nYou are likely running AOL, and many "
                               "images in applets will not load correctly unlessyou turn off image compression in your "
                               "AOL settings.\nPlease see our support page at ") +
                           kSupportPageAddress + " for more information.";
  EXPECT_THAT(ovtest::Alerts()[0].text, testing::HasSubstr(text));
}

TEST_F(ImageFilesTest, SaversAppendTheExtensionAndPrintThePath) {
  // Width 300 does not fit in one byte, so the TGA header check below covers both bytes of the
  // field: 300 is 0x012C, stored as 2C 01.
  image_type image(300, 2);
  for (int i = 0; i < 300 * 2 * 3; i++) image.pixels[i] = uint8_t(i);
  OVFile base(folder_ / "out");
  struct Case {
    void (*save)(OVFile*, image_type*);
    const char* extension;
    const char* label;
  } cases[] = {{Save_png_image, ".png", "PNG"}, {Save_jpeg_image, ".jpg", "JPEG"}, {Save_targa_image, ".tga", "TGA"}};
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.save(&base, &image);
    const std::string path = folder_ / (std::string("out") + c.extension);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string("Saved ") + c.label + " image to file: " + path + "\n");
    image_type* back = LoadImageNow(ovtest::Read_file(path), false, nullptr);
    // The TGA file is not expected to load back. Its size fields are checked after the loop
    // instead.
    if (std::string(c.extension) != ".tga") {
      ASSERT_NE(back, nullptr) << path;
      EXPECT_EQ(back->width, 300);
      delete back;
    }
  }
  EXPECT_EQ(ovtest::Read_file(folder_ / "out.tga").substr(12, 4), std::string("\x2C\x01\x02\x00", 4));
  // The savers return nothing, so the missing "Saved" line is what shows that the write failed.
  OVFile nowhere(folder_ / "no/such/folder/out");
  testing::internal::CaptureStdout();
  Save_png_image(&nowhere, &image);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(ImageFilesTest, SavingARecordOfADecodedResourceWritesTheDecodedImage) {
  image_type record("pictures/a.png", false, false, nullptr);
  image_type* decoded = new image_type(3, 4);
  record.resource->SetDecodedImage(decoded);
  OVFile base(folder_ / "decoded");
  testing::internal::CaptureStdout();
  Save_targa_image(&base, &record);
  testing::internal::GetCapturedStdout();
  // Bytes 12 to 15 hold width and height, low byte first. The 3 and 4 are the size of the decoded
  // image, so the saver went through the record's resource to reach it.
  EXPECT_EQ(ovtest::Read_file(folder_ / "decoded.tga").substr(12, 4), std::string("\x03\x00\x04\x00", 4));
}

}  // namespace
