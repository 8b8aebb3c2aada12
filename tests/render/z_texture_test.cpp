// Textures: their lists, the status answers, and the per-frame update of textures whose images load.
#include "render/z_texture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "host/images.h"
#include "host/resource_loader.h"
#include "render/backend.h"
#include "render/video_settings.h"

namespace {

// An image standing for a download that has begun.
image_type* Downloading() {
  // The image itself is empty and the resource is valid with a good digest but not done, which is
  // what reads as loading. Tests then flip one flag at a time to reach the other states.
  auto* image = new image_type(0, 0);
  image->resource = ImageObject::Create(false, false, nullptr);
  image->resource->SetValid(true);
  image->resource->SetDigestOk(true);
  image->resource->SetDecodedImage(new image_type(2, 2));
  return image;
}

// Compares addresses without following them, so it can be asked about a texture that has already
// been released.
bool Listed(const std::vector<z_texture_type*>& list, const z_texture_type* texture) {
  return std::find(list.begin(), list.end(), texture) != list.end();
}

class Textures : public ::testing::Test {
 protected:
  void SetUp() override {
    Prepare_transport_noop();
    // With this at 0, txStatus would answer texture_no_backend for a texture that has an image,
    // hiding the states under test.
    g_backend_caps.textures = 1;
  }
  void TearDown() override {
    g_backend_caps = backend_caps{};
    ResourceLoader::Destroyer(nullptr);
  }
};

TEST_F(Textures, ATextureOverAnImageInMemoryIsCompleteAtOnceAndNeverLoading) {
  // This image has no resource to wait for, so no UpdateTextures call is needed before the texture
  // counts as complete.
  z_texture_type* texture = z_texture_type::Create(new image_type(4, 4), true, false, true);
  EXPECT_TRUE(texture->complete);
  EXPECT_TRUE(texture->interpolate && !texture->mipmap && texture->repeat);
  EXPECT_TRUE(Listed(z_texture_type::sm_AllTextures, texture));
  EXPECT_FALSE(Listed(z_texture_type::sm_IncompleteTextures, texture));
  EXPECT_EQ(texture->txStatus(), texture_ready);
  texture->Release();
  EXPECT_FALSE(Listed(z_texture_type::sm_AllTextures, texture)) << "unlisted when the last holder lets go";
}

TEST_F(Textures, AFailedLoadBecomesStatusTwoAtTheNextFrameAndDropsItsImage) {
  z_texture_type* texture = z_texture_type::Create(Downloading(), false, false, false);
  EXPECT_FALSE(texture->complete);
  EXPECT_TRUE(Listed(z_texture_type::sm_IncompleteTextures, texture));
  EXPECT_EQ(texture->txStatus(), texture_loading);
  // Invalidating the resource is the failure; the texture reacts to it in UpdateTextures, which
  // clears its image pointer, so the resource can't be reached through the texture after that.
  texture->image->resource->SetValid(false);
  z_texture_type::UpdateTextures();
  EXPECT_EQ(texture->image, nullptr);
  EXPECT_EQ(texture->txStatus(), texture_no_image);
  EXPECT_EQ(texture->DownloadStatus(), 4);
  EXPECT_FALSE(Listed(z_texture_type::sm_IncompleteTextures, texture));
  texture->Release();
}

// Completing a texture also takes it off the incomplete list. Three textures are listed together
// because an update that skipped the entry after a removed one would leave the second unfinished.
TEST_F(Textures, OneUpdateCompletesEveryTextureWhoseImageLoaded) {
  z_texture_type* textures[3];
  for (z_texture_type*& t : textures) t = z_texture_type::Create(Downloading(), false, false, false);
  // An update with no resource done must leave all three incomplete.
  z_texture_type::UpdateTextures();
  for (z_texture_type* t : textures) EXPECT_FALSE(t->complete) << "still loading";
  for (z_texture_type* t : textures) t->image->resource->SetDone(true);
  z_texture_type::UpdateTextures();
  for (z_texture_type* t : textures) {
    EXPECT_TRUE(t->complete && t->changed);
    EXPECT_FALSE(Listed(z_texture_type::sm_IncompleteTextures, t));
    t->Release();
  }
}

// Walks the order in which txStatus decides: a missing image comes first, then a missing backend,
// then a bad digest, and only then whether the load is done.
TEST_F(Textures, TheStatusFollowsTheImageAndTheBackend) {
  z_texture_type* texture = z_texture_type::Create(Downloading(), false, false, false);
  ImageObject* resource = texture->image->resource;
  EXPECT_EQ(texture->txStatus(), texture_loading);
  resource->SetDone(true);
  // The answer is read from the resource at the time of the call, so it turns ready with no update
  // in between.
  EXPECT_EQ(texture->txStatus(), texture_ready);
  // The resource is still done here, so a bad digest outranks a finished load.
  resource->SetDigestOk(false);
  EXPECT_EQ(texture->txStatus(), texture_rejected);
  z_texture_type::UpdateTextures();
  EXPECT_TRUE(Listed(z_texture_type::sm_IncompleteTextures, texture)) << "a rejected image stays listed";
  g_backend_caps.textures = 0;
  EXPECT_EQ(texture->txStatus(), texture_no_backend);
  texture->Release();
  // The backend is still off at this point, so texture_no_image shows that the image is checked
  // before it.
  z_texture_type none;
  EXPECT_EQ(none.txStatus(), texture_no_image) << "no image comes before the backend";
  EXPECT_EQ(none.DownloadStatus(), 4);
}

}  // namespace
