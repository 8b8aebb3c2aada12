// Images: local bytes, images standing for a download (through the stand-in loader), detaching on
// modification, colour lookups and the frame list.
#include "host/images.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/exit.h"
#include "host/host_window.h"
#include "host/resource_loader.h"
#include "ov_test.h"

namespace {

// A w x h image whose pixel (h, v) is (10 h + 1, 10 v + 1, 200).
image_type* Pattern(int w, int h) {
  auto* image = new image_type(w, h);
  for (int v = 0; v < h; v++)
    for (int x = 0; x < w; x++) {
      // Rows are packed without padding, three bytes to a pixel: in a 3 x 2 image, pixel (2, 1)
      // starts at byte (2 + 1 * 3) * 3 = 15.
      uint8_t* p = image->pixels + (x + v * w) * 3;
      // Distinct values per column and row let a test tell which pixel it got. They fit a byte up
      // to coordinate 25, which gives 251.
      p[0] = uint8_t(10 * x + 1);
      p[1] = uint8_t(10 * v + 1);
      p[2] = 200;
    }
  return image;
}

class ImageTest : public testing::Test {
 protected:
  void SetUp() override { mainWindow = &window_; }  // waits check the host's stop
  void TearDown() override {
    // The loader is taken down while mainWindow is still set; the pointer is then cleared before
    // window_ is destroyed with the fixture.
    ResourceLoader::Destroyer(nullptr);
    mainWindow = nullptr;
  }

  // An image standing for a download in the given state: done or loading, valid, digest ok, decoded.
  static image_type Downloaded(bool done, bool valid, bool digest_ok, image_type* decoded) {
    // The record itself is 0 x 0, so a size or colour seen through it has to come from the
    // resource's decoded image.
    image_type image(0, 0);
    image.resource = ImageObject::Create(false, false, nullptr);  // not queued: the test sets its state
    image.resource->SetDone(done);
    image.resource->SetValid(valid);
    image.resource->SetDigestOk(digest_ok);
    image.resource->SetDecodedImage(decoded);
    return image;
  }

