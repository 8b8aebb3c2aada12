// The OpenGL backend's lights, materials and textures on the Parts' edge cases.
#include "display/ogl_materials.h"

#include "display/ogl_lights.h"
#include "display/ogl_state.h"
#include "display/ogl_textures.h"
#include "render/z_texture.h"
#include "host/resource_loader.h"
#include "ogl_fixture.h"
#include "ref_counts.h"
#include "host/images.h"
#include "render/lights.h"
#include "render/materials.h"

namespace {

using ogltest::OglTest;

// Drawing numbers until GetLight turns negative finds the limit without naming it. OpenGL promises
// at least eight lights, hence the lower bound of 8. Number 3 is then handed back from a full
// table, so the next call can return nothing else.
TEST(OglLightNumbers, TheLowestFreeNumberIsTakenAndMinusOneWhenNoneIsFree) {
  OGLLightingState& state = OGLLightingState::instance();
  state.Reset();
  std::vector<int32_t> taken;
  for (int32_t n = state.GetLight(); n >= 0; n = state.GetLight()) taken.push_back(n);
  ASSERT_GE(taken.size(), 8u);
  for (size_t i = 0; i < taken.size(); i++) EXPECT_EQ(taken[i], int32_t(i));
  EXPECT_EQ(state.GetLight(), -1);
  state.RelinquishLight(3);
  EXPECT_EQ(state.GetLight(), 3);
  state.Reset();
  EXPECT_EQ(state.GetLight(), 0);
  // The instance is shared with the backend and outlives the test, so the number just taken must
  // be given back or later tests would start with 0 in use.
  state.Reset();
}

// Spot cutoffs: half the cone, within OpenGL's range.
struct spot_case {
  float spot_angle;
  float cutoff;
};

TEST(OglLightSet, ASpotKeepsHalfItsConeWithinNinetyDegrees) {
  // Half of 200 is 100, which is held to 90; half of -20 is -10, which is raised to 0. The halves
  // compare exactly as floats, so no tolerance is needed.
  const spot_case cases[] = {{60, 30}, {200, 90}, {180, 90}, {0, 0}, {-20, 0}};
  for (const spot_case& c : cases) {
    light_type light{};
    light.kind = spot_light_kind;
    light.direction = {0, 1, 0};
    light.intensity = {0.5f, 0.25f, 1};
    light.spot_angle = c.spot_angle;
    OGLLight made(&light);
    EXPECT_EQ(made.type, OVLight::kSpot);
    EXPECT_EQ(made.spot_cutoff, c.cutoff) << c.spot_angle;
    EXPECT_EQ(made.diffuse, light.intensity);
    EXPECT_EQ(made.spot_exponent, 1);
  }
}

// With a capacity of two, the third light is refused, which is why c can live on the stack.
// Removing a light hands it back to the caller, who deletes a here; b is still held by the set and
// is not deleted by the test. A second removal of the same light returns false and leaves the
// count alone.
TEST(OglLightSet, AFullSetRefusesALightAndRemovalMovesTheLast) {
  light_type light{};
  light.kind = point_light_kind;
  OVLightSet set(2);
  auto* a = new OGLLight(&light);
  auto* b = new OGLLight(&light);
  OGLLight c(&light);
  EXPECT_TRUE(set.AddLight(a));
  EXPECT_TRUE(set.AddLight(b));
  EXPECT_FALSE(set.AddLight(&c));
  EXPECT_TRUE(set.RemoveLight(a));
  EXPECT_FALSE(set.RemoveLight(a));
  EXPECT_EQ(set.Count(), 1);
  delete a;
}

// Texture sides: powers of two within the maximum.
struct side_case {
  int64_t side, max_size, fitted;
};

TEST(OglTextureSides, SidesBecomePowersOfTwoWithinTheMaximum) {
  // A side is rounded up to a power of two and then held to the maximum: 300 becomes 512, or 256
  // when the maximum is 256. A maximum of 0 sets no limit, and a side that is already a power of
  // two, 1 included, stays as it is.
  const side_case cases[] = {{300, 0, 512}, {200, 0, 256}, {300, 256, 256}, {200, 256, 256}, {1, 256, 1},
                             {256, 256, 256}, {512, 256, 256}, {3, 0, 4}, {16384, 8192, 8192}};
  for (const side_case& c : cases) EXPECT_EQ(Ogl_texture_side(c.side, c.max_size), c.fitted) << c.side;
}

// The caller ends the material with Free_material and still has to release its own reference to
// the texture separately.
material_type* Plain_material(z_texture_type* texture, float shininess = 10) {
  color_type grey = {0.5f, 0.5f, 0.5f}, black = {0, 0, 0};
  return New_material(grey, grey, shininess, grey, black, black, black, texture, false);
}

// A lit material is compared by value, so a second material with equal numbers matches, while a
// shininess of 11 against 10 does not. An unlit one matches despite that difference. NaN never
// equals itself, so the odd material does not match even its own source.
TEST(OglMaterial, IsComparesTheSourceExactlyAndNullOnlyMatchesNoMaterial) {
  material_type* source = Plain_material(nullptr);
  material_type* same = Plain_material(nullptr);
  material_type* other = Plain_material(nullptr, 11);
  material_type* unordered = Plain_material(nullptr, NAN);
  OGLMaterial none(nullptr, false), lit(source, true), unlit(source, false), odd(unordered, true);
  EXPECT_TRUE(none.Is(nullptr, false));
  EXPECT_TRUE(none.Is(nullptr, true));
  EXPECT_FALSE(lit.Is(nullptr, true));
  EXPECT_TRUE(lit.Is(same, true));
  EXPECT_FALSE(lit.Is(other, true));
  EXPECT_FALSE(lit.Is(same, false));
  EXPECT_TRUE(unlit.Is(other, false));
  EXPECT_FALSE(odd.Is(unordered, true));
  // The OpenGL exponent is four times the source's shininess, held to OpenGL's limit of 128: 10
  // gives 40, 11 gives 44, and 100 would give 400 but becomes 128.
  EXPECT_EQ(lit.shininess, 40);
  EXPECT_EQ(OGLMaterial(other, true).shininess, 44);
  material_type* shiny = Plain_material(nullptr, 100);
  EXPECT_EQ(OGLMaterial(shiny, true).shininess, 128);
  // One reference is the creator's, the other two belong to lit and unlit.
  EXPECT_EQ(source->references, 3);
  for (material_type* m : {source, same, other, unordered, shiny}) Free_material(m);
}

class OglMaterialTest : public OglTest {
 protected:
  // A complete w x h texture with an alpha plane of 255, one byte of which may be set.
  z_texture_type* Alpha_texture(int w, int h) {
    auto* texture = new z_texture_type;
    texture->image = new image_type(w, h);
    uint8_t* alpha = texture->image->AddAlpha();
    std::fill(alpha, alpha + w * h, 255);
    // Set by hand, as the image is filled in directly here; the backend then takes the texture as
    // ready to upload.
    texture->complete = true;
    return texture;
  }
};

TEST_F(OglMaterialTest, AnAlphaPlaneOfAll255IsOpaqueAndOne254MakesItTransparent) {
  Open_cleared("", 8, 8);
  for (uint8_t last : {uint8_t(255), uint8_t(254)}) {
    z_texture_type* texture = Alpha_texture(4, 4);
    // Byte 15 is the last of the 4 x 4 plane, so a scan that stopped early would miss the 254.
    texture->image->alpha[15] = last;
    material_type* material = Plain_material(texture);
    backend.Set_material(material, false);
    EXPECT_NE(texture->backend_data, 0u);
    EXPECT_EQ(texture->transparent, last != 255);
    EXPECT_EQ(current_window_ptr->current_texture, texture);
    // Setting no material makes the window drop its texture, before the texture object is deleted
    // and the last reference released.
    backend.Set_material(nullptr, false);
    EXPECT_EQ(current_window_ptr->current_texture, nullptr);
    Free_material(material);
    backend.Delete_texture(texture);
    EXPECT_EQ(texture->backend_data, 0u);
    texture->Release();
  }
}

// A closing window lets go of its current texture, also a double-buffered one that draws without a frame
// buffer, so that the texture's last other holder frees it.
TEST_F(OglMaterialTest, AClosingWindowLetsGoOfItsTexture) {
  int32_t id = Open_cleared("", 8, 8);
  ASSERT_EQ(current_window_ptr->frame_buffer, nullptr);
  z_texture_type* texture = Alpha_texture(4, 4);
  material_type* material = Plain_material(texture);
  backend.Set_material(material, false);
  ASSERT_EQ(current_window_ptr->current_texture, texture);
  // The material and the test still hold references at this point, so the texture is alive when
  // its count is read again after the window has closed.
  int held = References(*texture);
  Close_video_window(id);
  EXPECT_EQ(References(*texture), held - 1);
  Free_material(material);
  texture->Release();
}

// The sides round up separately, 300 to 512 and 200 to 256, and the texture's own image takes the
// new size, alpha plane included.
TEST_F(OglMaterialTest, ATextureOfOtherSidesIsRescaledToPowersOfTwo) {
  Open_cleared("", 8, 8);
  z_texture_type* texture = Alpha_texture(300, 200);
  material_type* material = Plain_material(texture);
  backend.Set_material(material, false);
  EXPECT_EQ(texture->image->width, 512);
  EXPECT_EQ(texture->image->height, 256);
  EXPECT_NE(texture->image->alpha, nullptr);
  GLint width = 0;
  // This asks about whichever texture is bound, so it relies on Set_material having left this one
  // bound.
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  EXPECT_EQ(width, 512);
  backend.Set_material(nullptr, false);
  Free_material(material);
  backend.Delete_texture(texture);
  texture->Release();
}

// The first texel of the texture object, as 0xRRGGBB.
uint32_t First_texel(const z_texture_type* texture, int side) {
  // glGetTexImage writes the whole level, four bytes a texel, so side must be the texture's real
  // side or the buffer is too small. The texture stays bound afterwards.
  std::vector<uint8_t> texels(size_t(side * side) * 4);
  glBindTexture(GL_TEXTURE_2D, texture->backend_data);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  return uint32_t(texels[0]) << 16 | texels[1] << 8 | texels[2];
}

// Overwrites the packed three-byte pixels in place and flags nothing as changed, so a new colour
// reaches OpenGL only through another upload.
void Fill(image_type* image, uint8_t r, uint8_t g, uint8_t b) {
  for (int i = 0; i < image->width * image->height; i++) {
    image->pixels[i * 3] = r;
    image->pixels[i * 3 + 1] = g;
    image->pixels[i * 3 + 2] = b;
  }
}

// The texture's own image is empty and its texels come from the resource's decoded image, which
// the test repaints between calls. Until the resource is done, each Set_material uploads again and
// leaves changed set: red, then green. The first call after SetDone uploads blue and clears
// changed, so the later white never arrives.
TEST_F(OglMaterialTest, ATextureWhoseImageIsLoadingIsUploadedAgainUntilComplete) {
  Open_cleared("", 8, 8);
  auto* decoded = new image_type(4, 4);
  auto* texture = new z_texture_type;
  texture->image = new image_type(0, 0);
  texture->image->resource = ImageObject::Create(false, false, nullptr);
  texture->image->resource->SetValid(true);
  texture->image->resource->SetDigestOk(true);
  texture->image->resource->SetDecodedImage(decoded);
  texture->complete = true;
  material_type* material = Plain_material(texture);
  Fill(decoded, 255, 0, 0);
  backend.Set_material(material, false);
  EXPECT_TRUE(texture->changed);
  EXPECT_EQ(First_texel(texture, 4), 0xff0000u);
  Fill(decoded, 0, 255, 0);
  backend.Set_material(material, false);
  EXPECT_TRUE(texture->changed);
  EXPECT_EQ(First_texel(texture, 4), 0x00ff00u);
  texture->image->resource->SetDone(true);
  Fill(decoded, 0, 0, 255);
  backend.Set_material(material, false);
  EXPECT_FALSE(texture->changed);
  EXPECT_EQ(First_texel(texture, 4), 0x0000ffu);
  Fill(decoded, 255, 255, 255);
  backend.Set_material(material, false);
  EXPECT_EQ(First_texel(texture, 4), 0x0000ffu);
  backend.Set_material(nullptr, false);
  Free_material(material);
  backend.Delete_texture(texture);
  texture->Release();
  ResourceLoader::Destroyer(nullptr);
}

TEST_F(OglMaterialTest, AnUntexturedMaterialAfterATransparentOneWritesDepthWithoutBlending) {
  Open_cleared("", 8, 8);
  // Declared before the materials so that it is destroyed after them: glass points to it, and
  // transparent keeps a reference to glass until the end of the scope.
  z_texture_type texture;
  texture.complete = texture.transparent = true;
  material_type* glass = Plain_material(&texture);
  OGLMaterial transparent(glass, false), plain(nullptr, false);
  transparent.Activate();
  // Starts as the opposite of the expected answer, so a query that wrote nothing would fail the
  // test.
  GLboolean writes = GL_TRUE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_FALSE);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  // The old material is switched off before the next is switched on, and the state is checked
  // after both steps, since blending or a closed depth mask left behind would spoil opaque
  // drawing.
  transparent.DeActivate();
  plain.Activate();
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_TRUE);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  Free_material(glass);
}

TEST_F(OglMaterialTest, ALitMaterialSwitchesTheWindowsLightsOnWhileActive) {
  Open_cleared("", 8, 8);
  light_type light{};
  light.kind = distant_light_kind;
  light.direction = {0, -1, 0};
  // The first light added takes number 0, which is why GL_LIGHT0 is the one checked below.
  backend.Add_light(&light);
  material_type* source = Plain_material(nullptr);
  OGLMaterial lit(source, true);
  lit.Activate();
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
  lit.DeActivate();
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  backend.Clear_lights();
  EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
  // Getting 0 again shows that Clear_lights gave the number back. The probe itself takes it, so
  // the Reset that follows frees it for later tests.
  EXPECT_EQ(OGLLightingState::instance().GetLight(), 0);
  OGLLightingState::instance().Reset();
  Free_material(source);
}

}  // namespace
