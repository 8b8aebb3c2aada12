// Z vertices, lists and the front door: colours, kinds, copies, interpolation, release and preview.
#include "render/z_vertices.h"

#include <gtest/gtest.h>

#include "render/z_pipeline.h"
#include "z_fixture.h"

namespace {

using ztest::Add;

class ZVertexTest : public ztest::ZTest {};

// Whether every vertex's prev names the vertex whose next names it, and first and last agree.
bool Links_consistent(const z_vertex_list_type* list) {
  // prev trails one vertex behind v and ends on the final vertex, or null for an empty list, which
  // then has to have a null last and a vertex number of 0.
  const z_vertex_type* prev = nullptr;
  int count = 0;
  for (const z_vertex_type* v = list->first; v; prev = v, v = v->next, count++)
    if (v->prev != prev) return false;
  return prev == list->last && count == list->vertex_number;
}

TEST_F(ZVertexTest, ACopyKeepsKindColourTexturedAndLinks) {
  color_type red{1, 0, 0};
  vector_type t{0.5f, 0.5f, 0};
  Set_z_color(&red);
  Begin_z_polygon();
  Set_z_texture(&t);
  Add(0, 0, 1);
  Add(1, 0, 1);
  Add(1, 1, 1);
  // Set on the source only to show that a copy does not take it over: the copy's orientation must
  // read false.
  z_polygon_list->orientation = true;
  z_vertex_list_type* copy = Copy_z_vertex_list(z_polygon_list);
  EXPECT_EQ(copy->vertex_number, 3);
  EXPECT_EQ(copy->kind, flat_z_list);
  EXPECT_EQ(copy->color, red);
  EXPECT_TRUE(copy->textured);
  EXPECT_FALSE(copy->orientation);
  EXPECT_TRUE(Links_consistent(copy));
  EXPECT_EQ(copy->last->position, (vector_type{1, 1, 1}));
  // The copy has vertices of its own, so it and the source are freed separately.
  Free_z_vertex_list(&copy);
  Free_z_vertex_lists(&z_polygon_list);
}

TEST_F(ZVertexTest, ColourBeforeAndAfterBegin) {
  color_type red{1, 0, 0}, green{0, 1, 0}, bright{2, -1, 0.5f};
  Set_z_color(&red);
  Begin_z_line();
  // A colour set before the list begins becomes the colour of the whole list, which starts out
  // flat.
  EXPECT_EQ(z_line_list->kind, flat_z_list);
  EXPECT_EQ(z_line_list->color, red);
  Add(0, 0, 1);
  // A different colour after the first vertex turns the list into a Gouraud one. The vertex
  // already added must keep red, and only those that follow take green.
  Set_z_color(&green);
  Add(1, 0, 1);
  EXPECT_EQ(z_line_list->kind, gouraud_z_list);
  EXPECT_EQ(z_line_list->first->color, red);
  EXPECT_EQ(z_line_list->last->color, green);
  Set_z_color(&bright);
  // Each component is clamped to the range 0 to 1: 2 becomes 1, -1 becomes 0 and 0.5 stays as it
  // is.
  EXPECT_EQ(vertex_color, (color_type{1, 0, 0.5f}));
  Free_z_vertex_lists(&z_line_list);
}

TEST_F(ZVertexTest, APhongListCarriesNormalPointAndAxes) {
  vector_type t{1, 2, 0};
  Begin_z_polygon();
  // The texture comes first so that the test shows the textured flag surviving the change of kind.
  Set_z_texture(&t);
  Set_z_phong_list();
  EXPECT_EQ(z_polygon_list->kind, phong_z_list);
  EXPECT_TRUE(z_polygon_list->textured);
  Free_z_vertex_lists(&z_polygon_list);
}

TEST_F(ZVertexTest, InterpolationCarriesTheFieldsOfTheKind) {
  z_vertex_type a{}, b{};
  a.position = {0, 0, 0};
  b.position = {2, 4, 6};
  a.color = {0, 0, 0};
  b.color = {1, 1, 1};
  a.texture = {0, 0, 0};
  b.texture = {1, 1, 0};
  a.normal = a.point = a.u_axis = a.v_axis = {0, 0, 0};
  b.normal = b.point = b.u_axis = b.v_axis = {2, 2, 2};
  // Colour is written for Gouraud lists and the normal, point and axes for Phong ones, while
  // texture depends on the textured flag alone, whatever the kind.
  struct Case {
    z_vertex_list_kind_type kind;
    bool textured;
    float t;
    bool color, texture, phong;  // which fields are written
  } cases[] = {
      {flat_z_list, false, 0.5f, false, false, false}, {flat_z_list, true, 0.5f, false, true, false},
      {gouraud_z_list, false, 0.5f, true, false, false}, {phong_z_list, false, 0.5f, false, false, true},
      {phong_z_list, true, 0.0f, false, true, true},     {gouraud_z_list, true, 1.0f, true, true, false},
  };
  for (const Case& c : cases) {
    z_vertex_list_type* list = New_z_vertex_list(c.kind, {}, c.textured);
    z_vertex_type r{};
    // No interpolated value can be 9 here, so a field that still holds 9 was not written. Even t =
    // 0 can be told apart, as it writes zeros.
    vector_type sentinel{9, 9, 9};
    r.color = {9, 9, 9};
    r.texture = r.normal = r.point = r.u_axis = r.v_axis = sentinel;
    // The caller passes the difference of the two positions. As a is zero in every field, each
    // result is simply b scaled by t: at 0.5 the position is (1, 2, 3).
    Interpolate_z_vertex(&r, list, &a, &b, b.position - a.position, c.t);
    EXPECT_EQ(r.position, (b.position * c.t)) << c.kind;
    color_type color = c.color ? color_type{c.t, c.t, c.t} : color_type{9, 9, 9};
    vector_type texture = c.texture ? vector_type{c.t, c.t, 0} : sentinel;
    EXPECT_EQ(r.color, color) << c.kind;
    EXPECT_EQ(r.texture, texture) << c.kind;
    vector_type phong = c.phong ? vector_type{2 * c.t, 2 * c.t, 2 * c.t} : sentinel;
    EXPECT_EQ(r.normal, phong) << c.kind;
    EXPECT_EQ(r.point, phong) << c.kind;
    EXPECT_EQ(r.v_axis, phong) << c.kind;
    Free_z_vertex_list(&list);
  }
}

TEST_F(ZVertexTest, SwapKeepsTheChainLinks) {
  z_vertex_list_type* a = New_z_vertex_list(flat_z_list, {1, 0, 0}, false);
  z_vertex_list_type* b = New_z_vertex_list(gouraud_z_list, {0, 1, 0}, true);
  z_vertex_list_type* c = New_z_vertex_list(flat_z_list, {}, false);
  a->next = b;
  b->next = c;
  // Swapping exchanges the contents of the two records but leaves their next links, so the chain
  // is still a, b, c. The result is the list after the second one, from which a walk can go on.
  EXPECT_EQ(Swap_z_vertex_lists(a, b), c);
  EXPECT_EQ(a->next, b);
  EXPECT_EQ(b->next, c);
  EXPECT_EQ(a->kind, gouraud_z_list);
  EXPECT_EQ(b->color, (color_type{1, 0, 0}));
  // Freeing from a takes the whole chain with it, so b and c need no call of their own.
  Free_z_vertex_lists(&a);
  EXPECT_EQ(a, nullptr);
}

TEST_F(ZVertexTest, FreeingReturnsRecordsToThePools) {
  z_vertex_list_type* empty = New_z_vertex_list(flat_z_list, {}, false);
  int lists = Pooled_z_vertex_lists(), vertices = Pooled_z_vertices();
  // A list without vertices gives back its own record and leaves the vertex pool as it was.
  Free_z_vertex_list(&empty);
  EXPECT_EQ(empty, nullptr);
  EXPECT_EQ(Pooled_z_vertex_lists(), lists + 1);
  EXPECT_EQ(Pooled_z_vertices(), vertices);
  Begin_z_line();
  Add(0, 0, 0);
  Begin_z_points();
  Add(0, 0, 0);
  Add(1, 0, 0);
  Begin_z_polygon();
  // Three separate lists are joined by hand into one chain of one, two and no vertices, so a
  // single call must return three lists and three vertices.
  z_line_list->next = z_point_list;
  z_point_list->next = z_polygon_list;
  // Building the lists can take records from the pools, so the counts are read again just before
  // the call under test.
  lists = Pooled_z_vertex_lists();
  vertices = Pooled_z_vertices();
  Free_z_vertex_lists(&z_line_list);
  EXPECT_EQ(z_line_list, nullptr);
  EXPECT_EQ(Pooled_z_vertex_lists(), lists + 3);
  EXPECT_EQ(Pooled_z_vertices(), vertices + 3);
}

TEST_F(ZVertexTest, PreviewOfOneVertexMovesAndDrawsOnce) {
  Open(20, 20);
  Begin_z_polygon();
  Add(3.7f, 4.2f, 1);
  Preview_z_vertex_list(z_polygon_list);
  // Coordinates are cut to whole pixels, not rounded: 3.7 becomes 3. With a single vertex the
  // closing edge leads back to the start, which gives one move and one draw at the same pixel.
  EXPECT_EQ(ztest::Recorded().moves, (std::vector<std::pair<int, int>>{{3, 4}}));
  EXPECT_EQ(ztest::Recorded().draws, (std::vector<std::pair<int, int>>{{3, 4}}));
  Free_z_vertex_lists(&z_polygon_list);
}

TEST_F(ZVertexTest, HolesArePendingNewestFirst) {
  Begin_z_polygon();
  Begin_z_hole();
  // The pipeline pointer names the list now being filled, so reading it after each begin
  // identifies that hole. A new hole goes in front of the pending ones and links to them.
  z_vertex_list_type* a = z_pipeline_ptr;
  Begin_z_hole();
  z_vertex_list_type* b = z_pipeline_ptr;
  EXPECT_EQ(z_hole_list, b);
  EXPECT_EQ(b->next, a);
  Free_z_vertex_lists(&z_hole_list);
  Free_z_vertex_lists(&z_polygon_list);
}

}  // namespace
