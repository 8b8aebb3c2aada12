// Z-buffers and parity buffers: opening, selection, ids, modes, the touched box and its clear.
#include "render/z_buffers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>

#include "ov_test.h"
#include "render/z_scan.h"
#include "z_fixture.h"

namespace {

// The buffers, their ids and the selection are global. Initialising before each test makes ids
// start at 1 again, which the tests rely on, and doing it afterwards leaves nothing open for other
// tests.
class ZBufferTest : public testing::Test {
 protected:
  void SetUp() override { Init_z_buffer(); }
  void TearDown() override {
    Init_z_buffer();
    ovtest::Clear_alerts();
  }
};

// Every entry of the selected z-buffer.
int Count_entries(float value) {
  // Both limits are inclusive: a buffer of size {4, 3} has 5 by 4, so 20 entries.
  int count = 0;
  for (int v = 0; v <= z_buffer_ptr->size.v; v++)
    for (int h = 0; h <= z_buffer_ptr->size.h; h++) count += *Index_z_buffer(z_buffer_ptr, h, v) == value;
  return count;
}

// Runs a body that must end with a nonzero status and returns the text of its last alert, or an
// empty string if it raised none. Old alerts are cleared first so that an earlier message cannot
// satisfy the caller.
std::string Fatal_text(const std::function<void()>& body) {
  ovtest::Clear_alerts();
  EXPECT_NE(ovtest::Exit_status(body), 0);
  return ovtest::Alerts().empty() ? "" : ovtest::Alerts().back().text;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// A new buffer holds zeros, and its first clear fills all of it and leaves the touched box empty.
// Writing through the index does not mark the box, so the 7 survives the second clear.
TEST_F(ZBufferTest, TheFirstClearCoversTheWholeBlockAndASecondChangesNothing) {
  Open_z_buffer({4, 3});
  EXPECT_EQ(Count_entries(0.0f), 20);
  Clear_z_buffer();
  EXPECT_EQ(Count_entries(infinity), 20);
  EXPECT_EQ(z_buffer_ptr->screen_box.h_max, -1);
  *Index_z_buffer(z_buffer_ptr, 1, 1) = 7.0f;
  Clear_z_buffer();
  EXPECT_EQ(*Index_z_buffer(z_buffer_ptr, 1, 1), 7.0f);
}

// A position marks its whole pixel and the next one: 2.7 gives 2 to 3 and 1.2 gives 1 to 2. Of the
// 63 entries set to 1 behind the box's back, only those 2 by 2 return to infinity.
TEST_F(ZBufferTest, TheTouchedBoxIsClearedInclusiveOfItsMaxima) {
  Open_z_buffer({8, 6});
  Clear_z_buffer();
  for (int v = 0; v <= 6; v++)
    for (int h = 0; h <= 8; h++) *Index_z_buffer(z_buffer_ptr, h, v) = 1.0f;
  Update_z_screen_box(&z_buffer_ptr->screen_box, {2.7f, 1.2f, 0.0f});
  screen_box_type expected{2, 1, 3, 2};
  EXPECT_EQ(std::memcmp(&z_buffer_ptr->screen_box, &expected, sizeof expected), 0);
  Clear_z_buffer();
  EXPECT_EQ(Count_entries(infinity), 4);
  for (int v = 1; v <= 2; v++)
    for (int h = 2; h <= 3; h++) EXPECT_EQ(*Index_z_buffer(z_buffer_ptr, h, v), infinity);
}

TEST_F(ZBufferTest, BoxEdgeCases) {
  // The empty box: minima above any position and maxima below, so the first update replaces them
  // all.
  screen_box_type box = {0x7fff, 0x7fff, -1, -1};
  Update_z_screen_box(&box, {-0.25f, 3.0f, 0.0f});
  // A position just left of the buffer gives column 0, not -1.
  EXPECT_EQ(box.h_min, 0);
  Open_z_buffer({10, 10});
  Clear_z_buffer();
  *Index_z_buffer(z_buffer_ptr, 5, 6) = 2.0f;
  // A box whose minimum and maximum column are equal counts as empty, so the clear leaves column 5
  // alone.
  z_buffer_ptr->screen_box = {5, 5, 5, 9};
  Clear_z_buffer();
  EXPECT_EQ(*Index_z_buffer(z_buffer_ptr, 5, 6), 2.0f);
  // Rows are 11 entries apart, one more than the size, so the last column does not run into the
  // next row.
  EXPECT_NE(Index_z_buffer(z_buffer_ptr, 10, 3), Index_z_buffer(z_buffer_ptr, 0, 4));
}

// Converting a float that does not fit an int is undefined in C++, so such positions have to be
// limited before they become box edges. The clear then stays within the 11 by 11 entries.
TEST_F(ZBufferTest, HugeAndNotANumberPositionsStayInTheClampedBox) {
  Open_z_buffer({10, 10});
  Clear_z_buffer();
  Update_z_screen_box(&z_buffer_ptr->screen_box, {1e30f, -1e30f, 0.0f});
  Update_z_screen_box(&z_buffer_ptr->screen_box, {NAN, NAN, 0.0f});
  Clear_z_buffer();
  EXPECT_EQ(Count_entries(infinity), 121);
}

// The two kinds are numbered separately: with every z-buffer taken, parity buffers still start at
// 1.
TEST_F(ZBufferTest, SixteenBuffersOpenAndTheSeventeenthEndsTheRun) {
  for (int i = 1; i <= kMaxZBuffers; i++) EXPECT_EQ(Open_z_buffer({2, 2}), i);
  EXPECT_TRUE(Contains(Fatal_text([] { Open_z_buffer({2, 2}); }), "opened too many z buffers"));
  for (int i = 1; i <= kMaxZBuffers; i++) EXPECT_EQ(Open_parity_buffer({2, 2}), i);
  EXPECT_TRUE(Contains(Fatal_text([] { Open_parity_buffer({2, 2}); }), "opened too many parity buffers"));
}

// Id 0 stands for no selection and cannot be selected. Closing the selected buffer returns the
// selection to 0, and a closed id stays invalid: the next buffer gets 2, although 1 was closed.
TEST_F(ZBufferTest, BadAndClosedIdsEndTheRun) {
  int z = Open_z_buffer({2, 2});
  int p = Open_parity_buffer({2, 2});
  EXPECT_TRUE(Contains(Fatal_text([] { Set_z_buffer(0); }), "invalid z buffer id"));
  EXPECT_TRUE(Contains(Fatal_text([] { Set_z_buffer(2); }), "invalid z buffer id"));
  EXPECT_TRUE(Contains(Fatal_text([] { Set_parity_buffer(0); }), "invalid parity buffer id"));
  Close_z_buffer(z);
  Close_parity_buffer(p);
  EXPECT_EQ(Get_z_buffer(), 0);
  EXPECT_EQ(Get_parity_buffer(), 0);
  EXPECT_TRUE(Contains(Fatal_text([z] { Set_z_buffer(z); }), "invalid z buffer id"));
  EXPECT_TRUE(Contains(Fatal_text([z] { Close_z_buffer(z); }), "invalid z buffer id"));
  EXPECT_TRUE(Contains(Fatal_text([p] { Set_parity_buffer(p); }), "invalid parity buffer id"));
  EXPECT_EQ(Open_z_buffer({2, 2}), 2);
}

// The edge table pointer is shared by both kinds and follows whichever buffer was selected last.
// The mode is not kept with a buffer: gouraud set on the first is flat again when that buffer is
// reselected.
TEST_F(ZBufferTest, SelectionCarriesEdgeTableAndModes) {
  int a = Open_z_buffer({4, 4});
  Set_z_mode(gouraud_z_mode);
  int b = Open_z_buffer({6, 6});
  EXPECT_EQ(Get_z_mode(), flat_z_mode);
  EXPECT_EQ(z_edge_table_ptr, z_buffer_ptr->edge_table);
  Set_z_buffer(a);
  EXPECT_EQ(Get_z_buffer(), a);
  EXPECT_EQ(Get_z_mode(), flat_z_mode);
  int p = Open_parity_buffer({6, 6});
  EXPECT_EQ(z_edge_table_ptr, parity_buffer_ptr->edge_table);
  EXPECT_EQ(Get_parity_buffer(), p);
  Set_z_buffer(b);
  EXPECT_EQ(z_edge_table_ptr, z_buffer_ptr->edge_table);
}

TEST_F(ZBufferTest, ParityModeNeedsAParityBuffer) {
  // With no parity buffer open the request is ignored without an error.
  Set_parity_mode(set_parity);
  EXPECT_EQ(Get_parity_mode(), no_parity);
  Open_parity_buffer({4, 4});
  Set_parity_mode(set_parity);
  EXPECT_EQ(Get_parity_mode(), set_parity);
  *Index_parity_buffer(parity_buffer_ptr, 1, 1) = 1;
  // The direct write above marks nothing. This call puts (1, 1) into the touched box, so that the
  // clear reaches it.
  Update_z_screen_boxes({1.0f, 1.0f, 0.0f});
  Clear_parity_buffer();
  EXPECT_EQ(*Index_parity_buffer(parity_buffer_ptr, 1, 1), 0);
}

TEST_F(ZBufferTest, ModeNamesAndBadModes) {
  struct Case {
    std::function<void()> write;
    const char* name;
  } cases[] = {
      {[] { Write_z_mode(flat_z_mode); }, "flat_z_mode"},
      {[] { Write_z_mode(gouraud_z_mode); }, "gouraud_z_mode"},
      {[] { Write_parity_mode(no_parity); }, "no_parity"},
      {[] { Write_parity_mode(set_parity); }, "set_parity"},
      {[] { Write_parity_mode(not_parity); }, "not_parity"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    c.write();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.name);
  }
  // 2 and 3 are the first values after the named modes, and writing them must end the run.
  EXPECT_NE(ovtest::Exit_status([] { Write_z_mode(static_cast<z_mode_type>(2)); }), 0);
  EXPECT_NE(ovtest::Exit_status([] { Write_parity_mode(static_cast<parity_mode_type>(3)); }), 0);
}

class ZResizeTest : public ztest::ZTest {};

// Resizing keeps the id and the selection, but the edge table pointer must match the resized
// buffer. The square lies outside the old 10 by 10 area, and its 4 by 4 span gives 16 hits, since
// the pixels on its far sides are not drawn.
TEST_F(ZResizeTest, AResizedBufferDrawsInItsNewCorner) {
  Open(10, 10);
  Resize_z_buffer(z_buffer_, {30, 20});
  EXPECT_EQ(Get_z_buffer(), z_buffer_);
  EXPECT_EQ(z_edge_table_ptr, z_buffer_ptr->edge_table);
  // The new corner already reads infinity, with no clear after the resize.
  EXPECT_EQ(*Index_z_buffer(z_buffer_ptr, 30, 20), infinity);
  ztest::Feed_polygon({{25, 15, 1}, {29, 15, 1}, {29, 19, 1}, {25, 19, 1}}, {1, 0, 0});
  Draw_z_polygon();
  EXPECT_EQ(Depth(28, 18), 1.0f);
  EXPECT_EQ(ztest::Recorded().hits.size(), 16u);
  int p = Open_parity_buffer({10, 10});
  Resize_parity_buffer(p, {30, 20});
  EXPECT_EQ(*Index_parity_buffer(parity_buffer_ptr, 30, 20), 0);
}

}  // namespace
