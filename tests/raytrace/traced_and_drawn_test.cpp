// Hard scenes traced (facets 0) against the z-buffer's pictures of them (fine facets): shapes cut by clipping
// planes in groups of uneven scales and shears, and degenerate shapes. Each covers the pixels the other covers,
// to within the band the facets leave at the outlines.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "modeller/volumes.h"
#include "ray_picture.h"
#include "render/object_identity.h"
#include "render/primitives.h"
#include "render/scene_objects.h"

namespace {

class TracedAndDrawn : public RayPicture {
 protected:
  void SetUp() override {
    RayPicture::SetUp();
    Look_at_origin_shaded();
  }
};

// A plane through the shape's middle, its normal tilted, cuts away the half it points to; the group is placed
// stretched unevenly and sheared, and a small sphere far off to one side makes its box far from a cube.
TEST_F(TracedAndDrawn, ClippingPlanesCutAlikeInUnevenShearedGroups) {
  struct shape_case {
    const char* name;
    std::function<object_inst_type*()> make;
  };
  const shape_case shapes[] = {
      {"triangle", [] { return Init_triangle({-1.5f, 0, -1.2f}, {1.5f, 0, -1.0f}, {0.2f, 0, 1.4f}); }},
      {"cylinder", [] { return Init_cylinder({0, 0, -1.2f}, {0, 0, 1.2f}, 0.9f, 0, 360); }},
      {"hyperboloid", [] { return Init_hyperboloid1({0, 0, -1.2f}, {0, 0, 1.2f}, 1.0f, 0.6f, 0, 360); }},
      {"torus", [] { return Init_torus({0, 0, 0}, {0, -1, 0.4f}, 0.5f, 1.3f, 0, 360, 0, 360); }},
      {"blob",
       [] {
         metaball_type* balls = New_metaball({-0.5f, 0, 0}, 1, 1);
         balls->next = New_metaball({0.6f, 0, 0.3f}, 0.9f, 1);
         return Init_blob(balls, 0.3f);
       }},
      {"sphere", [] { return Init_sphere({0, 0, 0}, 1.2f, 0, 360, -90, 90); }},
  };
  const trans_type uneven_sheared{{0.2f, 0, 0.1f}, {1.3f, 0, 0.2f}, {0.3f, 0.7f, 0}, {0.4f, 0, 0.8f}};
  for (const shape_case& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto frame = [&] {
      Group_frame({shape.make(), Init_sphere({9, 2, 0}, 0.1f, 0, 360, -90, 90),
             Init_clipping_plane({0.1f, 0, 0.2f}, {0.8f, -0.3f, 0.6f})},
            uneven_sheared);
    };
    const int traced = Expect_traced_as_drawn(frame, 32, 2).first;
    EXPECT_GT(traced, 300);
  }
}

// A block with an edge of length 0 or two edges along one line is a flat parallelogram, one with all its edges
// along one line is nothing, a ring or torus whose inner radius exceeds its outer is the shape between the two,
// and a torus without a tube, like a two-sheet hyperboloid of shape -1 (an ellipsoid's cap, not a
// hyperboloid), is nothing.
TEST_F(TracedAndDrawn, DegenerateShapesDrawAlikeOrNotAtAll) {
  struct shape_case {
    const char* name;
    std::function<object_inst_type*()> make;
    bool seen;
  };
  const shape_case shapes[] = {
      {"block with an edge of 0", [] { return Init_block({-1, -0.5f, -1}, {2, 0, 0.5f}, {0, 0, 0}, {-0.3f, 0.6f, 1.8f}); },
       true},
      {"block with two edges along one line",
       [] { return Init_block({-1, -0.5f, -1}, {1.2f, 0, 0.4f}, {0.6f, 0, 0.2f}, {-0.3f, 0.6f, 1.8f}); }, true},
      {"block with two edges along one line, opposed",
       [] { return Init_block({-0.2f, 0, -1}, {1.2f, 0.2f, 0.4f}, {-0.6f, -0.1f, -0.2f}, {-0.3f, 0.6f, 1.8f}); }, true},
      {"block with edges along one line",
       [] { return Init_block({-1, -0.5f, -1}, {1.5f, 0, 0.5f}, {0.75f, 0, 0.25f}, {-3, 0, -1}); }, false},
      {"ring inside out", [] { return Init_ring({0, 0, 0}, {0.2f, -1, 0.3f}, 1.6f, 0.7f, 0, 360); }, true},
      {"ring inside out, swept", [] { return Init_ring({0, 0, 0}, {0, -1, 0}, 1.6f, 0.7f, 30, 250); }, true},
      {"torus inside out", [] { return Init_torus({0, 0, 0}, {0, -1, 0.5f}, 1.6f, 0.6f, 0, 360, 0, 360); }, true},
      {"torus inside out, tube swept",
       [] { return Init_torus({0, 0, 0}, {0.3f, -1, 0.5f}, 1.6f, 0.6f, 0, 300, 20, 200); }, true},
      {"torus without a tube", [] { return Init_torus({0, 0, 0}, {0, -1, 0.5f}, -1.2f, 1.2f, 0, 360, 0, 360); },
       false},
      {"two-sheet hyperboloid of shape -1",
       [] { return Init_hyperboloid2({0, 0, 1.2f}, {0, 0, -1.2f}, 1.3f, -1, 0, 360); }, false},
  };
  for (const shape_case& shape : shapes) {
    SCOPED_TRACE(shape.name);
    auto frame = [&] {
      object_inst_type* made = shape.make();
      Group_frame(made ? std::vector<object_inst_type*>{made} : std::vector<object_inst_type*>{}, unit_trans);
    };
    const auto [traced, drawn] = Expect_traced_as_drawn(frame);
    if (shape.seen) {
      EXPECT_GT(traced, 500);
    } else {
      EXPECT_EQ(traced, 0);
      EXPECT_EQ(drawn, 0);
    }
  }
}

// A torus 0.8 across seen from 10,000 and 30,000 times its size through a view narrow enough that it spans
// about a hundred pixels, its tube round or meeting in the middle, its axis tilted or across the view.
TEST_F(TracedAndDrawn, AFarTorusIsTracedAsTheZBufferDrawsIt) {
  for (float sizes : {10000.0f, 30000.0f}) {
    for (float inner : {0.2f, 0.0f}) {
      for (vector_type normal : {vector_type{0.2f, -0.5f, 1}, vector_type{0, -1, 0}}) {
        SCOPED_TRACE(testing::Message() << sizes << " sizes away, inner radius " << inner << ", normal " << normal.x
                                        << " " << normal.y << " " << normal.z);
        eye_point = {0, -0.8f * sizes, 0};
        lookat_point = zero_vector;
        field_of_view = 2.5f * 57.29578f / sizes;
        Set_window_viewing();
        const int traced = Expect_traced_as_drawn(
                               [&] { Frame_of({Init_torus({0, 0, 0}, normal, inner, 0.4f, 0, 360, 0, 360)}); }, 64, 2)
                               .first;
        EXPECT_GT(traced, 1000);
      }
    }
  }
}

}  // namespace
