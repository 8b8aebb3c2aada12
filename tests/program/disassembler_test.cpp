// The tree writer: what it writes reads back into a tree of the same structure, which writes the same text;
// numbers keep their exact values; include trees join the second declaration list; what the format cannot
// express is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "asm_test_support.h"
#include "program/disassembler.h"
#include "tree_builder.h"

namespace {

using asmtest::Assemble_text;

class Disassembler : public asmtest::AsmTest {};

// Writes a tree read from a file again, numbered afresh.
std::string Rewrite(syntax_tree_type* tree) {
  Clear_asm_numbers();
  return Disassemble_text(tree);
}

TEST_F(Disassembler, AHandWrittenProgramIsWrittenBackAsItWasWritten) {
  const std::string text =
      "Orvantium 0.99\nbgn 1 0 0 3 2 3 0 0 0 0 0 1"
      "\nnil\nind 1 0\ngid 1\nnil\nnil"
      "\nina\ngid 1\nili 42\nbis\ninw\nerf 2\nbis\nnlw\nnil\nnil\nend\n";
  EXPECT_EQ(Rewrite(Assemble_text(text)), text);
}

// A program that uses most of the model: globals, a class with a parent and dynamic methods, calls, arrays,
// strings, literals, loops with a break, and creation statements.
void Build_program(TreeBuilder* b) {
  b->Args_var();
  decl_type* n = b->Static(b->Var(integer_decl, "n"));
  decl_type* v = b->Var(vector_decl, "v");
  decl_type* list = b->Var(array_decl, "list");
  decl_type* shape_class = b->Begin_class("thing");
  b->Field(integer_decl, "size");
  decl_type* grow = b->Begin_code(verb, "grow", 2);
  b->Body({b->Return()});
  b->End_code();
  b->End_class();
  decl_type* ball_class = b->Begin_class("ball", shape_class);
  b->Field(scalar_decl, "radius");
  decl_type* bounce = b->Begin_code(verb, "bounce", 2);
  b->Body({b->Exit()});
  b->End_code();
  b->End_class();
  decl_type* object = b->Var(reference_decl, "object");
  decl_type* twice = b->Begin_code(question, "twice");
  decl_type* x = b->Param(integer_decl, "x");
  b->Body({b->Answer(integer_answer, b->Binary(integer_multiply, b->Id(x), b->Int(2)))});
  b->End_code();
  decl_type* i = b->Var(integer_decl, "i");
  stmt_type* loop = b->While(b->Bool(true));
  b->Set_body(loop, {b->If(b->Binary(integer_greater_than, b->Id(n), b->Int(3)), {b->Break(loop)},
                           {b->Assign(n, b->Binary(integer_add, b->Id(n), b->Int(1)))})});
  b->Main({
      b->Assign(n, b->Fn(twice, {b->Int(21)})),
      b->Assign(v, b->Vector(1.5f, -2, 1e-7f)),
      b->Dim(list, b->New_array(integer_array_dim, b->Bounds({{1, 3}, {0, 4}}))),
      b->Assign(integer_assign, b->Element(integer_array_deref, b->Id(list), {b->Int(2), b->Int(1)}), b->Int(7)),
      b->New(object, b->New_object(ball_class)),
      b->Call_method(bounce, b->Id(object), {}),
      b->Call_method(grow, b->Id(object), {}),
      loop,
      b->For(i, b->Int(1), b->Int(10), {b->Write(integer_write, b->Id(i))}),
      b->Write_string("done"),
      b->Write(double_write, b->Double(1.0 / 3.0)),
      b->Write(scalar_write, b->Scalar(0.1f)),
      b->Write(char_write, b->Char('\xe9')),
      b->Write(byte_write, b->Byte(200)),
      b->Write(complex_write, b->Complex(0.25f, -1e30f)),
      b->Write(long_write, b->Long(-2147483647 - 1)),
      b->Write(short_write, b->Short(-32768)),
      b->Write(integer_write, b->Enum(4)),
      b->Write_line(),
  });
}

TEST_F(Disassembler, ATreeWrittenAndReadBackWritesTheSameText) {
  TreeBuilder b;
  Build_program(&b);
  std::string first = Disassemble_text(b.Tree());
  syntax_tree_type* read = Assemble_text(first);
  EXPECT_EQ(Rewrite(read), first);
  // The copy shares what the original shares: the classes' dispatch tables and the calls' codes.
  type_type* ball = nullptr;
  for (decl_type* decl = read->decls; decl; decl = decl->next) {
    if (decl->kind == type_decl && decl->type->parent) ball = decl->type;
  }
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->dispatch_table->slots[0], ball->parent->dispatch_table->slots[0]);
  EXPECT_EQ(ball->dispatch_table->slots[1], ball->member_decls->code);
}

