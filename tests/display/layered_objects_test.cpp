// Layered objects read back from small headless pictures: layer order and depth clears, depth tests within a
// layer, the underlay's final clear, translucent overlays at the end of the frame, and the queues' resets.
#include <gtest/gtest.h>

#include "array_scene_fixture.h"
#include "render/z_texture.h"
#include "host/images.h"

namespace {

using namespace arraytest;

class LayeredObjects : public ArrayScene {
 protected:
  // Probe columns six pixels either side of the centre, so one row can show which object covers
  // the middle, the right and the left.
  static constexpr int32_t kLeft = kSide / 2 - 6, kRight = kSide / 2 + 6, kMiddle = kSide / 2;
};

// The layers are queued as 2, 1, 3, so neither queue order nor depth gives the expected picture:
// in queue order, layer 1 would cover layer 2 at kRight, and by depth, the green square at 5 would
// win at the centre too.
TEST_F(LayeredObjects, OverlaysAreDrawnLowestLayerFirstAndAHigherLayerCoversALowerWhateverTheDepths) {
  surface_type* square = Square();
  Overlay(square, Facing(10, 2, 2), With(Flat({0, 0, 1}), 2));  // right half, middle depth
  Overlay(square, Facing(5, 2), With(Flat({0, 1, 0}), 1));      // nearest, widest
  Overlay(square, Facing(20, 2), With(Flat({1, 0, 0}), 3));     // farthest, centre only
  EXPECT_EQ(GetNumOverlayObjects(), 3);
  DrawOverlayObjects();
  picture_type picture = Look();
  EXPECT_EQ(picture.At(kMiddle, kMiddle), 0xff0000u) << "layer 3 over 1 and 2";
  EXPECT_EQ(picture.At(kRight, kMiddle), 0x0000ffu) << "layer 2 over 1";
  EXPECT_EQ(picture.At(kLeft, kMiddle), 0x00ff00u) << "layer 1 alone";
  EXPECT_EQ(GetNumOverlayObjects(), 3) << "a pass leaves the queue as it was";
}

TEST_F(LayeredObjects, ObjectsOnOneLayerAreDepthTestedAgainstEachOther) {
  surface_type* square = Square();
  Overlay(square, Facing(5, 1), With(Flat({0, 1, 0}), 1));
  // Drawn without a depth test, this later square would turn the centre red.
  Overlay(square, Facing(20, 16), With(Flat({1, 0, 0}), 1));  // queued later, farther, over the whole view
  DrawOverlayObjects();
  picture_type picture = Look();
  EXPECT_EQ(picture.At(kMiddle, kMiddle), 0x00ff00u) << "the nearer one";
  // Red near the edge proves the farther square was drawn, so the green centre comes from the
  // depth test and not from a missing object.
  EXPECT_EQ(picture.At(1, kMiddle), 0xff0000u);
}

TEST_F(LayeredObjects, AnUnderlayNeverHidesTheScene) {
  Underlay(Square(), Facing(5, 2), With(Flat({0, 1, 0}), -1));
  DrawUnderlayObjects();
  // At depth 20 this square would fail the depth test against the underlay at 5 if the underlay's
  // depths were still in the buffer.
  Draw(Square(), Facing(20, 2), With(Flat({1, 0, 0})));
  picture_type picture = Look();
  EXPECT_EQ(picture.At(kMiddle, kMiddle), 0xff0000u) << "the scene, far behind the underlay";
  // The underlay's colours must outlast the clearing of its depths.
  EXPECT_EQ(picture.At(kLeft, kMiddle), 0x00ff00u);
}

TEST_F(LayeredObjects, ATranslucentOverlayAppearsOnlyInTheEndPass) {
  auto* image = new image_type(2, 2);
  // Three colour bytes for each of the 2 x 2 pixels make 12; the alpha plane below has one byte
  // per pixel, 4 in all.
  std::fill(image->pixels, image->pixels + 12, uint8_t(255));
  uint8_t* alpha = image->AddAlpha();
  std::fill(alpha, alpha + 4, uint8_t(128));
  z_texture_type* texture = z_texture_type::Create(image, false, false, false);
  material_type* glass = Flat({0, 1, 0}, texture);
  texture->Release();  // the material holds it
  backend.Set_material(glass, false);  // uploads it and finds its alpha
  backend.Set_material(nullptr, false);
  ASSERT_TRUE(texture->transparent);
  Overlay(Square(), Facing(5, 2), With(glass, 1));
  EXPECT_TRUE(IsOverlayObjectsTransparent());
  DrawOverlayObjects();
  EXPECT_EQ(Centre(), 0u) << "left for the end of the frame";
  DrawOverlayObjectsTransparent();
  uint32_t blended = Centre();
  // Alpha 128 of 255 over black turns full green into about 128. The wide bounds still tell a
  // blend from an undrawn overlay (0) and an opaque one (255).
  EXPECT_GT(Green(blended), 60u);
  EXPECT_LT(Green(blended), 200u) << "half covering the black behind it";
}

TEST_F(LayeredObjects, ResetEmptiesAQueueAndASecondResetDoesNothing) {
  EXPECT_FALSE(IsOverlayObjectsTransparent());
  Underlay(Square(), Facing(5, 2), With(Flat({0, 1, 0}), -2));
  Underlay(Square(), Facing(5, 2), With(Flat({0, 1, 0}), -1));
  EXPECT_EQ(GetNumUnderlayObjects(), 2);
  // The second round resets a queue that is already empty.
  for (int i = 0; i < 2; i++) {
    ResetUnderlayObjects();
    EXPECT_EQ(GetNumUnderlayObjects(), 0);
    EXPECT_TRUE(isFirstUnderlayObject);
  }
  DrawUnderlayObjects();  // an empty queue draws nothing, not even its depth clear
  EXPECT_EQ(Centre(), 0u);
  Underlay(Square(), Facing(5, 2), With(Flat({0, 1, 0}), -1));
  EXPECT_EQ(GetNumUnderlayObjects(), 1) << "a new list after the reset";
}

TEST(SortLayeredObjects, OrdersByLayer) {
  LayeredObject a, b;
  a.attributes.draw_layer = -3;
  b.attributes.draw_layer = 2;
  // The comparator takes the addresses of pointers, as qsort passes the elements of an array of
  // object pointers.
  LayeredObject *pa = &a, *pb = &b;
  EXPECT_EQ(sortLayeredObjects(&pa, &pb), -1);
  EXPECT_EQ(sortLayeredObjects(&pb, &pa), 1);
  EXPECT_EQ(sortLayeredObjects(&pa, &pa), 0);
}

}  // namespace
