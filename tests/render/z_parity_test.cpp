// The parity modes across the scan converters, with a parity buffer selected beside the z-buffer.
#include <gtest/gtest.h>

#include <vector>

#include "render/z_lines.h"
#include "render/z_phong.h"
#include "render/z_pipeline.h"
#include "render/z_scan.h"
#include "z_fixture.h"

namespace {

using ztest::Recorded;

// Checks which pixels the flat, Gouraud, Phong and line converters draw under set_parity and
// not_parity, and what they leave in the parity bytes. The fixture opens a z-buffer and a parity
// buffer of equal size, so one column and row address both. A test selects a mode, feeds a vertex
// list, draws it, then compares the recorded pixels and the bytes with the expected ones.
class ZParityTest : public ztest::ZTest {
 protected:
  void SetUp() override {
    ZTest::SetUp();
    Open(40, 30);
    parity_ = Open_parity_buffer({40, 30});
    Clear_parity_buffer();
  }
  uint8_t& Parity(int h, int v) { return *Index_parity_buffer(parity_buffer_ptr, h, v); }
  // The parity bytes of row v from column 10 to 19.
  std::vector<int> Bytes(int v) {
    std::vector<int> bytes;
    for (int h = 10; h < 20; h++) bytes.push_back(Parity(h, v));
    return bytes;
  }
  // One row (5) of columns 10 to 19 at depth 1, flat, Gouraud or Phong.
  static void Row_polygon(z_vertex_list_kind_type kind) {
    // A sample sits at (column + 1, row + 1), so 10 < h <= 20 and 5 < v <= 6 cover columns 10 to
    // 19 of row 5 alone.
    ztest::Feed_polygon({{10, 5, 1}, {20, 5, 1}, {20, 6, 1}, {10, 6, 1}}, {1, 0, 0});
    // The kind is changed only after feeding, since z_polygon_list must already point at the list.
    if (kind == gouraud_z_list) z_polygon_list->kind = gouraud_z_list;
    if (kind == phong_z_list) Set_z_phong_list();
  }
  int parity_ = 0;
};

// Under not_parity a byte of 1 masks its column and no byte changes. Under set_parity the flat and
// Phong rows flip a byte even where the depth test fails: hidden column 13 goes from 1 to 0
// undrawn. The Gouraud row flips only where the depth passes, and draws column 11 although its
// byte was 1, while hidden column 15 keeps its 0.
TEST_F(ZParityTest, TheScanConvertersFollowTheirParityRules) {
  struct Case {
    const char* name;
    parity_mode_type mode;
    z_mode_type z_mode;
    z_vertex_list_kind_type kind;
    std::vector<int> bytes_before;  // columns 10..19
    int hidden_column;              // a column whose stored depth fails (or -1)
    std::vector<int> drawn;         // the columns drawn
    std::vector<int> bytes_after;
  } cases[] = {
      {"flat not_parity", not_parity, flat_z_mode, flat_z_list, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0}, -1,
       {10, 11, 13, 14, 16, 17, 18, 19}, {0, 0, 1, 0, 0, 1, 0, 0, 0, 0}},
      {"flat set_parity", set_parity, flat_z_mode, flat_z_list, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0}, 13,
       {10, 11, 12, 14, 15, 16, 17, 18, 19}, {1, 1, 1, 0, 1, 1, 1, 1, 1, 1}},
      {"gouraud set_parity", set_parity, gouraud_z_mode, gouraud_z_list, {0, 1, 0, 0, 1, 0, 0, 0, 0, 0}, 15,
       {10, 11, 12, 13, 14, 16, 17, 18, 19}, {1, 0, 1, 1, 0, 0, 1, 1, 1, 1}},
      {"gouraud not_parity", not_parity, gouraud_z_mode, gouraud_z_list, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}, 15,
       {10, 12, 13, 14, 16, 17, 18, 19}, {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"phong set_parity", set_parity, flat_z_mode, phong_z_list, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 12,
       {10, 11, 13, 14, 15, 16, 17, 18, 19}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {"phong not_parity", not_parity, flat_z_mode, phong_z_list, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}, -1,
       {10, 11, 12, 13, 15, 16, 17, 18, 19}, {0, 0, 0, 0, 1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Clear_z_buffer();
    Recorded() = {};
    for (int h = 10; h < 20; h++) Parity(h, 5) = static_cast<uint8_t>(c.bytes_before[h - 10]);
    // A stored depth of 0 is nearer than the polygon's 1, so this column fails the depth test.
    if (c.hidden_column >= 0) *Index_z_buffer(z_buffer_ptr, c.hidden_column, 5) = 0.0f;
    Set_z_mode(c.z_mode);
    Set_parity_mode(c.mode);
    Row_polygon(c.kind);
    if (c.kind == phong_z_list) {
      End_z_polygon();
      Phong_z_polygon();
    } else {
      Draw_z_polygon();
    }
    EXPECT_EQ(Row(5), c.drawn) << c.name;
    EXPECT_EQ(Bytes(5), c.bytes_after) << c.name;
  }
}

TEST_F(ZParityTest, ALineDrawnTwiceUnderSetParityDrawsOnceAndLeavesNoBytes) {
  Set_parity_mode(set_parity);
  for (int pass = 0; pass < 2; pass++) {
    Begin_z_line();
    // Lines hit samples directly: h 11 to 20 at v 9 gives columns 10 to 19 of row 8, the row read
    // below.
    ztest::Add(11, 9, 1);
    ztest::Add(20, 9, 1);
    Draw_z_line();
    EXPECT_EQ(Bytes(8), std::vector<int>(10, pass == 0 ? 1 : 0)) << pass;
  }
  for (const auto& [pixel, hits] : Recorded().hits) EXPECT_EQ(hits, 1);
  EXPECT_EQ(Recorded().hits.size(), 10u);
}

TEST_F(ZParityTest, DrawingGrowsTheParityBoxSoAClearResetsEveryByte) {
  Set_parity_mode(set_parity);
  ztest::Feed_polygon({{3, 3, 1}, {30, 4, 1}, {25, 27, 1}, {2, 20, 1}}, {1, 0, 0});
  Draw_z_polygon();
  // The line covers columns 0 to 37 of row 27, beyond the polygon on the left, right and bottom,
  // so a clear limited to the polygon's extent would leave bytes set.
  Begin_z_line();
  ztest::Add(1, 28, 1);
  ztest::Add(38, 28, 1);
  Draw_z_line();
  Clear_parity_buffer();
  for (int v = 0; v <= 30; v++)
    for (int h = 0; h <= 40; h++) ASSERT_EQ(Parity(h, v), 0) << h << "," << v;
}

TEST_F(ZParityTest, AnUnknownParityModeEndsTheRun) {
  parity_mode = static_cast<parity_mode_type>(3);
  Begin_z_line();
  ztest::Add(1, 1, 1);
  ztest::Add(5, 1, 1);
  EXPECT_NE(ovtest::Exit_status([] { Draw_z_line(); }), 0);
  // The mode is global and the vertices are still listed in this process, so both are reset before
  // the next test.
  parity_mode = no_parity;
  Free_z_vertex_lists(&z_line_list);
}

}  // namespace
