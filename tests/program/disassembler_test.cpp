// The tree writer: what it writes reads back into a tree of the same structure, which writes the same text;
// numbers keep their exact values; include trees join the second declaration list; what the format cannot
// express is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "asm_test_support.h"
#include "foundation/string_functions.h"
#include "program/disassembler.h"
#include "program/tree_fields.h"
#include "tree_builder.h"

namespace {

using asmtest::Assemble_text;

// Checks the tree writer mostly by round trip: a tree is built with TreeBuilder or assembled from
// text, written, read back and compared. Structure walks a tree through the Tree_fields callbacks
// and turns it into text with its own labels, so two trees compare as strings whatever their node
// numbers. Reading and writing both leave numbers in the nodes, so Clear_asm_numbers must run
// before such a tree is written again, which Rewrite does in one step. The remaining tests cover
// input that must end in a disassembly error.
class Disassembler : public asmtest::AsmTest {};

// The structure of a tree as text, independent of node numbers: every node with its kind and fields in file
// order, a node met again as a reference to its label (the family's letter and the order it was first met),
// then what the reader derives besides the file's fields: each type's and code's declaration, each class's
// dispatch table and copyable mark, and the dimension each open index of a subrange expression is linked to.
class Structure final : public Tree_fields {
 public:
  std::string text;

  // All the work happens during construction. The include trees are not walked; only the tree's
  // own two declaration lists and its statements are.
  explicit Structure(syntax_tree_type* tree) {
    Integer("data_size", &tree->data_size);
    Decls("header_decls", &tree->header_decls);
    Decls("decls", &tree->decls);
    Stmts("stmts", &tree->stmts);
    // Runs after the whole walk, when every reachable node has its label. A declaration the walk
    // never met shows up as "unlisted" instead of being walked now.
    for (type_type* type : types_) Derived(type);
    for (code_type* code : codes_) text += "\n" + Label(code) + " decl=" + Label(code->decl);
  }

