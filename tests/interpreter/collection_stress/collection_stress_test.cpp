// Programs run twice, once as usual and once with a collection before every allocation of an array or a
// struct: a collection may start at any allocation, so both runs must print the same and end the same way.
// The program links with New_handle and New_memref wrapped (see CMakeLists.txt). Applets whose destructors
// print are left out: when an object is destroyed depends on when collections run.
#include <fstream>
#include <sstream>
#include <string>

#include "../interpret_support.h"
#include "../loaded_program_support.h"

extern "C" {
int32_t __real__Z10New_handlel(long n);
int32_t __real__Z10New_memrefl(long n);
}

namespace {

bool s_stressed = false;  // whether every allocation collects first

void Collect_if_stressed() {
  if (!s_stressed || MaxMemrefs == 0) return;
  Collect_garbage();
}

}  // namespace

extern "C" {
int32_t __wrap__Z10New_handlel(long n) {
  Collect_if_stressed();
  return __real__Z10New_handlel(n);
}
int32_t __wrap__Z10New_memrefl(long n) {
  Collect_if_stressed();
  return __real__Z10New_memrefl(n);
}
}

namespace {

std::string Read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class CollectionStress : public runtimetest::InterpretTest {
 protected:
  void TearDown() override {
    s_stressed = false;
    Release_assembled_tree();
    InterpretTest::TearDown();
  }

  runtimetest::Outcome Run_text(const std::string& text, bool stressed) {
    Cleanup_video(nullptr);  // the video layer starts afresh, as between the player's runs
    ResetInitVideo();
    Release_assembled_tree();
    syntax_tree_type* tree = asmtest::Assemble_text(text);
    s_stressed = stressed;
    runtimetest::Outcome outcome = runtimetest::Outcome_of([tree] { Interpret(tree, 0, nullptr, 0); });
    s_stressed = false;
    Free_syntax_tree_method_data(tree);
    return outcome;
  }

  // Runs a program text both ways and expects the same ending, message and output.
  void Expect_same_runs(const std::string& text) {
    runtimetest::Outcome normal = Run_text(text, false);
    runtimetest::Outcome stressed = Run_text(text, true);
    EXPECT_EQ(int(stressed.ending), int(normal.ending)) << stressed.message << "\n" << stressed.output;
    EXPECT_EQ(stressed.message, normal.message);
    EXPECT_EQ(stressed.output, normal.output);
  }
};

// Runs the program built so far both ways.
class StressedProgram : public CollectionStress {
 protected:
  void Expect_same_runs(const std::string& expected) {
    runtimetest::Outcome normal = Run();
    EXPECT_EQ(normal.output, expected);
    s_stressed = true;
    runtimetest::Outcome stressed = Run();
    s_stressed = false;
    EXPECT_EQ(normal.ending, runtimetest::Ending::returned) << normal.message;
    EXPECT_EQ(int(stressed.ending), int(normal.ending)) << stressed.message << "\n" << stressed.output;
    EXPECT_EQ(stressed.output, normal.output);
  }

  // A class of objects with an integer tag.
  decl_type* Cell(decl_type** tag) {
    decl_type* cell = b.Begin_class("cell");
    *tag = b.Field(integer_decl, "tag");
    b.End_class();
    return cell;
  }

