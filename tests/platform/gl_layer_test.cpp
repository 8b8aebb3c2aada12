// The GL layer without a display: an EGL pbuffer context under Mesa's software renderer, its size, the
// count of creations and the failure switch.
#include "platform/gl_layer.h"

#include <GL/gl.h>

#include <string>
#include <vector>

#include "../foundation/scoped_env.h"
#include "ov_test.h"

namespace {

// Opens the GL layer's context with a null window and checks it through plain GL calls, which act
// on whichever context is current. The tests rely on Create leaving the new context current, so
// they draw and read back with no further call. The count of creations belongs to the class rather
// than to a context, so it is reset before and after each fixture test. The check of renderer
// names needs no context and stands outside the fixture.
class GLLayerTest : public testing::Test {
 protected:
  void SetUp() override { OVGLContext::Reset_counts(); }
  void TearDown() override { OVGLContext::Reset_counts(); }

  ovtest::ScopedEnv no_display_{"DISPLAY", nullptr};
  ovtest::ScopedEnv no_wayland_{"WAYLAND_DISPLAY", nullptr};
};

// Clears the drawable to a colour and reads back width x height pixels as 0xRRGGBB.
std::vector<uint32_t> Clear_and_read(int32_t width, int32_t height) {
  glViewport(0, 0, width, height);
  glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4);
  // Alignment 1 packs the rows without padding, as the buffer's size and the steps of four bytes
  // below expect.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  std::vector<uint32_t> pixels;
  // Alpha is dropped: the bytes 0, 255, 0, 255 become 0x00ff00.
  for (size_t i = 0; i < rgba.size(); i += 4)
    pixels.push_back(uint32_t(rgba[i]) << 16 | uint32_t(rgba[i + 1]) << 8 | rgba[i + 2]);
  return pixels;
}

TEST_F(GLLayerTest, WithoutADisplayAnEglContextOpensUnderLlvmpipe) {
  std::unique_ptr<OVGLContext> context = OVGLContext::Create(nullptr, 32, 16);
  ASSERT_TRUE(context);
  std::string renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  EXPECT_NE(renderer.find("llvmpipe"), std::string::npos) << renderer;
  EXPECT_FALSE(context->Accelerated());
  EXPECT_EQ(OVGLContext::Creations(), 1);
  GLint depth = 0, stencil = 0;
  glGetIntegerv(GL_DEPTH_BITS, &depth);
  glGetIntegerv(GL_STENCIL_BITS, &stencil);
  EXPECT_GE(depth, 16);
  EXPECT_GE(stencil, 2);
  for (uint32_t pixel : Clear_and_read(32, 16)) ASSERT_EQ(pixel, 0x00ff00u);
}

TEST_F(GLLayerTest, MakingItCurrentAtAnotherSizeMakesThePbufferAgain) {
  std::unique_ptr<OVGLContext> context = OVGLContext::Create(nullptr, 8, 8);
  ASSERT_TRUE(context);
  ASSERT_TRUE(context->Make_current(40, 30));
  // The context began at 8 x 8, so 40 x 30 green pixels can be read back only if the drawable has
  // grown.
  for (uint32_t pixel : Clear_and_read(40, 30)) ASSERT_EQ(pixel, 0x00ff00u);
  context->Release_current();
  // A null renderer string is the sign that no context is current.
  EXPECT_EQ(glGetString(GL_RENDERER), nullptr);
  ASSERT_TRUE(context->Make_current(40, 30));
  EXPECT_NE(glGetString(GL_RENDERER), nullptr);
}

TEST_F(GLLayerTest, DestroyingTheContextLeavesNoneCurrentAndEachCreationCounts) {
  OVGLContext::Create(nullptr, 4, 4).reset();
  EXPECT_EQ(glGetString(GL_RENDERER), nullptr);
  EXPECT_TRUE(OVGLContext::Create(nullptr, 4, 4));
  // The count is of contexts made, not of those alive: the first one is already destroyed and
  // still counts.
  EXPECT_EQ(OVGLContext::Creations(), 2);
}

TEST_F(GLLayerTest, TheTestSwitchMakesCreationFailUncounted) {
  OVGLContext::Set_failing(true);
  EXPECT_FALSE(OVGLContext::Create(nullptr, 4, 4));
  EXPECT_EQ(OVGLContext::Creations(), 0);
  OVGLContext::Set_failing(false);
  EXPECT_TRUE(OVGLContext::Create(nullptr, 4, 4));
}

TEST(SoftwareRenderer, MesasSoftwareRenderersAreRecognisedByName) {
  EXPECT_TRUE(Is_software_renderer("llvmpipe (LLVM 15.0.6, 256 bits)"));
  EXPECT_TRUE(Is_software_renderer("softpipe"));
  // This hardware name holds "LLVM" too, so that word alone must not mark a software renderer.
  EXPECT_FALSE(Is_software_renderer("AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)"));
  EXPECT_FALSE(Is_software_renderer(nullptr));
}

}  // namespace