TEST_F(Disassembler, NumbersReadBackToTheSameValues) {
  const float scalars[] = {0.1f, 1.0f / 3, -0.0f, 1e-45f, 3.4028235e38f, std::numeric_limits<float>::infinity()};
  const double doubles[] = {0.1, 1.0 / 3, -0.0, 5e-324, 1.7976931348623157e308, -2.5e-300};
  TreeBuilder b;
  for (float value : scalars) b.Main({b.Write(scalar_write, b.Scalar(value))});
  for (double value : doubles) b.Main({b.Write(double_write, b.Double(value))});
  b.Main({b.Write(scalar_write, b.Scalar(std::numeric_limits<float>::quiet_NaN()))});
  syntax_tree_type* read = Assemble_text(Disassemble_text(b.Tree()));
  stmt_type* stmt = read->stmts;
  for (float value : scalars) {
    float got = stmt->built_in.instruct->expr->scalar_value;
    EXPECT_EQ(std::memcmp(&got, &value, sizeof value), 0) << value;
    stmt = stmt->next;
  }
  for (double value : doubles) {
    double got = stmt->built_in.instruct->expr->double_value;
    EXPECT_EQ(std::memcmp(&got, &value, sizeof value), 0) << value;
    stmt = stmt->next;
  }
  EXPECT_TRUE(std::isnan(stmt->built_in.instruct->expr->scalar_value));
}

TEST_F(Disassembler, IncludeDeclarationsJoinTheSecondList) {
  TreeBuilder b;
  decl_type* main_decl = b.Var(integer_decl, "main_one");
  syntax_tree_type* outer = New_syntax_tree(include_tree);
  syntax_tree_type* inner = New_syntax_tree(include_tree);
  outer->include_trees = inner;
  inner->decls = New_decl(null_decl);
  outer->decls = New_decl(null_decl);
  outer->decls->next = New_decl(boolean_decl);
  b.Tree()->include_trees = outer;
  syntax_tree_type* read = Assemble_text(Disassemble_text(b.Tree()));
  EXPECT_EQ(read->include_trees, nullptr);
  decl_type* decl = read->decls;
  ASSERT_NE(decl, nullptr);
  EXPECT_EQ(decl->kind, null_decl);  // the nested include's declaration first
  EXPECT_EQ(decl->next->kind, null_decl);
  EXPECT_EQ(decl->next->next->kind, boolean_decl);
  EXPECT_EQ(decl->next->next->next->kind, main_decl->kind);
  EXPECT_EQ(decl->next->next->next->next, nullptr);
}

bool Disassembly_error(const std::function<void()>& body) {
  return modeltest::Error_text(body).find("Disassembly error.") != std::string::npos;
}

TEST_F(Disassembler, WhatTheFormatCannotExpressIsRefused) {
  {
    TreeBuilder b;
    b.Main({b.Write(boolean_write, b.Binary(array_equal, b.Nil(nil_array), b.Nil(nil_array)))});
    EXPECT_TRUE(Disassembly_error([&] { Disassemble_text(b.Tree()); }));  // a kind without a mnemonic
  }
  {
    TreeBuilder b;
    expr_type* local = New_expr(local_identifier);
    expr_type* nested = New_expr(nested_identifier);
    nested->nested_id.local = local;
    b.Main({b.Write(integer_write, local), b.Write(integer_write, nested)});
    EXPECT_TRUE(Disassembly_error([&] { Disassemble_text(b.Tree()); }));  // its local was written already
  }
  EXPECT_TRUE(Disassembly_error([] { Disassemble_text(nullptr); }));
}

TEST_F(Disassembler, ANumberTheWriterDidNotGiveIsRefused) {
  TreeBuilder b;
  b.Main({b.Write(integer_write, b.Int(1))});
  Disassemble_text(b.Tree());
  // Written once, the nodes keep their numbers: a second writer meets numbers it never gave.
  EXPECT_TRUE(Disassembly_error([&] { Disassemble_text(b.Tree()); }));
}

TEST_F(Disassembler, TextNestedDeeperThanTheReaderTakesIsRefused) {
  // Each verb calls the next, named before it is written: the writer meets every code first inside the
  // call of the one before, so the codes nest one in another.
  const int kCodes = kMaxAsmDepth + 5;
  std::string decls;
  for (int n = 1; n <= kCodes; ++n) {
    decls += "\ncdd 0 0 nil nil pro 0 0 0 0 0 0 nil nil nil nil nil nil nil";
    decls += n < kCodes ? " sms crf " + std::to_string(n + 1) + " nil nil nil nil nil nil nil" : " nil";
  }
  std::string counts = std::to_string(kCodes) + " " + std::to_string(kCodes) + " 0 " + std::to_string(kCodes - 1) +
                       " 0 0 0 0 0 0 0 0";
  syntax_tree_type* tree = Assemble_text(asmtest::Program(counts, "\nnil" + decls + "\nnil\nnil"));
  Clear_asm_numbers();
  EXPECT_TRUE(Disassembly_error([tree] { Disassemble_text(tree); }));
}

TEST_F(Disassembler, DisassembleWritesThroughTheStream) {
  TreeBuilder b;
  b.Main({b.Write_string("hi")});
  std::string expected = Disassemble_text(b.Tree());
  Clear_asm_numbers();
  syntax_tree_type* read = Assemble_text(expected);
  Clear_asm_numbers();
  Bytecode_Init_files(0);
  OVVMFILE* out = Mem_open("disassembled", "wbToMem");
  Disassemble(out, read);
  std::string written(4096, '\0');
  Mem_close(out);
  written.resize(size_t(Mem_read(Mem_open("disassembled", "rb"), written.data(), int(written.size()))));
  EXPECT_EQ(written, expected);
}

}  // namespace