  OVHostWindow window_{true};  // the host's window while no stop has come
};

// The rows fix the precedence of the flags: an invalid resource has failed even while it is not
// done, then an unfinished one is loading, and only a finished valid one is judged by its digest.
TEST_F(ImageTest, TheStatusFollowsTheDownload) {
  struct Case {
    bool done, valid, digest_ok;
    int download_status;
    image_status_type status;
  } cases[] = {
      {false, true, true, 1, image_loading},
      {true, true, true, 2, image_ready},
      {true, true, false, 3, image_rejected},
      {true, false, true, 4, image_failed},
      {false, false, true, 4, image_failed},
  };
  for (const Case& c : cases) {
    // The decoded image is null in every row, the ready one included, so the status rests on the
    // flags alone.
    image_type image = Downloaded(c.done, c.valid, c.digest_ok, nullptr);
    EXPECT_EQ(image.DownloadStatus(), c.download_status);
    EXPECT_EQ(image.ImageStatus(), c.status);
  }
  // An image without a resource has nothing to wait for and counts as ready.
  image_type local(2, 2);
  EXPECT_EQ(local.DownloadStatus(), 2);
  EXPECT_EQ(local.ImageStatus(), image_ready);
  // Whatever the load prints is captured and dropped, to keep it out of the test's own output.
  testing::internal::CaptureStdout();
  image_type unfetched("pictures/none.png", false, true, nullptr);
  unfetched.FinishLoading();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(unfetched.ImageStatus(), image_failed);
}

TEST_F(ImageTest, ColoursOutsideTheImageAreBlackAndInterpolationBlendsWithBlack) {
  image_type* image = Pattern(3, 2);
  EXPECT_EQ(image->GetColor({-1, 0}), black_pixel);
  EXPECT_EQ(image->GetColor({3, 0}), black_pixel);
  EXPECT_EQ(image->GetColor({0, 2}), black_pixel);
  EXPECT_EQ(image->GetColor({2, 1}), (pixel_color_type{21, 11, 200}));
  // Halfway between column 2 (red 21) and the black outside: red is about 10.5 and blue 100. The
  // tolerance of 1 allows for rounding either way.
  pixel_color_type edge = image->InterpolateColor(2.5f, 0);
  EXPECT_NEAR(edge.red, 21 / 2, 1);
  EXPECT_NEAR(edge.blue, 100, 1);
  // The mean of four pixels: reds 1, 11, 1, 11 and greens 1, 1, 11, 11 both give 6, while blue is
  // 200 in all four.
  pixel_color_type middle = image->InterpolateColor(0.5f, 0.5f);
  EXPECT_NEAR(middle.red, 6, 1);
  EXPECT_NEAR(middle.green, 6, 1);
  EXPECT_NEAR(middle.blue, 200, 1);
  // These values do not fit an int, and NaN compares false with every bound, so a check that only
  // rejects "below" or "above" would let NaN through to the pixel access.
  EXPECT_EQ(image->InterpolateColor(1e30f, -1e30f), black_pixel);
  EXPECT_EQ(image->InterpolateColor(std::nanf(""), 0), black_pixel);
  delete image;
}

TEST_F(ImageTest, AddAlphaGivesAnAllZeroPlaneOnce) {
  image_type image(4, 3);
  EXPECT_FALSE(image.HaveAlpha());
  uint8_t* alpha = image.AddAlpha();
  ASSERT_NE(alpha, nullptr);
  // One alpha byte per pixel: 4 * 3 = 12.
  for (int i = 0; i < 12; i++) EXPECT_EQ(alpha[i], 0);
  // The marked byte shows that a second AddAlpha returns the existing plane without clearing it.
  alpha[5] = 7;
  EXPECT_EQ(image.AddAlpha(), alpha);
  EXPECT_EQ(alpha[5], 7);
  image.RemoveAlpha();
  EXPECT_FALSE(image.HaveAlpha());
}

TEST_F(ImageTest, ACopyOfADownloadStaysLinkedUntilItIsModified) {
  image_type original = Downloaded(false, true, true, Pattern(2, 2));
  image_type copy(original);
  EXPECT_EQ(copy.resource, original.resource);
  // The colour comes from the shared decoded image although the download is not done: reading does
  // not wait, modifying does.
  EXPECT_EQ(copy.GetColor({1, 1}), (pixel_color_type{11, 11, 200}));
  // AddAlpha waits for the download to end, then detaches the copy alone.
  ImageObject* resource = original.resource;
  // The delay gives AddAlpha time to start waiting. Should it start later, it finds the download
  // done and the result is the same. The thread uses its own pointer to the resource, because the
  // copy drops its link.
  std::thread finisher([resource] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    resource->SetDone(true);
  });
  uint8_t* alpha = copy.AddAlpha();
  finisher.join();
  // A null resource marks the detached copy: size, limits and pixels now come from its own record,
  // while the original keeps its link and gains no alpha.
  EXPECT_EQ(copy.resource, nullptr);
  ASSERT_NE(alpha, nullptr);
  EXPECT_EQ(copy.width, 2);
  EXPECT_EQ(copy.max_v, 1);
  EXPECT_EQ(copy.GetColor({1, 1}), (pixel_color_type{11, 11, 200}));
  EXPECT_EQ(original.resource, resource);
  EXPECT_FALSE(original.HaveAlpha());
  EXPECT_EQ(original.ImageStatus(), image_ready);
  // Assignment links the copy again and drops the alpha plane it had gained on its own.
  copy = original;
  EXPECT_EQ(copy.resource, resource);
  EXPECT_EQ(copy.alpha, nullptr);
}

TEST_F(ImageTest, AFailedDownloadIsAnEmptyImageWhenModified) {
  image_type image = Downloaded(true, false, true, nullptr);
  EXPECT_EQ(image.GetColor({0, 0}), black_pixel);
  EXPECT_EQ(image.InterpolateColor(0.5f, 0.5f), black_pixel);
  EXPECT_FALSE(image.HaveAlpha());
  // Detaching happens here too, but with no decoded image to copy the result is a 0 x 0 image
  // without pixels, so there is no plane to return.
  EXPECT_EQ(image.AddAlpha(), nullptr);
  EXPECT_EQ(image.resource, nullptr);
  EXPECT_EQ(image.width, 0);
  EXPECT_EQ(image.pixels, nullptr);
  EXPECT_EQ(image.GetColor({0, 0}), black_pixel);
}

