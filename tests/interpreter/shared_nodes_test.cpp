// Programs read from text whose classes, codes and expressions are named from more than one place: each
// start-up pass goes through such a class or code once, however many paths lead to it, and a shared shader
// argument is frozen to its value.
#include <string>

#include "asm_test_support.h"
#include "interpreter/interpret.h"
#include "loaded_program_support.h"
#include "interpreter/native_names.h"
#include "interpreter/native_binding.h"
#include "program/assembler.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/stmts.h"
#include "program/types.h"
#include "render/scene_objects.h"
#include "shape_program_support.h"

namespace {

using runtimetest::Ending;

constexpr int kLevels = 12;  // 4096 paths to the innermost class or code

// The nodes of a program text, counted as it is written.
struct Node_counts {
  int decls = 0, codes = 0, types = 0, stmts = 0, instructs = 0, exprs = 0;

  Node_counts& operator+=(const Node_counts& more) {
    decls += more.decls;
    codes += more.codes;
    types += more.types;
    stmts += more.stmts;
    instructs += more.instructs;
    exprs += more.exprs;
    return *this;
  }

  std::string Line(int data_size) const {
    return std::to_string(decls) + " " + std::to_string(codes) + " " + std::to_string(types) + " " +
           std::to_string(stmts) + " " + std::to_string(instructs) + " " + std::to_string(exprs) + " 0 0 0 0 0 " +
           std::to_string(data_size);
  }
};

// What the innermost class or code holds: declarations (members or locals) and, for a class, static
// statements, with the nodes they add.
struct Payload {
  std::string decls;
  std::string static_stmts;
  Node_counts counts;
};

// Classes nested through member declarations: class i declares class i - 1 twice, the first written in full,
// the second a reference. Types are numbered in reading order.
std::string Nested_classes(int level, const Payload& inner, Node_counts* n) {
  ++n->types;
  if (level == 0) {
    *n += inner.counts;
    return "cls 0 0 0 nil nil " + inner.decls + " nil nil nil nil nil " + inner.static_stmts + " nil nil nil";
  }
  n->decls += 2;
  int first = n->types + 1;
  std::string full = Nested_classes(level - 1, inner, n);
  return "cls 0 0 0 nil nil tyd " + full + " tyd trf " + std::to_string(first) +
         " nil nil nil nil nil nil nil nil";
}

// Codes nested through local declarations: code i declares code i - 1 twice, the first written in full, the
// second a reference. Codes are numbered in reading order.
std::string Nested_codes(int level, const Payload& inner, Node_counts* n) {
  ++n->codes;
  if (level == 0) {
    *n += inner.counts;
    return "pro 0 0 0 0 0 0 nil nil nil nil nil nil " + inner.decls + " nil nil";
  }
  n->decls += 2;
  int first = n->codes + 1;
  std::string full = Nested_codes(level - 1, inner, n);
  return "pro 0 0 0 0 0 0 nil nil nil nil nil nil cdd 0 0 nil nil " + full + " cdd 0 0 nil nil crf " +
         std::to_string(first) + " nil nil";
}

// A program whose one declaration is the chain of classes or codes around a payload; a code chain is held
// by global 2 (with its static link in global 3). Global 1 is free for the payload.
std::string Program_around(bool classes, const Payload& inner) {
  Node_counts n;
  ++n.decls;
  std::string decl = classes ? "tyd " + Nested_classes(kLevels, inner, &n)
                             : "cdd 0 0 gid 2 nil " + Nested_codes(kLevels, inner, &n);
  if (!classes) ++n.exprs;
  return asmtest::Program(n.Line(3), "\nnil\n" + decl + "\nnil\nnil");
}

// A shape, with a body, declared in the innermost class or code.
const Payload kShape = {"cdd 0 0 nil nil obj 0 0 0 0 0 0 nil nil nil nil nil nil nil nil", "", {1, 1, 0, 0, 0, 0}};

using SharedStartUp = runtimetest::LoadedProgramTest;

TEST_F(SharedStartUp, TheStaticPassGoesThroughASharedClassOrCodeOnce) {
  struct Case {
    const char* name;
    bool classes;
    Payload inner;
  };
  const Case cases[] = {
      // The innermost class's static statements write 7.
      {"a class declared twice", true, {"", "bis inw ili 7", {0, 0, 0, 1, 1, 1}}},
      // The innermost code's static local is made with an initialiser that writes 7.
      {"a code declared twice", false, {"ind 1 0 gid 1 bis inw ili 7", "", {1, 0, 0, 1, 1, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mainWindow = &window_;
    syntax_tree_type* tree = asmtest::Assemble_text(Program_around(c.classes, c.inner));
    ASSERT_NE(tree, nullptr);
    runtimetest::Outcome outcome = runtimetest::Outcome_of([tree] { Interpret(tree, 0, nullptr, 0); });
    EXPECT_EQ(outcome.ending, Ending::returned) << outcome.message;
    EXPECT_EQ(outcome.output, "7");
    Release_assembled_tree();
    RuntimeTest::TearDown();
    RuntimeTest::SetUp();
  }
}

TEST_F(SharedStartUp, AShapeInASharedClassOrCodeIsNumberedOnce) {
  for (bool classes : {true, false}) {
    SCOPED_TRACE(classes ? "in a class declared twice" : "in a code declared twice");
    syntax_tree_type* tree = asmtest::Assemble_text(Program_around(classes, kShape));
    ASSERT_NE(tree, nullptr);
    object_decl_count = 0;
    Make_method_data(tree->decls);
    EXPECT_EQ(object_decl_count, 1);
    Free_method_data(tree->decls);
    Release_assembled_tree();
  }
}

using SharedArguments = runtimetest::ShapeProgramTest;

// A shader argument that names one sum from both operands at every level is frozen to its value, and its
// copy's nodes are destroyed without a double free.
TEST_F(SharedArguments, AShaderArgumentSharingItsOperandsIsFrozenToItsValue) {
  starting_frame_number = 0;
  Native_var(integer_decl, "trans", trans_data);
  decl_type* axes[] = {b.Var(vector_decl, "x_axis"), b.Var(vector_decl, "y_axis"), b.Var(vector_decl, "z_axis"),
                       b.Var(vector_decl, "origin")};
  decl_type* grey = b.Begin_code(shader, "grey");
  b.Param(integer_decl, "n");
  b.Body({b.Answer(vector_answer, b.Vector(0, 0, 0))});
  b.End_code();
  decl_type* box = Shape("box");
  expr_type* sum = b.Int(1);
  for (int level = 0; level < kLevels; ++level) sum = b.Binary(integer_add, sum, sum);
  stmt_type* call = b.Call(box, {});
  call->method.shader_data = New_stmt_data();
  call->method.shader_data->shader_stmt = b.Call(grey, {sum});
  decl_type* scene = Picture("scene", {call});
  b.Main({b.Assign(axes[0], b.Vector(1, 0, 0)), b.Assign(axes[1], b.Vector(0, 1, 0)),
          b.Assign(axes[2], b.Vector(0, 0, 1)), b.Assign(axes[3], b.Vector(0, 0, 0)), b.Call(scene, {})});
  runtimetest::Outcome outcome = Run();
  ASSERT_EQ(outcome.ending, Ending::returned) << outcome.output << outcome.message;
  EXPECT_EQ(outcome.output, "built ");
  ASSERT_NE(geometry_scene_ptr, nullptr);
  const stmt_type* frozen = geometry_scene_ptr->decl->first->attributes->shader;
  ASSERT_NE(frozen, nullptr);
  const expr_type* argument = frozen->method.param_stmts->assign.rhs;
  ASSERT_EQ(argument->kind, integer_lit);
  EXPECT_EQ(argument->integer_value, 1 << kLevels);
}

}  // namespace