  void Integer(const char* name, int32_t* value) override { Field(name, std::to_string(*value)); }
  void Byte(const char* name, uint8_t* value) override { Field(name, std::to_string(*value)); }
  // Written as a number, so control characters and characters beyond ASCII cannot disturb the
  // text.
  void Char(const char* name, char* value) override { Field(name, std::to_string(int(*value))); }
  void Boolean(const char* name, bool* value) override { Field(name, *value ? "1" : "0"); }
  // Hexadecimal floating point shows every bit of the value, so neighbouring floats and the two
  // zeros give different text. Widening to double first loses nothing.
  void Scalar(const char* name, float* value) override { Field(name, string_printf("%a", double(*value))); }
  void Double(const char* name, double* value) override { Field(name, string_printf("%a", *value)); }
  // The link type is ignored here and in the other callbacks: a node is listed in full where it is
  // first met, whether that link owns it or not. The walk runs only for a non-null node that is
  // new.
  void Decl(const char* name, decl_type** node, tree_link_type) override {
    Node(name, *node, 'd', (*node) ? int((*node)->kind) : 0, [&] { Walk_decl_fields(*node, this); });
  }
  void Decls(const char* name, decl_type** list) override { List(name, *list, &Structure::Decl); }
  void Code(const char* name, code_type** node, tree_link_type) override {
    // Node returns true only at the first meeting, so each code is recorded once. It is recorded
    // after its own walk, so codes nested inside it come earlier in the list.
    if (Node(name, *node, 'c', *node ? int((*node)->kind) : 0, [&] { Walk_code_fields(*node, this); })) {
      codes_.push_back(*node);
    }
  }
  void Type(const char* name, type_type** node, tree_link_type) override {
    if (Node(name, *node, 't', *node ? int((*node)->kind) : 0, [&] { Walk_type_fields(*node, this); })) {
      types_.push_back(*node);
    }
  }
  void Stmt(const char* name, stmt_type** node, tree_link_type) override {
    Node(name, *node, 's', *node ? int((*node)->kind) : 0, [&] { Walk_stmt_fields(*node, this); });
  }
  void Stmts(const char* name, stmt_type** list) override { List(name, *list, &Structure::Stmt); }
  void Expr(const char* name, expr_type** node, tree_link_type) override {
    Node(name, *node, 'e', *node ? int((*node)->kind) : 0, [&] { Walk_expr_fields(*node, this); });
  }
  void Exprs(const char* name, expr_type** list) override { List(name, *list, &Structure::Expr); }
  void Instruct(const char* name, instruct_type** node) override {
    Node(name, *node, 'n', *node ? int((*node)->kind) : 0, [&] { Walk_instruct_fields(*node, this); });
  }
  void Bounds(const char* name, array_bounds_type** node, tree_link_type) override {
    // The dynamic flag takes the place of a kind and also tells the walk which form of the bounds
    // to visit.
    Node(name, *node, 'b', *node ? Dynamic_bounds(*node) : 0, [&] {
      Walk_bounds_fields(*node, Dynamic_bounds(*node), this);
    });
  }
  void Bounds_list(const char* name, array_bounds_list_type** node, tree_link_type) override {
    Node(name, *node, 'l', 0, [&] { Walk_bounds_list_fields(*node, this); });
  }
  void Index_list(const char* name, array_index_list_type** node, tree_link_type) override {
    Node(name, *node, 'x', 0, [&] { Walk_index_list_fields(*node, this); });
  }
  void Subrange(const char* name, array_subrange_type** node) override {
    Node(name, *node, 'r', 0, [&] { Walk_subrange_fields(*node, this); });
  }
  void Interfaces(type_type* type) override {
    for (type_reference_type* ref = type->interfaces; ref; ref = ref->next) {
      Type("interface", &ref->type, back_link);
      Integer("method_offset", &ref->method_offset);
    }
  }
  void Case_constants(stmt_type* stmt) override {
    for (case_constant_type* constant = stmt->case_of.case_constants; constant; constant = constant->next) {
      Integer("case", &constant->value);
      // The constant's value is the index into the case table: a constant of 5 reads cases[5]. If
      // a value occurs twice, the same entry is visited again and its nodes appear only as labels.
      switch_case_type* entry = stmt->case_of.case_table->cases[constant->value];
      Decls("case_decls", &entry->decls);
      Stmts("case_stmts", &entry->stmts);
    }
  }
  void Nested_local(expr_type* expr) override { Expr("local", &expr->nested_id.local, owned_link); }
  void Shader_data(stmt_type* stmt) override {
    // A method statement without shader data adds nothing, so having the data or not shows in the
    // text.
    if (stmt->method.shader_data) Stmt("shader_stmt", &stmt->method.shader_data->shader_stmt, owned_link);
  }
  void Bounds_elements(array_bounds_list_type* list) override {
    for (array_bounds_type* bounds = list->head; bounds; bounds = bounds->next) {
      // Passes the address of the loop variable, not of the link in the list. That is enough
      // because this walker only reads.
      Bounds("dimension", &bounds, owned_link);
    }
  }
  void Index_elements(array_index_list_type* list) override {
    for (array_index_type* index = list->head; index; index = index->next) {
      // Calls Node directly, as an index has no callback of its own to go through.
      Node("index", index, 'i', 0, [&] { Walk_index_fields(index, this); });
    }
  }
  void Subrange_lists_read(expr_type* expr) override {
    for (array_index_type* index = expr->subrange.indices->head; index; index = index->next) {
      // Compares the link by the label of the dimension it leads to. An index without bounds gives
      // "nil", and bounds outside the walked tree give "unlisted".
      Field("linked", Label(index->bounds));
    }
  }

 private:
  void Field(const char* name, const std::string& value) { text += string_printf(" %s=%s", name, value.c_str()); }

