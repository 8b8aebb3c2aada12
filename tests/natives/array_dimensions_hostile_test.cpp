// Natives that size their work by an array argument's first dimension, against arrays the runtime made with
// two dimensions of negative count: the count is refused before anything is sized or read by it.
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "interpreter/arrays.h"
#include "interpreter/memrefs.h"
#include "native_shape_support.h"
#include "program/arrays.h"
#include "resource_natives_support.h"

namespace {

using nativetest::Call_params;
using nativetest::Runtime_array;
using nativetest::Integer_array;
using nativetest::Vector_array;

// These are the row numbers handed to Call to choose the native. kPackerNew is no case of its own:
// it only prepares the object that the pack cases need.
constexpr int32_t kCpClosestSphere = 251, kCpSphereOverlap = 256, kPackerNew = 130, kPackBytes = 134,
                  kPackDoubles = 139, kPackVectors = 141, kAddConvexMesh = 284, kAddTriangulatedMesh = 285;

// Bounds 1..-1 by 1..-1: one element, a first dimension of count -1.
int32_t Minus_one(int32_t width) { return Runtime_array({{1, -1}, {1, -1}}, width); }

class HostileArrayDimensions : public nativetest::NativeTest {
 protected:
  // A data packer object with its container.
  static int32_t New_packer() {
    // The constructor native has to run on the new object first, so that a pack case gets as far
    // as its array argument instead of stopping at an object that was never set up.
    int32_t object = New_memref(2);
    Call_params().M(object).I(1).Call(kPackerNew);
    return object;
  }
};

// The parameters are a function, not a ready value, so the arrays and packer objects of a case are
// made only when that case runs.
struct dimension_case_type {
  const char* name;
  std::function<Call_params()> params;
  int32_t row;
};

TEST_F(HostileArrayDimensions, NegativeFirstDimensionStopsTheRun) {
  // This confirms the premise of the cases. Bounds 1 to -1 count -1 - 1 + 1 = -1, yet two such
  // dimensions multiply to +1, so a check of the total element count alone would not notice them.
  ASSERT_EQ(Array_num(Minus_one(1), 0), -1);
  // The well-formed arguments describe a tetrahedron, so that the one bad array is what gets
  // refused. Edges are pairs of vertex numbers counted from 1. Faces are loops of edge numbers
  // ended by 0, a negative number walking its edge backwards: 4, -5, -1 goes from vertex 1 to 4,
  // to 2 and back to 1.
  const std::vector<vector_type> corner = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  const std::vector<int32_t> edges = {1, 2, 2, 3, 3, 1, 1, 4, 2, 4, 3, 4};
  const std::vector<int32_t> faces = {1, 2, 3, 0, 4, -5, -1, 0, 5, -6, -2, 0, 6, -4, -3, 0};
  auto edge_array = [&] { return Integer_array(edges, {6, 2}); };
  const dimension_case_type cases[] = {
      {"convex vertices",
       [&] { return Call_params().H(Minus_one(3)).H(edge_array()).H(Integer_array(faces)).S(1).V({3, 3, 3}); },
       kCpSphereOverlap},
      {"convex edges",
       [&] { return Call_params().H(Vector_array(corner)).H(Minus_one(2)).H(Integer_array(faces)).S(1).V({3, 3, 3}); },
       kCpClosestSphere},
      {"convex faces",
       [&] { return Call_params().H(Vector_array(corner)).H(edge_array()).H(Minus_one(1)).S(1).V({3, 3, 3}); },
       kCpSphereOverlap},
      {"physics convex mesh",
       [&] { return Call_params().H(Minus_one(3)).S(1).I(0).I(0).V(x_vector).V(y_vector).V(z_vector).V({}); },
       kAddConvexMesh},
      {"physics triangle mesh",
       [&] {
         // Only the first array is malformed here; the second has an ordinary positive count.
         return Call_params().H(Minus_one(3)).H(Vector_array({{1, 2, 3}})).S(0).I(0).I(0).V(x_vector)
             .V(y_vector).V(z_vector).V({});
       },
       kAddTriangulatedMesh},
      {"pack bytes", [&] { return Call_params().M(New_packer()).H(Minus_one(1)); }, kPackBytes},
      {"pack doubles", [&] { return Call_params().M(New_packer()).H(Minus_one(2)); }, kPackDoubles},
      {"pack vectors", [&] { return Call_params().M(New_packer()).H(Minus_one(3)); }, kPackVectors},
  };
  for (const dimension_case_type& c : cases) {
    SCOPED_TRACE(c.name);
    // Parameters are built inside the callback, so the message is what ties the error to the
    // bounds check: an error from the setup with other words would not pass.
    runtimetest::Expect_applet_error([&] { c.params().Call(c.row); }, "Invalid array bounds.");
  }
}

// A digest list whose first dimension counts -1 holds one digest that matches nothing: read as no list, it
// would let any bytes through unchecked.
class HostileDigestLists : public resourcetest::ResourceNativesTest {
 protected:
  static int32_t Minus_one_list() {
    int32_t list = Minus_one(1);
    // The list does have one element to fill, because its two counts of -1 multiply to 1. It is
    // therefore a real list with contents, not a null or empty one.
    Set_handle_handle(list, Get_handle_heap_index(list, 1), Text(std::string(40, '0')));
    return list;
  }
};

TEST_F(HostileDigestLists, NegativeFirstDimensionStopsTheRun) {
  using resourcetest::Arg;
  using resourcetest::Boolean;
  using resourcetest::Handle;
  using resourcetest::Object;
  constexpr int32_t kSoundNew = 36, kImageNew = 93, kDataResourceNew = 207;
  // The three natives take the digest list at different places, so each case supplies its own tail
  // of arguments.
  const struct {
    const char* name;
    int32_t row;
    std::function<std::vector<Arg>()> more;  // after the object and the name
  } cases[] = {
      {"sound new", kSoundNew,
       [] { return std::vector<Arg>{Boolean(false), Handle(Minus_one_list()), Boolean(false)}; }},
      {"image new", kImageNew, [] { return std::vector<Arg>{Handle(Minus_one_list()), Boolean(false)}; }},
      {"data resource new", kDataResourceNew,
       [] { return std::vector<Arg>{Handle(Minus_one_list()), Boolean(false), Boolean(false)}; }},
  };
  Applet_version(13);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The named resource is not set up here, yet the bounds error is the one expected, so the list
    // has to be refused before a missing resource could be reported.
    std::vector<Arg> args = {Object(New_object()), Handle(Text("missing.dat"))};
    for (const Arg& a : c.more()) args.push_back(a);
    // The arguments are complete before the callback starts, so the expected error can come only
    // from the call itself.
    runtimetest::Expect_applet_error([&] { Call(c.row, args); }, "Invalid array bounds.");
  }
}

}  // namespace
