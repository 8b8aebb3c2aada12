// Attribute records and stacks: inheritance of each attribute in both merge modes, the colour and
// selection rules, and the material references that copies, assignments, setters, applies and stacks hold.
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ov_test.h"
#include "render/attributes.h"

namespace {

// Builds attribute records whose values tell parent from child, runs them through setters, copies,
// applies and the stack, then compares the result. Set_tagged writes a value for a tag and Tag_of
// reads the tag back, so the two switches must change together. Materials come from Material with
// one reference held by the test. Records and stacks that hold materials live in inner blocks, and
// the counts are compared after those blocks end. The merge mode is shared by the tests and is not
// passed to the apply calls, so it must be set beforehand.
class Attributes : public ::testing::Test {
 protected:
  void SetUp() override {
    Init_materials();
    Init_attributes_stack();
  }
  // Puts the merge mode back after each test, since one that ended in child_attributes_first would
  // otherwise pass that mode on to the next.
  void TearDown() override { Set_attributes_mode(parent_attributes_first); }

  // The caller owns the single reference the new material starts with and must give it up with
  // Free_material. With overrides true, a parent's material replaces the child's own.
  static material_type* Material(bool overrides) {
    return New_material({1, 0, 0}, {}, 0, {}, {}, {}, {}, nullptr, overrides);
  }
};

// Sets attribute kind k on a record to a value that tells parent (tag 1) from child (tag 2).
void Set_tagged(object_attributes_type* a, int k, int tag, material_type* material, stmt_type* stmt) {
  // Only red carries the tag, so a record that never had the colour set has to read 0 there.
  color_type c{float(tag), 0, 0};
  switch (static_cast<attribute_kind_type>(k)) {
    case color_attribute: Set_color_attributes(a, c); break;
    case default_color_attribute: Set_default_color_attributes(a, c); break;
    case material_attribute: Set_material_attributes(a, material); break;
    case edge_material_attribute: Set_edge_material_attributes(a, material); break;
    case shader_attribute: Set_shader_attributes(a, stmt); break;
    case edge_shader_attribute: Set_edge_shader_attributes(a, stmt); break;
    case render_mode_attribute: Set_render_mode_attributes(a, static_cast<render_mode_type>(tag)); break;
    case shading_attribute: Set_shading_attributes(a, static_cast<shading_type>(tag)); break;
    case edge_mode_attribute: Set_edge_mode_attributes(a, static_cast<edge_mode_type>(tag)); break;
    case edge_orientation_attribute: Set_edge_orientation_attributes(a, static_cast<edge_orientation_type>(tag)); break;
    case outline_kind_attribute: Set_outline_kind_attributes(a, static_cast<outline_kind_type>(tag)); break;
    // A flag has just two values, so true stands for the parent and false for the child. Tag_of
    // tells the child's false from an unset flag by looking at is_set.
    case shadows_attribute: Set_shadow_attributes(a, tag == 1); break;
    case reflections_attribute: Set_reflection_attributes(a, tag == 1); break;
    case refractions_attribute: Set_refraction_attributes(a, tag == 1); break;
    // Gives 11 for the parent and 12 for the child, which keeps clear of selection 1, the value
    // that copy construction replaces.
    case selection_attribute: Set_selection_attributes(a, tag + 10); break;
    case back_color_attribute: Set_back_color_attributes(a, c); break;
    case back_material_attribute: Set_back_material_attributes(a, material); break;
    case draw_layer_attribute: Set_draw_layer_attributes(a, tag); break;
  }
}

// The tag whose value attribute kind k holds (0 when it holds neither).
int Tag_of(const object_attributes_type& a, int k, const material_type* parent_material, const stmt_type* parent_stmt) {
  // The parent test goes first because the second argument only says that something is held or
  // set. A child's material is not the parent's but is not null, giving 2; a null pointer gives 0.
  auto from = [](bool is_parent, bool is_child) { return is_parent ? 1 : is_child ? 2 : 0; };
  switch (static_cast<attribute_kind_type>(k)) {
    case color_attribute: return int(a.color.red);
    case default_color_attribute: return int(a.default_color.red);
    case material_attribute: return from(a.material == parent_material, a.material != nullptr);
    case edge_material_attribute: return from(a.edge_material == parent_material, a.edge_material != nullptr);
    case shader_attribute: return from(a.shader == parent_stmt, a.shader != nullptr);
    case edge_shader_attribute: return from(a.edge_shader == parent_stmt, a.edge_shader != nullptr);
    case render_mode_attribute: return a.render_mode;
    case shading_attribute: return a.shading;
    case edge_mode_attribute: return a.edge_mode;
    case edge_orientation_attribute: return a.edge_orientation;
    case outline_kind_attribute: return a.outline_kind;
    case shadows_attribute: return from(a.shadows, a.is_set[k]);
    case reflections_attribute: return from(a.reflections, a.is_set[k]);
    case refractions_attribute: return from(a.refractions, a.is_set[k]);
    // Undoes the offset of 10, so 12 reads as 2, while an unset selection of 0 stays 0 instead of
    // becoming -10.
    case selection_attribute: return a.selection == 0 ? 0 : a.selection - 10;
    case back_color_attribute: return int(a.back_color.red);
    case back_material_attribute: return from(a.back_material == parent_material, a.back_material != nullptr);
    case draw_layer_attribute: return a.draw_layer;
  }
  // Reached by a kind without a case above. As the expected tags are 0, 1 and 2, such a kind fails
  // the comparison.
  return -1;
}

// Every attribute kind, parent set or unset × child set or unset, with materials that override or not, in
// both stack modes: the merged record holds the child's own value unless only the parent sets one, or the
// parent's material overrides.
TEST_F(Attributes, InheritanceOfEveryKindInBothModes) {
  stmt_type* parent_stmt = reinterpret_cast<stmt_type*>(0x1000);  // only compared, never followed
  stmt_type* child_stmt = reinterpret_cast<stmt_type*>(0x2000);
  for (attributes_mode_type mode : {parent_attributes_first, child_attributes_first}) {
    for (int k = 0; k < kAttributeKinds; k++) {
      for (int mask = 0; mask < 8; mask++) {
        // Bit 0 sets the parent, bit 1 the child, and bit 2 makes the parent's material override.
        // Mask 5, for example, is an overriding parent over an unset child.
        bool parent_set = mask & 1, child_set = mask & 2, overrides = mask & 4;
        SCOPED_TRACE(testing::Message() << "mode " << mode << " kind " << k << " parent " << parent_set << " child "
                                        << child_set << " overrides " << overrides);
        material_type* parent_material = Material(overrides);
        material_type* child_material = Material(false);
        {
          object_attributes_type parent, child;
          if (parent_set) Set_tagged(&parent, k, 1, parent_material, parent_stmt);
          if (child_set) Set_tagged(&child, k, 2, child_material, child_stmt);
          // In mode 0 the stack's top is the child; in mode 1 the applied record is.
          attributes_stack_type* stack = New_attributes_stack();
          // The mode has to be in place before the apply below, which takes only the stack and a
          // record.
          Set_attributes_mode(mode);
          *Top_attributes(stack) = mode == parent_attributes_first ? child : parent;
          Apply_attributes_stack(stack, mode == parent_attributes_first ? &parent : &child);
          const object_attributes_type& merged = *Top_attributes(stack);
          // The override reaches the front and back materials only. An edge material is expected
          // to follow the ordinary rule, where the child's own value wins.
          bool material_kind = k == material_attribute || k == back_material_attribute;
          // With mask 7 a material kind expects 1, because the overriding parent beats the child,
          // while a colour expects 2. Mask 1 expects 1 for both, and mask 0 or 4 expects 0.
          int expected = child_set && !(parent_set && material_kind && overrides) ? 2 : parent_set ? 1 : 0;
          EXPECT_EQ(Tag_of(merged, k, parent_material, parent_stmt), expected);
          EXPECT_EQ(merged.is_set[k], parent_set || child_set);
          // Freed inside the block, so that the references held by the merged record are gone
          // before the counts are compared.
          Free_attributes_stack(&stack);
        }
        // The records and the stack have ended by now, so only the reference from Material may
        // remain. A higher count means a leaked reference, a lower one a release too many.
        EXPECT_EQ(parent_material->references, 1);
        EXPECT_EQ(child_material->references, 1);
        Free_material(parent_material);
        Free_material(child_material);
      }
    }
  }
}

TEST_F(Attributes, DefaultColourFillsOnlyAnUnsetColour) {
  object_attributes_type own;
  Set_color_attributes(&own, {0, 1, 0});
  Set_default_color_attributes(&own, {1, 1, 1});
  EXPECT_EQ(own.color, (color_type{0, 1, 0}));
  EXPECT_EQ(own.default_color, (color_type{1, 1, 1}));

  object_attributes_type bare;
  Set_default_color_attributes(&bare, {1, 1, 1});
  EXPECT_EQ(bare.color, (color_type{1, 1, 1}));
  // The default fills the colour without marking it as set, which is what lets the ancestor's blue
  // replace it below.
  EXPECT_FALSE(bare.is_set[color_attribute]);
  object_attributes_type ancestor;
  Set_color_attributes(&ancestor, {0, 0, 1});
  Apply_object_attributes(&bare, &ancestor);
  EXPECT_EQ(bare.color, (color_type{0, 0, 1})) << "an ancestor's colour still wins";
}

TEST_F(Attributes, SelectionOneBecomesItsPickingIdOnCopyConstructionOnly) {
  // Only 1 is replaced; 5001 and 7 show that other selections pass through a copy unchanged.
  for (int32_t selection : {1, 5001, 7}) {
    object_attributes_type a;
    Set_selection_attributes(&a, selection);
    object_attributes_type copied(a);
    object_attributes_type assigned;
    assigned = a;
    EXPECT_EQ(copied.selection, selection == 1 ? kPickingIdOne : selection);
    EXPECT_EQ(assigned.selection, selection);
  }
}

TEST_F(Attributes, SettingTheHeldMaterialAgainKeepsIt) {
  material_type* m = Material(false);
  {
    object_attributes_type a;
    Set_material_attributes(&a, m);
    Set_material_attributes(&a, m);
    // One reference is the test's and one the record's. Setting the same material twice must not
    // count it twice.
    EXPECT_EQ(m->references, 2);
    EXPECT_EQ(a.material, m);
  }
  EXPECT_EQ(m->references, 1);
  Free_material(m);
}

TEST_F(Attributes, StackLimitsAreApplicationErrors) {
  attributes_stack_type* stack = New_attributes_stack();
  // Fills the stack exactly to its limit, which is still allowed; the next push is the one that
  // must fail.
  for (int i = 0; i < kMaxAttributesLevel; i++) Push_attributes_stack(stack);
  EXPECT_EQ(stack->level, 64);
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status([&] { Push_attributes_stack(stack); }), 0);
  // Stops the test here if no alert was raised, because back() on an empty list is undefined.
  ASSERT_FALSE(ovtest::Alerts().empty());
  EXPECT_NE(ovtest::Alerts().back().text.find("attributes stack overflow"), std::string::npos);
  // Brings the level back to 0, so that a single pop is already one too many.
  Reset_attributes_stack(stack);
  EXPECT_NE(ovtest::Exit_status([&] { Pop_attributes_stack(stack); }), 0);
  EXPECT_NE(ovtest::Alerts().back().text.find("attributes stack underflow"), std::string::npos);
  Free_attributes_stack(&stack);
}