  std::string Label(const void* node) {
    auto found = labels_.find(node);
    // Null wins over the lookup result. The lookup uses find, so asking for an unknown node does
    // not add it to the map.
    return node ? (found == labels_.end() ? "unlisted" : found->second) : "nil";
  }

  // Lists a node in full when first met; returns whether it was.
  template <class Walk>
  bool Node(const char* name, const void* node, char family, int kind, Walk walk) {
    if (!node || labels_.count(node)) {
      Field(name, Label(node));
      return false;
    }
    // Numbers run per family from 1, so the first two expressions are e1 and e2 and the first type
    // is t1.
    std::string label = family + std::to_string(++counts_[family]);
    // The label must be stored before the walk. Nodes can point back at one another, and a second
    // meeting during the walk has to end in a label instead of recursing for ever.
    labels_[node] = label;
    text += string_printf(" %s={%s:%d", name, label.c_str(), kind);
    walk();
    text += "}";
    return true;
  }

  template <class T>
  void List(const char* name, T* list, void (Structure::*one)(const char*, T**, tree_link_type)) {
    text += string_printf(" %s=[", name);
    // Each element goes through the same callback as a single node, with an empty name. An element
    // met before is therefore written as its label, but its place in the list still shows.
    for (T* node = list; node; node = node->next) (this->*one)("", &node, owned_link);
    text += "]";
  }

  void Derived(type_type* type) {
    text += "\n" + Label(type) + " decl=" + Label(type->decl);
    // Only class types go on to the copyable mark and the dispatch table; other types end with
    // their declaration.
    if (type->kind != class_type) return;
    const dispatch_table_type* table = type->dispatch_table;
    text += string_printf(" copyable=%d", type->copyable);
    if (!table) return;
    text += " table:";  // not its count: the reader only stores methods in their slots
    // Only occupied slots are written, each with its index, so a method in the wrong slot changes
    // the text.
    for (int32_t index = 1; index <= kDispatchTableSize; ++index) {
      if (code_type* code = Get_virtual_method(table, index)) text += " " + std::to_string(index) + "=" + Label(code);
    }
  }

