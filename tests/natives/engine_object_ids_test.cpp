// Applet objects that share, forge or mix up engine-object ids: a copied record whose object was freed
// through the other copy, an id of another class and a field 2 that holds no integer, as the material
// copy and the texture natives read them.
#include <gtest/gtest.h>

#include <string>

#include "render/z_texture.h"
#include "interpreter/engine_objects.h"
#include "interpreter/memrefs.h"
#include "interpreter/typed_access.h"
#include "native_test_support.h"
#include "natives/exec_native_images.h"
#include "natives/native_copies.h"
#include "interpreter/native_object.h"
#include "host/images.h"
#include "raytrace/unit_lists.h"
#include "render/materials.h"
#include "render/render_state.h"
#include "render/scene_objects.h"

namespace {

// The fields of a material object and of a native object.
constexpr long kMaterialFields = 25;
constexpr long kTextureField = 24;
constexpr long kNativeFields = 3;
constexpr long kMaterialGlobal = 1;

class EngineObjectIds : public nativetest::NativeTest {
 protected:
  void SetUp() override {
    NativeTest::SetUp();
    Init_object_units();
    Init_picture_units();
  }

  // A native object whose field 2 names a new texture over a 2 x 2 image.
  static int32_t New_texture_object() {
    int32_t object = New_memref(kNativeFields);
    Set_native_object(object, z_texture_type::Create(new image_type(2, 2), false, false, false), &texture_object_class);
    return object;
  }

  // A native object whose field 2 holds what field 2 of another object holds: a record copied whole.
  static int32_t Copy_of(int32_t object) {
    int32_t copy = New_memref(kNativeFields);
    Set_memref_data(copy, kNativeObjectField, Get_memref_data(object, kNativeObjectField));
    return copy;
  }

  // Puts a material whose texture field holds the object into the material global.
  static void Set_material(int32_t texture_object) {
    int32_t material = New_memref(kMaterialFields);
    for (long field = 2; field <= 23; field++) Set_memref_scalar(material, field, 0.5f);
    data_type texture{};
    texture.kind = memref_kind;
    texture.value.word = texture_object;
    Set_memref_data(material, kTextureField, texture);
    Set_memref_boolean(material, 25, false);
    Set_global_memref(kMaterialGlobal, material);
  }

  // The texture of the material global's engine material; the material is freed at once.
  static z_texture_type* Material_texture() {
    material_type* material = nullptr;
    color_type color{};
    if (!Found_material(&material, &color, kMaterialGlobal)) return nullptr;
    z_texture_type* texture = material->texture;
    Free_material(material);
    return texture;
  }
};

}  // namespace

// The engine material keeps its texture alive after the applet frees the texture object.
TEST_F(EngineObjectIds, AMaterialKeepsItsTextureAfterTheAppletFreesIt) {
  int32_t object = New_texture_object();
  auto* texture = static_cast<z_texture_type*>(Get_native_object(object, &texture_object_class));
  Set_material(object);
  material_type* material = nullptr;
  color_type color{};
  ASSERT_TRUE(Found_material(&material, &color, kMaterialGlobal));
  EXPECT_EQ(material->texture, texture);
  static_cast<z_texture_type*>(Release_native_object(object, &texture_object_class))->Release();
  EXPECT_EQ(Get_memref_integer(object, kNativeObjectField), 0);
  EXPECT_EQ(material->texture->txStatus(), texture->txStatus()) << "still alive";
  Free_material(material);
  EXPECT_EQ(Material_texture(), nullptr) << "a freed texture object gives no texture";
}

// Ids the material copy must refuse: a copy of a freed texture (also after a new texture came), an image's
// id, a forged id and a field 2 that holds no integer.
TEST_F(EngineObjectIds, MaterialTexturesOfStaleForgedOrForeignIdsStopTheRun) {
  int32_t freed = New_texture_object();
  int32_t stale = Copy_of(freed);
  static_cast<z_texture_type*>(Release_native_object(freed, &texture_object_class))->Release();
  int32_t later = New_texture_object();
  int32_t image = New_memref(kNativeFields);
  Set_native_object(image, new image_type(2, 2), &image_object_class);
  int32_t forged = New_memref(kNativeFields);
  Set_memref_integer(forged, kNativeObjectField, Get_memref_integer(later, kNativeObjectField) + 100);
  int32_t scalar = New_memref(kNativeFields);
  Set_memref_scalar(scalar, kNativeObjectField, float(Get_memref_integer(later, kNativeObjectField)));
  struct Case {
    int32_t object;
    const char* message;
  };
  for (const Case& c : {Case{stale, "Tried to use a texture that does not exist."},
                        Case{Copy_of(image), "Tried to use a image as a texture."},
                        Case{forged, "Tried to use a texture that does not exist."}}) {
    Set_material(c.object);
    runtimetest::Expect_applet_error([] { Material_texture(); }, c.message);
  }
  Set_material(scalar);
  runtimetest::Outcome outcome = runtimetest::Outcome_of([] { Material_texture(); });
  EXPECT_NE(outcome.ending, runtimetest::Ending::returned) << "a scalar in field 2 is no id";
  Set_material(Copy_of(later));
  EXPECT_EQ(Material_texture(), Get_native_object(later, &texture_object_class)) << "a live copy shares it";
}

// Freeing through one copy leaves the other refused, never reaching the freed object; a second free
// through the stale copy is refused too and frees nothing else.
TEST_F(EngineObjectIds, TheOtherCopyOfAFreedObjectIsRefused) {
  int32_t object = New_texture_object();
  int32_t copy = Copy_of(object);
  int32_t other = New_texture_object();
  int32_t count = Engine_object_count();
  static_cast<z_texture_type*>(Release_native_object(object, &texture_object_class))->Release();
  runtimetest::Expect_applet_error([&] { Get_native_object(copy, &texture_object_class); },
                                   "Tried to use a texture that does not exist.");
  runtimetest::Expect_applet_error([&] { Release_native_object(copy, &texture_object_class); },
                                   "Tried to use a texture that does not exist.");
  EXPECT_EQ(Engine_object_count(), count - 1);
  EXPECT_NE(Get_native_object(other, &texture_object_class), nullptr);
}