  expr_type* Int_sum(expr_type* a, expr_type* b_) { return b.Binary(integer_add, a, b_); }
};

// Rows of objects made again on every pass of a loop and kept in an array of arrays; a string built in the
// loop; then every tag summed.
TEST_F(StressedProgram, ArraysOfArraysOfObjectsMadeInALoop) {
  decl_type* tag = nullptr;
  decl_type* cell = Cell(&tag);
  decl_type* rows = b.Var(array_decl, "rows");
  decl_type* row = b.Var(array_decl, "row");
  decl_type* text = b.Var(array_decl, "text");
  decl_type* i = b.Var(integer_decl, "i");
  decl_type* j = b.Var(integer_decl, "j");
  decl_type* sum = b.Var(integer_decl, "sum");
  auto element = [&](expr_type* array, decl_type* index) {
    return b.Element(struct_array_deref, array, {b.Id(index)});
  };
  auto row_of = [&](decl_type* index) { return b.Element(array_array_deref, b.Id(rows), {b.Id(index)}); };
  b.Main({b.Dim(rows, b.New_array(array_array_dim, b.Bounds({{1, 20}}))),
          b.For(i, b.Int(1), b.Int(20),
                {b.Dim(row, b.New_array(struct_array_dim, b.Bounds({{1, 3}}))),
                 b.For(j, b.Int(1), b.Int(3),
                       {b.Assign(struct_ptr_assign, element(b.Id(row), j), b.New_object(cell)),
                        b.Assign(integer_assign, b.Field_of(element(b.Id(row), j), tag),
                                 b.Binary(integer_multiply, b.Id(i), b.Id(j)))}),
                 b.Assign(array_ptr_assign, row_of(i), b.Id(row)),
                 b.Assign(text, b.Nil(nil_array)),
                 b.Dim(text, b.New_array(char_array_dim, b.Bounds({{1, 4}}))),
                 b.Assign(row, b.Nil(nil_array))}),
          b.Assign(sum, b.Int(0)),
          b.For(i, b.Int(1), b.Int(20),
                {b.For(j, b.Int(1), b.Int(3),
                       {b.Assign(sum, Int_sum(b.Id(sum), b.Field_of(element(row_of(i), j), tag)))})}),
          b.Write(integer_write, b.Id(sum))});
  Expect_same_runs("1260");
}

// Recursion that holds an object in every frame and reads it back after the call below returns.
TEST_F(StressedProgram, DeepRecursionHoldingObjectsInItsFrames) {
  decl_type* tag = nullptr;
  decl_type* cell = Cell(&tag);
  decl_type* depth = b.Begin_code(question, "depth");
  decl_type* n = b.Param(integer_decl, "n");
  decl_type* mine = b.Var(struct_decl, "mine");
  decl_type* spare = b.Var(array_decl, "spare");
  b.Body({b.New(mine, b.New_object(cell)), b.Assign(integer_assign, b.Field_of(b.Id(mine), tag), b.Id(n)),
          b.If(b.Binary(integer_less_equal, b.Id(n), b.Int(0)), {b.Answer(integer_answer, b.Int(0))}),
          b.Dim(spare, b.New_array(integer_array_dim, b.Bounds({{1, 2}}))),
          b.Answer(integer_answer, Int_sum(b.Fn(depth, {b.Binary(integer_subtract, b.Arg(n), b.Int(1))}),
                                           b.Field_of(b.Id(mine), tag)))});
  b.End_code();
  b.Main({b.Write(integer_write, b.Fn(depth, {b.Int(60)}))});
  Expect_same_runs("1830");
}

// A method called on an object that a function answered, with an argument whose function allocates.
TEST_F(StressedProgram, AReceiverOnlyTheCallHoldsWhileItsArgumentAllocates) {
  decl_type* tagged = b.Begin_class("tagged");
  decl_type* tag = b.Field(integer_decl, "tag");
  decl_type* show = b.Begin_code(verb, "show", 2);
  decl_type* extra = b.Param(integer_decl, "extra");
  b.Body({b.Write(integer_write, Int_sum(b.Id(tag), b.Id(extra)))});
  b.End_code();
  b.End_class();
  decl_type* maker = b.Begin_code(question, "maker");
  decl_type* made = b.Var(struct_decl, "made");
  b.Body({b.New(made, b.New_object(tagged)), b.Assign(integer_assign, b.Field_of(b.Id(made), tag), b.Int(40)),
          b.Answer(struct_ptr_answer, b.Id(made))});
  b.End_code();
  decl_type* busy = b.Begin_code(question, "busy");
  decl_type* junk = b.Var(struct_decl, "junk");
  b.Body({b.New(junk, b.New_object(tagged)), b.Answer(integer_answer, b.Int(2))});
  b.End_code();
  b.Main({b.Call_method(show, b.Fn(maker, {}), {b.Fn(busy, {})})});
  Expect_same_runs("42");
}

class StressedApplet : public CollectionStress, public testing::WithParamInterface<const char*> {};

TEST_P(StressedApplet, RunsAlikeWhenEveryAllocationCollects) {
  Expect_same_runs(Read_file(std::string(OV_SOURCE_DIR) + "/tests/applets/" + GetParam() + ".txt"));
}

// The applets that allocate arrays or objects.
INSTANTIATE_TEST_SUITE_P(
    Applets, StressedApplet,
    testing::Values("strings", "writes", "procedures", "classes", "interfaces", "lifecycle", "array_index",
                    "direct", "uninit_element", "receivers", "receiver_bounds", "natives_meshes",
                    "natives_patch_nurbs", "natives_packer", "natives_packer_endian", "natives_convex",
                    "natives_xml", "answers", "element_subscripts", "method_loops", "method_recursion",
                    "method_bodies", "method_elements", "native_recursion", "break_call", "kernel_cache",
                    "list_jump", "functions", "function_report", "function_uninit", "globals", "hello",
                    "calls", "args", "natives_data_resource", "natives_digest"));

}  // namespace