TEST_F(ImageTest, LocalCopiesOwnTheirBytesAndSelfAssignmentKeepsThem) {
  image_type* original = Pattern(2, 2);
  // Byte 3 is the alpha of pixel (1, 1) in a 2 x 2 image.
  original->AddAlpha()[3] = 9;
  image_type copy(*original);
  EXPECT_NE(copy.pixels, original->pixels);
  EXPECT_EQ(std::memcmp(copy.pixels, original->pixels, 12), 0);
  EXPECT_EQ(copy.alpha[3], 9);
  // With the original gone, the checks below can only pass on bytes the copy owns.
  delete original;
  // The reference makes this a self-assignment that compilers do not warn about. Freeing the old
  // bytes before copying would lose them here.
  image_type& same = copy;
  copy = same;
  EXPECT_EQ(copy.GetColor({1, 0}), (pixel_color_type{11, 1, 200}));
  EXPECT_EQ(copy.alpha[3], 9);
}

TEST_F(ImageTest, SizesAreNeverNegativeAndOversizedImagesEndTheRun) {
  image_type negative(-4, 3);
  EXPECT_EQ(negative.width, 0);
  EXPECT_EQ(negative.height, 3);
  // The largest column index stays at 0 for an empty width instead of becoming -1, so a bounds
  // check against max_h alone does not reveal that there are no pixels.
  EXPECT_EQ(negative.max_h, 0);
  EXPECT_EQ(negative.GetColor({0, 0}), black_pixel);
  // The first two sizes are refused for one long side despite their small area, the third for its
  // area of 67,108,864 pixels, as both its sides are shorter.
  for (pixel_type size : {pixel_type{16385, 1}, pixel_type{1, 16385}, pixel_type{8192, 8192}}) {
    ovtest::Clear_alerts();
    EXPECT_NE(ovtest::Exit_status([size] { image_type image(size); }), 0) << size.h << "x" << size.v;
    ASSERT_EQ(ovtest::Alerts().size(), 1u);
    EXPECT_NE(ovtest::Alerts()[0].text.find("image size out of range."), std::string::npos);
  }
  ovtest::Clear_alerts();
  Init_exit_handlers();
}

TEST_F(ImageTest, FramesAdvanceAndWrapToTheFirst) {
  AnimatedImage animation;
  EXPECT_EQ(animation.CurrentFrame(), -1);
  // Without frames the position stays at -1, so there is no wrap by a count of zero.
  animation.IncrementFrame();
  EXPECT_EQ(animation.CurrentFrame(), -1);
  animation.AppendFrame(new image_type(1, 1), 10);
  animation.AppendFrame(new image_type(1, 1), 20);
  // The first step goes from -1 to frame 0, the second to 1, and the third wraps. Each call moves
  // one frame whatever the durations 10 and 20.
  const int32_t expected[] = {0, 1, 0};
  for (int32_t frame : expected) {
    animation.IncrementFrame();
    EXPECT_EQ(animation.CurrentFrame(), frame);
  }
}

TEST_F(ImageTest, ReleaseDeletesAtTheLastReference) {
  // Static because a member function of a local class cannot use an automatic variable of the
  // enclosing function. It is therefore reset below for repeated runs.
  static bool deleted;
  struct Counted : OVRefCountedObject {
    ~Counted() override { deleted = true; }
  };
  deleted = false;
  auto* object = new Counted();
  // A new object already holds one reference, its creator's, so the first AddRef gives 2 and two
  // releases are needed.
  EXPECT_EQ(object->AddRef(), 2);
  EXPECT_EQ(object->Release(), 1);
  EXPECT_FALSE(deleted);
  EXPECT_EQ(object->Release(), 0);
  EXPECT_TRUE(deleted);
}

}  // namespace