// Seeded property: random sequences of construction, copies, assignments, setters, applies, pushes, pops and
// destruction over a few materials leave every reference count where it started, and no record keeps a
// pointer to a material it does not hold.
TEST_F(Attributes, ReferenceCountsComeBackWhereTheyStarted) {
  // One engine serves all rounds, so a failing round can be repeated only by running those before
  // it. The fixed seed repeats the draws for a given standard library, as the distribution's
  // mapping may differ between libraries.
  std::mt19937 random(5105);
  std::vector<material_type*> materials = {Material(false), Material(true), Material(false)};
  for (int round = 0; round < 40; round++) {
    SCOPED_TRACE(round);
    {
      std::vector<object_attributes_type> records(4);
      attributes_stack_type* stack = New_attributes_stack();
      // Draws an index from 0 to n - 1. n must be at least 1, since 0 - 1 would wrap round to the
      // largest size_t.
      auto any = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(random); };
      for (int step = 0; step < 60; step++) {
        // This reference may dangle once push_back reallocates the vector, so r must not be used
        // after the switch.
        object_attributes_type& r = records[any(records.size())];
        material_type* m = materials[any(materials.size())];
        switch (any(10)) {
          case 0: records.push_back(r); break;
          // Both indices can be the same, so assigning a record to itself is exercised too.
          case 1: r = records[any(records.size())]; break;
          case 2: Set_material_attributes(&r, m); break;
          case 3: Set_back_material_attributes(&r, m); break;
          case 4: Set_edge_material_attributes(&r, m); break;
          case 5: Apply_object_attributes(&r, &records[any(records.size())]); break;
          // The two guards keep the level within its limits, because going past either one is an
          // application error.
          case 6: if (stack->level < kMaxAttributesLevel) Push_attributes_stack(stack); break;
          case 7: if (stack->level > 0) Pop_attributes_stack(stack); break;
          case 8:
            // The mode drawn here stays in force for the steps that follow, until this case is
            // drawn again.
            Set_attributes_mode(any(2) ? child_attributes_first : parent_attributes_first);
            Apply_attributes_stack(stack, &r);
            break;
          // Keeps at least one record, as the next step has to draw an index from the vector.
          case 9: if (records.size() > 1) records.erase(records.begin() + any(records.size())); break;
        }
        for (const object_attributes_type& a : records) {
          // A pointer left behind without its flag would name a material for which the record no
          // longer counts.
          EXPECT_TRUE(a.is_set[material_attribute] || !a.material);
          EXPECT_TRUE(a.is_set[back_material_attribute] || !a.back_material);
        }
      }
      // Starts each round in the same mode, whatever the last one drew.
      Set_attributes_mode(parent_attributes_first);
      Free_attributes_stack(&stack);
    }
    for (material_type* m : materials) EXPECT_EQ(m->references, 1);
  }
  for (material_type*& m : materials) Free_material(m);
}

}  // namespace
