// Textures drawn through OpenGL: images of any size are uploaded rescaled.
#include "render/z_texture.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "array_scene_fixture.h"
#include "render/backend.h"
#include "render/video_settings.h"
#include "foundation/file.h"
#include "host/image_files.h"
#include "host/imagelib_client.h"
#include "ogl_fixture.h"
#include "platform/frame_writer.h"
#include "render/materials.h"
#include "host/images.h"

namespace {

// A 300 x 200 image, its left half red and its right half blue, drawn through OpenGL: its texture object
// holds it rescaled to 512 x 256 with both halves in place.
class OglTextures : public ogltest::OglTest {};

TEST_F(OglTextures, AnImageOfOtherSidesIsUploadedRescaled) {
  Open_cleared("ogl", 8, 8);
  auto* image = new image_type(300, 200);
  for (int i = 0; i < 300 * 200; i++) {
    bool left = i % 300 < 150;
    image->pixels[i * 3] = left ? 255 : 0;
    image->pixels[i * 3 + 2] = left ? 0 : 255;
  }
  z_texture_type* texture = z_texture_type::Create(image, false, false, false);
  const color_type grey{0.5f, 0.5f, 0.5f}, black{0, 0, 0};
  material_type* material = New_material(grey, grey, 0, grey, black, black, black, texture, false);
  backend.Set_material(material, false);
  ASSERT_NE(texture->backend_data, 0u);
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  ASSERT_EQ(width, 512);
  ASSERT_EQ(height, 256);
  std::vector<uint8_t> texels(512 * 256 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
  auto texel = [&](int x, int y) { return texels.data() + (size_t(y) * 512 + size_t(x)) * 3; };
  EXPECT_EQ(texel(20, 128)[0], 255);
  EXPECT_EQ(texel(20, 128)[2], 0);
  EXPECT_EQ(texel(490, 128)[0], 0);
  EXPECT_EQ(texel(490, 128)[2], 255);
  backend.Set_material(nullptr, false);
  Free_material(material);
  texture->Release();
}

void* No_component(const char*, int32_t, int32_t) { return nullptr; }

// The colour of each part of the file below.
uint32_t Part(bool top, bool left) { return top ? (left ? 0xff0000 : 0x00ff00) : left ? 0x0000ff : 0xffffff; }

// A 300 x 200 PNG file read through the image library: red over its top quarter and left third, green over
// the rest of the top, blue over the rest of the left, white elsewhere. Drawn on a square facing the eye under
// white ambient light, the square shows the file as it looks, its parts in proportion: the upload rescales
// it to 512 x 256 (a copy into the corner of a larger texture would move the borders).
class PngTexture : public arraytest::ArrayScene {};

TEST_F(PngTexture, APngFileIsDrawnRescaledWithItsPartsInProportion) {
  std::vector<uint32_t> file_pixels(300 * 200);
  for (int v = 0; v < 200; v++)
    for (int h = 0; h < 300; h++)
      file_pixels[size_t(v) * 300 + size_t(h)] = Part(v < 50, h < 100);
  ovtest::TempDir folder;
  Reset_frame_numbers();
  Write_numbered_frame(folder.path(), file_pixels.data(), 300, 200, 300);
  Reset_frame_numbers();
  imagelib_client_init(No_component, nullptr, nullptr);
  OVFile file(folder.path() + "/frame-00001.png");
  image_type* image = LoadImageNow(&file, false, nullptr);
  imagelib_client_shutdown(nullptr);
  ASSERT_NE(image, nullptr);
  z_texture_type* texture = z_texture_type::Create(image, false, false, false);
  material_type* material = Flat(arraytest::kWhite, texture);
  texture->Release();  // the material holds it
  backend.Set_material(material, false);  // as the traversal sets it: this uploads the texture
  Draw(Parallelogram_b_rep(), arraytest::Facing(6, 2.8f), With(material));
  backend.Set_material(nullptr, false);
  ogltest::picture_type picture = Look();
  ASSERT_NE(texture->backend_data, 0u);
  glBindTexture(GL_TEXTURE_2D, GLuint(texture->backend_data));
  GLint width = 0, height = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  EXPECT_EQ(width, 512);
  EXPECT_EQ(height, 256);
  // The square's pixel box, and the borders between the parts: a third across, a quarter down.
  int left = picture.width, right = -1, top = picture.height, bottom = -1;
  for (int v = 0; v < picture.height; v++)
    for (int h = 0; h < picture.width; h++)
      if (picture.At(h, v) != 0) {
        left = std::min(left, h), right = std::max(right, h);
        top = std::min(top, v), bottom = std::max(bottom, v);
      }
  ASSERT_GT(right - left, 20) << "the square fills most of the window";
  double across = left + (right + 1 - left) / 3.0, down = top + (bottom + 1 - top) / 4.0;
  for (int v = top; v <= bottom; v++)
    for (int h = left; h <= right; h++) {
      if (std::abs(h + 0.5 - across) < 1 || std::abs(v + 0.5 - down) < 1) continue;  // the borders blend
      uint32_t expected = Part(v + 0.5 < down, h + 0.5 < across), pixel = picture.At(h, v);
      for (int shift : {0, 8, 16})
        ASSERT_NEAR(int(pixel >> shift & 0xff), int(expected >> shift & 0xff), 2) << h << ", " << v;
    }
}

}  // namespace