  // Keyed by address, so the tree must stay alive while the walk runs. Afterwards only text is
  // needed.
  std::map<const void*, std::string> labels_;
  std::map<char, int> counts_;
  std::vector<type_type*> types_;
  std::vector<code_type*> codes_;
};

// Writes a tree read from a file again, numbered afresh.
std::string Rewrite(syntax_tree_type* tree) {
  Clear_asm_numbers();
  return Disassemble_text(tree);
}

TEST_F(Disassembler, AHandWrittenProgramIsWrittenBackAsItWasWritten) {
  // The erf 2 line names an expression already written instead of repeating it, so the test also
  // covers how a shared node is written. The comparison is exact, down to the line breaks.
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
  // The parent is given so that the class has both an inherited method and one of its own in its
  // dispatch table.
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
  // The loop is made before its body because the break inside has to name it.
  stmt_type* loop = b->While(b->Bool(true));
  b->Set_body(loop, {b->If(b->Binary(integer_greater_than, b->Id(n), b->Int(3)), {b->Break(loop)},
                           {b->Assign(n, b->Binary(integer_add, b->Id(n), b->Int(1)))})});
  // The values are chosen to be hard to write: fractions without an exact decimal form, a
  // character beyond ASCII, and the smallest short and long. The smallest long is spelled as a
  // subtraction because 2147483648 does not fit an int, so negating it would not give an int
  // constant.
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
  // The original already carries the numbers of its first writing, which does not matter here
  // because Structure never looks at them.
  EXPECT_EQ(Structure(read).text, Structure(b.Tree()).text);
  EXPECT_EQ(Rewrite(read), first);
  // The copy shares what the original shares: the classes' dispatch tables and the calls' codes.
  type_type* ball = nullptr;
  for (decl_type* decl = read->decls; decl; decl = decl->next) {
    // Of the two classes only ball was given a parent, so this test picks it out.
    if (decl->kind == type_decl && decl->type->parent) ball = decl->type;
  }
  ASSERT_NE(ball, nullptr);
  // The pointers themselves are compared: the inherited slot must hold the parent's very code, not
  // an equal copy, and the next slot the class's own method.
  EXPECT_EQ(ball->dispatch_table->slots[0], ball->parent->dispatch_table->slots[0]);
  EXPECT_EQ(ball->dispatch_table->slots[1], ball->member_decls->code);
}

TEST_F(Disassembler, NumbersReadBackToTheSameValues) {
  // Includes the smallest subnormal, the largest finite value, negative zero and infinity, where
  // short or careless decimal output would lose the value.
  const float scalars[] = {0.1f, 1.0f / 3, -0.0f, 1e-45f, 3.4028235e38f, std::numeric_limits<float>::infinity()};
  const double doubles[] = {0.1, 1.0 / 3, -0.0, 5e-324, 1.7976931348623157e308, -2.5e-300};
  TreeBuilder b;
  for (float value : scalars) b.Main({b.Write(scalar_write, b.Scalar(value))});
  for (double value : doubles) b.Main({b.Write(double_write, b.Double(value))});
  // Kept apart from the arrays because NaN is checked with isnan below, not bit by bit.
  b.Main({b.Write(scalar_write, b.Scalar(std::numeric_limits<float>::quiet_NaN()))});
  syntax_tree_type* read = Assemble_text(Disassemble_text(b.Tree()));
  // The statements come back in the order they were added: six scalars, six doubles, then the NaN.
  // The pointer moves on in step with both loops and ends on the NaN.
  stmt_type* stmt = read->stmts;
  for (float value : scalars) {
    float got = stmt->built_in.instruct->expr->scalar_value;
    // Compares bytes because == would accept 0.0 for -0.0.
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
  // The reader builds no include trees. Their declarations survive only at the front of the main
  // list: the inner tree's, the outer tree's two, then main_one.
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
  // Looks for the writer's own message, so an error of another sort, or none, does not count as a
  // refusal.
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
    // The order matters: the first statement writes the local by itself, so it already has a
    // number when the nested identifier reaches it.
    b.Main({b.Write(integer_write, local), b.Write(integer_write, nested)});
    EXPECT_TRUE(Disassembly_error([&] { Disassemble_text(b.Tree()); }));  // its local was written already
  }
  EXPECT_TRUE(Disassembly_error([] { Disassemble_text(nullptr); }));
}

TEST_F(Disassembler, ANumberTheWriterDidNotGiveIsRefused) {
  TreeBuilder b;
  b.Main({b.Write(integer_write, b.Int(1))});
  // This first writing is expected to succeed. Only the numbers it leaves in the nodes are wanted.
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
    // Code n calls code n + 1 by a forward reference and the last calls nothing. The text itself
    // is flat, so it can be read although it cannot be written.
    decls += n < kCodes ? " sms crf " + std::to_string(n + 1) + " nil nil nil nil nil nil nil" : " nil";
  }
  // Every code but the last has one statement. With three codes the counts would begin 3 3 0 2.
  std::string counts = std::to_string(kCodes) + " " + std::to_string(kCodes) + " 0 " + std::to_string(kCodes - 1) +
                       " 0 0 0 0 0 0 0 0";
  syntax_tree_type* tree = Assemble_text(asmtest::Program(counts, "\nnil" + decls + "\nnil\nnil"));
  // Without this the numbers left by reading would cause a disassembly error too, and the test
  // would pass without reaching the depth limit.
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
  // The writing handle is closed before the same name is opened for reading.
  Mem_close(out);
  // Mem_read gives the number of bytes read, and the buffer is cut to it. The text has to fit the
  // 4096 bytes, or the comparison fails.
  written.resize(size_t(Mem_read(Mem_open("disassembled", "rb"), written.data(), int(written.size()))));
  EXPECT_EQ(written, expected);
}

}  // namespace
