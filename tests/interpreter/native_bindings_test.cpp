// Engine-bound globals: the engine writes into the entries a binding names whatever call is running, so a
// binding is only taken when those entries lie among the globals.
#include <string>

#include "interpret_support.h"
#include "shape_program_support.h"
#include "interpreter/native_names.h"
#include "interpreter/native_binding.h"
#include "render/render_state.h"

namespace {

using runtimetest::Ending;

class NativeBindings : public runtimetest::ShapeProgramTest {
 protected:
  void SetUp() override {
    ShapeProgramTest::SetUp();
    starting_frame_number = 0;
  }
  void TearDown() override {
    starting_frame_number = 0;
    ShapeProgramTest::TearDown();
  }
};

struct layout_case {
  const char* name;
  bool trans_header_only;  // "trans" bound to one entry followed by the four axis globals
  int32_t number;          // the native number bound to the last global
  decl_kind_type kind;     // the kind of the last global
  bool refused;
};

class NativeLayouts : public NativeBindings, public ::testing::WithParamInterface<layout_case> {};

// The colour attributes are three entries, which the engine writes back whatever they held. One that runs
// past the last global would be written over the frames of running calls, their links first; one that ends
// on the last global is taken, and so is a transformation header followed by its axes as separate globals.
TEST_P(NativeLayouts, AColourPastTheLastGlobalIsRefusedBeforeTheProgramRuns) {
  const layout_case& c = GetParam();
  decl_type* scene = Picture("scene", {b.Write_string("drawn ")});  // a code variable: two globals
  if (c.trans_header_only) {
    Native_var(integer_decl, "trans", trans_data);
    for (const char* axis : {"x_axis", "y_axis", "z_axis", "origin"}) {
      b.Main({b.Assign(b.Var(vector_decl, axis), b.Vector(0, 0, 0))});
    }
  }
  Native_var(c.kind, "bound", c.number);
  b.Main({b.Write_string("start "), b.Call(scene, {}), b.Write_string("end")});
  runtimetest::Outcome outcome = Run();
  if (c.refused) {
    EXPECT_EQ(outcome.ending, Ending::bad_case) << outcome.output;
    EXPECT_EQ(outcome.output.find("start"), std::string::npos) << "refused while the declarations are made";
  } else {
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.output;
    EXPECT_EQ(outcome.output, "start drawn end");
  }
}

constexpr int32_t kColor = kNativeModelKinds + color_data;
constexpr int32_t kBackColor = kNativeModelKinds + back_color_data;

INSTANTIATE_TEST_SUITE_P(
    Layouts, NativeLayouts,
    ::testing::Values(layout_case{"ColourOnAOneEntryLastGlobal", false, kColor, integer_decl, true},
                      layout_case{"BackColourOnAComplexLastGlobal", false, kBackColor, complex_decl, true},
                      layout_case{"ColourOnAVectorLastGlobal", false, kColor, vector_decl, false},
                      layout_case{"BackColourOnAVectorLastGlobal", false, kBackColor, vector_decl, false},
                      layout_case{"TransformationHeaderAndFourAxisGlobals", true, kColor, vector_decl, false}),
    [](const ::testing::TestParamInfo<layout_case>& info) { return std::string(info.param.name); });

// A binding made by a call's local names an entry of that call's frame; once the call returns, the engine
// would write into whatever later frame reuses the entry (here another call's local).
TEST_F(NativeBindings, ALocalOfACallIsNotBound) {
  decl_type* bind = b.Begin_code(verb, "bind");
  Native_var(integer_decl, "frame_number", kNativeModelKinds + frame_number_data);
  b.Body({});
  b.End_code();
  decl_type* movie = b.Begin_code(anim, "movie");
  b.Body({});
  b.End_code();
  decl_type* keep = b.Begin_code(verb, "keep");
  decl_type* kept = b.Var(integer_decl, "kept");
  b.Body({b.Assign(kept, b.Int(42)), b.Call(movie, {}), b.Write(integer_write, b.Id(kept))});
  b.End_code();
  b.Main({b.Call(bind, {}), b.Write_string("bound "), b.Call(keep, {})});
  starting_frame_number = 7;
  runtimetest::Outcome outcome = Run();
  EXPECT_NE(outcome.output, "bound 7") << "the anim wrote its frame number into the other call's local";
  EXPECT_EQ(outcome.ending, Ending::bad_case) << outcome.output;
  EXPECT_EQ(outcome.output.find("bound"), std::string::npos) << "refused as the call made its local";
}

// A global bound at start-up keeps its binding: the anim writes its frame numbers there.
TEST_F(NativeBindings, AGlobalFrameNumberIsWrittenByAnims) {
  decl_type* frame = Native_var(integer_decl, "frame_number", kNativeModelKinds + frame_number_data);
  decl_type* movie = b.Begin_code(anim, "movie");
  b.Body({b.Write(integer_write, b.Id(frame))});
  b.End_code();
  b.Main({b.Call(movie, {})});
  starting_frame_number = 7;
  EXPECT_EQ(Output(), "7");
}

}  // namespace
