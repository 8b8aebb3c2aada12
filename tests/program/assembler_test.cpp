// The tree reader on hand-written texts: the outer layout, numbering and references, and the reading rules
// that each node family's edge cases name.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "asm_test_support.h"
#include "program/arrays.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

using asmtest::Invalid;
using asmtest::Program;

// Fixture for tests that read single nodes from a fragment by calling an Assemble_* function
// themselves; whole programs go through Assemble_text instead. The inherited TearDown also runs
// after a test that a fatal assertion stopped halfway, so input left open there does not reach the
// next test.
class Assembler : public asmtest::AsmTest {
 protected:
  // The added `end` gives the fragment's last token something to stand before. Room for 64 nodes
  // of each family means a test here needs no counts of its own; one that checks a count or an
  // exhausted block calls Start_fragment directly.
  void Start(const std::string& text) { asmtest::Start_fragment(text + " end", asmtest::Plenty()); }
};

// The counts match the text: 1 declaration (`ind`), 2 statements (`ina`, `bis`) and 3 expressions
// (`gid 1`, `gid 1`, `ili 42`), with the data size 1 in last place. `erf 2` makes no node, so it
// is not counted. The leading `nil` is the empty header list; the later lists each end with a
// `nil` of their own.
TEST_F(Assembler, ProgramWithAGlobalAnAssignmentAndAWrite) {
  syntax_tree_type* tree = asmtest::Assemble_text(Program("1 0 0 2 1 3 0 0 0 0 0 1",
                                                          "\nnil\nind 1 0\ngid 1\nnil\nnil"
                                                          "\nina\ngid 1\nili 42\nbis\ninw\nerf 2\nnil"));
  ASSERT_NE(tree, nullptr);
  EXPECT_EQ(tree->kind, root_tree);
  EXPECT_EQ(tree->data_size, 1);
  EXPECT_EQ(tree->header_decls, nullptr);
  decl_type* n = tree->decls;
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->kind, integer_decl);
  EXPECT_TRUE(n->data.is_static);
  EXPECT_FALSE(n->data.is_native);
  EXPECT_EQ(n->data.var_expr->kind, global_identifier);
  EXPECT_EQ(n->data.var_expr->global_index, 1);
  EXPECT_EQ(n->next, nullptr);
  stmt_type* assign = tree->stmts;
  ASSERT_EQ(assign->kind, integer_assign);
  EXPECT_EQ(assign->assign.rhs->integer_value, 42);
  stmt_type* write = assign->next;
  ASSERT_EQ(write->kind, built_in_stmt);
  EXPECT_EQ(write->built_in.instruct->kind, integer_write);
  EXPECT_EQ(write->built_in.instruct->expr, assign->assign.lhs);  // "erf 2" is the second expression read
  EXPECT_EQ(write->next, nullptr);
}

TEST_F(Assembler, LineBreaksMayStandBetweenAnyNodes) {
  // Spaces, a tab, CR LF pairs and blank lines are mixed between the tokens, and after the version
  // too. The fourth count is 1 for the single `nop`.
  syntax_tree_type* tree = asmtest::Assemble_text("Orvantium 0.99 \r\n\t bgn 0 0 0 1 0 0 0 0 0 0 0 0\r\n\r\n"
                                                  "  nil nil\n\n  nop\r\n nil\n\nend");
  ASSERT_NE(tree->stmts, nullptr);
  EXPECT_EQ(tree->stmts->kind, null_stmt);
}

TEST_F(Assembler, AnotherVersionPrintsBothVersionsAndEndsTheRun) {
  // The header breaks off after one count, which would be a layout fault by itself. Getting the
  // version message instead shows that the version is compared before the counts are read.
  ovtest::ExitReport report = ovtest::Run_to_exit([] { asmtest::Assemble_text("Orvantium 1.00\nbgn 0"); });
  EXPECT_EQ(report.status, -1);
  EXPECT_EQ(report.output, "This Orvantium file is version 1.00\nbut this Orvantium interpreter is version 0.99.\n");
}

TEST_F(Assembler, LayoutFaultsAreInvalid) {
  const char* texts[] = {
      "Orvantiun 0.99\nbgn 0 0 0 0 0 0 0 0 0 0 0 0\nnil\nnil\nnil\nend",  // the magic word
      "Orvantium 0.99\nbgm 0 0 0 0 0 0 0 0 0 0 0 0\nnil\nnil\nnil\nend",  // the pseudo-mnemonic
      "Orvantium 0.99\nbgn 0 0 0 0 0 0 0 0 0 0 0\nnil\nnil\nnil\nend",    // ten counts and no data size
      "Orvantium 0.99\nbgn 0 0 0 0 0 0 0 0 0 0 0 0\nnil\nnil\nnil\nfin",  // not "end"
      "Orvantium 0.99\nbgn 0 0 0 0 0 0 0 0 0 0 0 0\nnil\nnil\nnil",       // no "end"
      "Orvantium 0.99",                                                  // the version reaches the end
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // A read that ends the run does not reach the Bytecode_Close_file in Assemble_text. The next
    // Set_input closes that input before opening its own, which is what lets the texts follow one
    // another in this loop.
    EXPECT_TRUE(Invalid([text] { asmtest::Assemble_text(text); }));
  }
}

TEST_F(Assembler, NothingAfterEndIsRead) {
  // Program already closes the text with `end` and a line break, so the extra word stands after a
  // complete program.
  syntax_tree_type* tree = asmtest::Assemble_text(Program("0 0 0 0 0 0 0 0 0 0 0 0", "\nnil\nnil\nnil") + "garbage");
  EXPECT_EQ(tree->stmts, nullptr);
}

TEST_F(Assembler, NodesAreNumberedBeforeTheirFields) {
  // ina is statement 1; its two expressions 1 and 2; the second statement 2, whose operands refer back.
  Start("ina ili 1 ili 2 ina erf 2 erf 1");
  stmt_type* first = Assemble_stmt();
  stmt_type* second = Assemble_stmt();
  EXPECT_EQ(first->asm_index, 1);
  EXPECT_EQ(second->asm_index, 2);
  // `erf 2` comes first in the second assignment, so its left side is the node made for `ili 2`.
  // Comparing pointers shows that a reference yields the existing node and not a copy with the
  // same value.
  EXPECT_EQ(second->assign.lhs, first->assign.rhs);
  EXPECT_EQ(second->assign.rhs, first->assign.lhs);
}

// A node taken from its zero-filled block is what the model's initialiser makes of any record, with its number.
template <class T, class Kind>
void Expect_block_nodes_initialised(int32_t kinds, T* (*take)(Kind), void (*init)(T*, Kind),
                                    bool (*valid)(int32_t)) {
  for (int32_t kind = 0; kind < kinds; ++kind) {
    // A kind that is left out must not reach take or init, since either call may end the run.
    if (!valid(kind)) continue;
    T* node = take(Kind(kind));
    T expected;
    // The record is filled with 0xab first, so a byte that the initialiser leaves unwritten
    // differs from the zero of the block. The test therefore also holds Init_* to writing the
    // whole record, padding included.
    std::memset(static_cast<void*>(&expected), 0xab, sizeof expected);
    init(&expected, Kind(kind));
    // The initialiser knows nothing of numbering, so the number is put in by hand; without it the
    // bytes of the two records would differ at asm_index.
    expected.asm_index = int32_t(Asm_number(node));
    // The comparison covers whole records, so a field added to a node type is checked without a
    // change here. If New_asm_* and Init_* set different defaults for one kind, the message names
    // that kind.
    EXPECT_EQ(std::memcmp(static_cast<void*>(node), static_cast<void*>(&expected), sizeof expected), 0)
        << "kind " << kind;
  }
}

bool Every_kind(int32_t) { return true; }
// Leaves these two kinds out of the sweep below. For struct_expr_assign, the test after it shows
// that Init_stmt and New_asm_stmt both end the run.
bool Made_statement_kind(int32_t kind) { return kind != struct_expr_assign && kind != struct_expr_ptr_assign; }

TEST_F(Assembler, BlockNodesStartAsTheModelInitialisesThem) {
  asmtest::Counts counts;
  // The sweep takes one node of each kind, so a block as long as the number of kinds is just
  // enough. The statement block keeps two nodes unused, for the two kinds that are skipped.
  counts.decls = kDeclKinds;
  counts.codes = kCodeKinds;
  counts.types = kTypeDeclKinds;
  counts.stmts = kStmtKinds;
  counts.exprs = kExprKinds;
  asmtest::Start_fragment("", counts);
  Expect_block_nodes_initialised<decl_type, decl_kind_type>(kDeclKinds, New_asm_decl, Init_decl, Every_kind);
  Expect_block_nodes_initialised<code_type, code_kind_type>(kCodeKinds, New_asm_code, Init_code, Every_kind);
  Expect_block_nodes_initialised<type_type, type_decl_kind_type>(kTypeDeclKinds, New_asm_type, Init_type,
                                                                  Every_kind);
  Expect_block_nodes_initialised<stmt_type, stmt_kind_type>(kStmtKinds, New_asm_stmt, Init_stmt,
                                                            Made_statement_kind);
  Expect_block_nodes_initialised<expr_type, expr_kind_type>(kExprKinds, New_asm_expr, Init_expr, Every_kind);
}

TEST_F(Assembler, AStatementKindNeverMadeEndsTheRunAsTheInitialiserDoes) {
  asmtest::Start_fragment("", asmtest::Plenty());
  stmt_type record{};
  ovtest::Clear_alerts();
  ovtest::ExitReport by_init = ovtest::Run_to_exit([&] { Init_stmt(&record, struct_expr_assign); });
  ASSERT_FALSE(ovtest::Alerts().empty());
  // The text is copied here because the alerts are cleared before the second run. That clearing
  // matters: otherwise the alert of the first run could pass for that of the second.
  std::string init_alert = ovtest::Alerts().back().text;
  ovtest::Clear_alerts();
  ovtest::ExitReport by_block = ovtest::Run_to_exit([] { New_asm_stmt(struct_expr_assign); });
  ASSERT_FALSE(ovtest::Alerts().empty());
  EXPECT_NE(by_block.status, INT_MIN);
  EXPECT_EQ(by_block.status, by_init.status);
  EXPECT_EQ(ovtest::Alerts().back().text, init_alert);
}

TEST_F(Assembler, ReferencesNameNumbersFromOneToTheCount) {
  asmtest::Counts counts;
  counts.decls = 3;
  asmtest::Start_fragment("drf 3 drf 4 drf 0", counts);
  // No declaration has been read yet, so `drf 3` names a node that is still to come. Only the
  // count bounds a reference, which is what makes forward references possible.
  EXPECT_EQ(Asm_number(Assemble_decl()), 3);  // the count itself is a valid number
  EXPECT_TRUE(Invalid([] { Assemble_decl(); }));
  // The read of `drf 4` ended the run inside the fragment, so `drf 0` gets a fresh start rather
  // than relying on where the reader stopped.
  asmtest::Start_fragment("drf 0", counts);
  EXPECT_TRUE(Invalid([] { Assemble_decl(); }));
}

TEST_F(Assembler, AnExhaustedBlockIsInvalid) {
  asmtest::Counts counts;
  counts.stmts = 1;
  // The block holds one statement: the first `nop` takes it and the second finds none left. The
  // count in the header is thus a hard limit, not a hint from which the block grows.
  asmtest::Start_fragment("nop nop", counts);
  EXPECT_NE(Assemble_stmt(), nullptr);
  EXPECT_TRUE(Invalid([] { Assemble_stmt(); }));
  asmtest::Start_fragment("nop", asmtest::Counts());  // a count of 0 for a family whose nodes appear
  EXPECT_TRUE(Invalid([] { Assemble_stmt(); }));
}

TEST_F(Assembler, IntegerDeclarationWithAReferencedExpression) {
  Start("ili 7 ind 0 0 erf 1 nil");
  expr_type* expr = Assemble_expr();
  decl_type* decl = Assemble_decl();
  EXPECT_EQ(decl->kind, integer_decl);
  EXPECT_EQ(decl->data.var_expr, expr);
  EXPECT_EQ(decl->data.init_stmt, nullptr);
  EXPECT_FALSE(decl->data.is_native);
}

TEST_F(Assembler, ANativeDeclarationReadsItsIndex) {
  // The second flag decides the layout: with 1, a native index follows (12), with 0 the expression
  // comes at once. The second declaration shows that the reader stays in step, since a wrongly
  // read index would take `gid` for a number.
  Start("ind 1 1 12 gid 3 nil ind 0 0 gid 4 nil");
  decl_type* native = Assemble_decl();
  EXPECT_TRUE(native->data.is_static);
  EXPECT_TRUE(native->data.is_native);
  EXPECT_EQ(native->data.native_index, 12);
  decl_type* plain = Assemble_decl();
  EXPECT_EQ(plain->data.var_expr->global_index, 4);
}

TEST_F(Assembler, DeclarationListsLinkInReadingOrder) {
  // Each declaration here has two empty fields, its expression and its initial statement, so the
  // fifth `nil` is the one that ends the list.
  Start("ind 0 0 nil nil lnd 0 0 nil nil nil");
  decl_type* list = Assemble_decls();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, integer_decl);
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->next->kind, long_decl);
  EXPECT_EQ(list->next->next, nullptr);
}

TEST_F(Assembler, ACodeWithoutABodyEndsAfterItsReturnDeclarations) {
  // After `pro` come six numbers, the first being the implementation (1) and the fourth the frame
  // size (2), and then six node fields, all `nil`. With implementation 1 the code ends there. Had
  // the reader gone on to locals and body, it would have met `ina` where the declarations belong.
  Start("cdd 0 0 gid 1 nil pro 1 0 0 2 0 0 nil nil nil nil nil nil ina nil nil");
  decl_type* decl = Assemble_decl();
  code_type* code = decl->code;
  ASSERT_NE(code, nullptr);
  // The code points back to the declaration that holds it, so reading through Assemble_decl sets a
  // link that the text does not spell out.
  EXPECT_EQ(code->decl, decl);
  EXPECT_EQ(code->implementation, 1);
  EXPECT_EQ(code->frame_size, 2);
  EXPECT_EQ(code->local_decls, nullptr);
  EXPECT_EQ(code->body_stmts, nullptr);
  EXPECT_EQ(Assemble_stmt()->kind, integer_assign);  // the next token belongs to whatever follows
}

TEST_F(Assembler, ACodeWithABodyReadsItsLocalsAndStatements) {
  // With implementation 0, the locals and the body follow the six node fields. The six numbers are
  // implementation 0, method kind 1, receiver by reference 1, frame size 3, parameter size 1 and
  // method index 0. The offsets 1 and 2 tell the parameter from the local, so swapped lists would
  // show.
  Start("fun 0 1 1 3 1 0 nil nil ind 0 0 lid 1 nil nil nil nil nil ind 0 0 lid 2 nil nil rtn nil");
  code_type* code = Assemble_code();
  EXPECT_EQ(code->kind, question);
  EXPECT_EQ(code->method_kind, 1);
  EXPECT_TRUE(code->receiver_by_reference);
  EXPECT_EQ(code->params_size, 1);
  EXPECT_EQ(code->param_decls->data.var_expr->local_offset, 1);
  EXPECT_EQ(code->local_decls->data.var_expr->local_offset, 2);
  EXPECT_EQ(code->body_stmts->kind, return_stmt);
}

// A class C (type 1, no parent) with a dynamic method of index 1, and a class D (type 2) with parent C whose
// own method of index 2 joins the table copied from C.
const char* const kClasses =
    "cls 0 3 0 nil nil"
    " cdd 0 0 nil nil pro 0 2 0 1 0 1 trf 1 nil nil nil nil nil nil nil nil"
    " nil nil nil nil nil nil nil "
    "cls 0 4 2 trf 1 nil"
    " cdd 0 0 nil nil pro 0 2 0 1 0 2 trf 2 nil nil nil nil nil nil nil nil"
    " nil nil nil nil nil nil nil";

TEST_F(Assembler, AClassStartsWithACopyOfItsParentsDispatchTable) {
  Start(kClasses);
  // C has to be read before D, because D's table is copied from what C's table holds at that
  // moment. C's method names its class with `trf 1` while that class is still being read.
  type_type* c = Assemble_type();
  type_type* d = Assemble_type();
  ASSERT_NE(c->dispatch_table, nullptr);
  EXPECT_EQ(c->dispatch_table->count, 0);  // a class with no parent starts empty; Set_virtual_method adds slots
  code_type* c_method = c->member_decls->code;
  // Method indices count from 1 and slots from 0, so index 1 fills slots[0] and D's index 2 fills
  // slots[1].
  EXPECT_EQ(c->dispatch_table->slots[0], c_method);
  EXPECT_EQ(d->parent, c);
  EXPECT_EQ(d->class_kind, final_class);
  EXPECT_EQ(d->dispatch_table->slots[0], c_method);  // inherited
  EXPECT_EQ(d->dispatch_table->slots[1], d->member_decls->code);
  EXPECT_EQ(c->dispatch_table->slots[1], nullptr);  // the parent's table is not changed
}

// A class read with Assemble_type: type number `number`, its parent's number (0 for none) and the method
// indices of its dynamic methods, in order.
struct class_case {
  // Must be the place of the class in the text, counted from 1: the reader numbers types as it
  // meets them, and Class_text uses this number only in the `trf` of the methods.
  int number;
  int parent;
  std::vector<int> methods;
};

std::string Class_text(const class_case& c) {
  // Parent 0 becomes `nil`, and the `nil` after it ends the empty list of interfaces.
  std::string text = " cls 0 3 0 " + (c.parent ? "trf " + std::to_string(c.parent) : std::string("nil")) + " nil";
  for (int index : c.methods) {
    // Writes one `cdd` for each method, in the order given. The six numbers after `pro` end with
    // the method's index, and the seven `nil` after `trf` are the code's remaining fields, empty
    // locals and body included.
    text += " cdd 0 0 nil nil pro 0 2 0 1 0 " + std::to_string(index) + " trf " + std::to_string(c.number) +
            " nil nil nil nil nil nil nil";
  }
  // The first of these eight `nil` ends the member list; the others leave the rest of the class
  // empty.
  return text + " nil nil nil nil nil nil nil nil";
}

// Every slot of each class's table, set or not, is its parent's unless one of its own methods took it; the
// tables hold slots anywhere from the first to the last, along chains with and without methods of their own.
TEST_F(Assembler, AClassInheritsEverySlotOfItsParentsTable) {
  // Class 4 shows how slots pass down: index 200 is its own, 1 and 3 come from class 2 by way of
  // class 3, which has no methods, and the last index comes from class 1. Class 2 took index 3
  // over from class 1, whose own table must still hold the older method.
  const std::vector<class_case> chain = {
      {1, 0, {3, kDispatchTableSize}},
      {2, 1, {1, 3}},  // a new slot, and one that overrides the parent's
      {3, 2, {}},
      {4, 3, {200}},
      {5, 0, {}},
      {6, 5, {2}},
      {7, 6, {9, 4, 17}},  // a table moved to a larger one twice, keeping what it holds
  };
  std::string text;
  for (const class_case& c : chain) text += Class_text(c);
  Start(text);
  std::vector<type_type*> types;
  std::vector<std::vector<code_type*>> expected;
  for (const class_case& c : chain) {
    SCOPED_TRACE(c.number);
    types.push_back(Assemble_type());
    type_type* type = types.back();
    ASSERT_NE(type->dispatch_table, nullptr);
    // Starts from a copy of the slots expected of the parent, so inheritance over several levels
    // builds up by itself. This needs a parent to stand before its children in chain.
    std::vector<code_type*> slots =
        c.parent ? expected[size_t(c.parent - 1)] : std::vector<code_type*>(kDispatchTableSize, nullptr);
    decl_type* member = type->member_decls;
    for (int index : c.methods) {
      // Member declarations link in reading order, and Class_text writes one for each method, so
      // member and index advance together.
      slots[size_t(index - 1)] = member->code;
      member = member->next;
    }
    expected.push_back(slots);
  }
  // The tables are checked only after the last class has been read. A child that wrote into its
  // parent's table would go unnoticed if each class were checked right after its own reading.
  for (size_t n = 0; n < chain.size(); ++n) {
    SCOPED_TRACE(n + 1);
    EXPECT_EQ(types[n]->dispatch_table->count, 0);
    for (int slot = 0; slot < kDispatchTableSize; ++slot) {
      // Unset slots are asked for as well. Class 5 has no methods, so the lookup must give null
      // for every index up to kDispatchTableSize, however small the table itself is.
      EXPECT_EQ(Get_virtual_method(types[n]->dispatch_table, slot + 1), expected[n][size_t(slot)]) << "slot " << slot + 1;
    }
  }
}

TEST_F(Assembler, EveryClassOfALargeProgramHasAnEmptyDispatchTableOfItsOwn) {
  // More classes than one chunk of the reader's tables holds.
  constexpr int kClasses = 5000;
  std::string decls;
  for (int i = 0; i < kClasses; ++i) decls += "\ntyd cls 0 1 0 nil nil nil nil nil nil nil nil nil nil";
  // Each `tyd` declaration holds one class, so declarations and types, the first and third counts,
  // are equal.
  const std::string counts = std::to_string(kClasses) + " 0 " + std::to_string(kClasses) + " 0 0 0 0 0 0 0 0 0";
  syntax_tree_type* tree = asmtest::Assemble_text(Program(counts, "\nnil" + decls + "\nnil\nnil"));
  std::set<const dispatch_table_type*> tables;
  for (decl_type* decl = tree->decls; decl; decl = decl->next) {
    const dispatch_table_type* table = decl->type->dispatch_table;
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->count, 0);
    tables.insert(table);
  }
  // The set keeps each address once, so its size equals the number of classes only if no two
  // classes share a table.
  EXPECT_EQ(tables.size(), size_t(kClasses));
}

// Enough classes for the reader's node blocks to be faulted in beside it, each taking a full table through its
// last slot: the tables fill the chunk made for them before the reading and go on into further chunks.
TEST_F(Assembler, TheFullTablesOfALargeProgramAreEachTheirOwnAndKeepTheirMethod) {
  constexpr int kClasses = 20000;
  std::string decls;
  for (int i = 1; i <= kClasses; ++i) {
    // The method takes the highest index, which makes the table grow to full capacity at once. Its
    // `trf` names the class by i, hence the loop from 1.
    decls += "\ntyd cls 0 3 0 nil nil cdd 0 0 nil nil pro 0 2 0 1 0 " + std::to_string(kDispatchTableSize) + " trf " +
             std::to_string(i) + " nil nil nil nil nil nil nil nil nil nil nil nil nil nil nil";
  }
  // Two declarations for each class, the `tyd` and the `cdd` of its method, make 40000, next to
  // 20000 codes and 20000 types.
  const std::string counts = std::to_string(2 * kClasses) + " " + std::to_string(kClasses) + " " +
                             std::to_string(kClasses) + " 0 0 0 0 0 0 0 0 0";
  syntax_tree_type* tree = asmtest::Assemble_text(Program(counts, "\nnil" + decls + "\nnil\nnil"));
  std::map<uintptr_t, uintptr_t> spans;  // the bytes of each table, by first byte
  int classes = 0;
  for (decl_type* decl = tree->decls; decl; decl = decl->next, ++classes) {
    const dispatch_table_type* table = decl->type->dispatch_table;
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->capacity, kDispatchTableSize);
    ASSERT_EQ(Get_virtual_method(table, kDispatchTableSize), decl->type->member_decls->code) << classes;
    uintptr_t first = reinterpret_cast<uintptr_t>(table);
    // The length comes from the table's capacity, not from the size of its type, so the span
    // covers what this particular table occupies.
    spans[first] = first + Dispatch_table_bytes(table->capacity);
  }
  EXPECT_EQ(classes, kClasses);
  // Fails if two classes share a table, and stops the test before the loop below, which needs at
  // least one span to step on from.
  ASSERT_EQ(spans.size(), size_t(kClasses));
  // The map is sorted by first byte, so comparing neighbours is enough: if each table ends no
  // later than the next one starts, no two of them overlap.
  for (auto span = spans.begin(), next = std::next(span); next != spans.end(); span = next++) {
    ASSERT_LE(span->second, next->first) << "tables overlap";
  }
}

TEST_F(Assembler, AClassListsItsInterfacesWithTheirOffsets) {
  // The first two classes have only empty lists, so the third can name them as types 1 and 2. Each
  // of its interfaces is a type reference followed by a method offset, and a `nil` ends the list.
  Start("cls 0 1 3 nil nil nil nil nil nil nil nil nil nil "
        "cls 0 1 3 nil nil nil nil nil nil nil nil nil nil "
        "cls 0 2 0 nil trf 1 4 trf 2 9 nil nil nil nil nil nil nil nil nil");
  type_type* i1 = Assemble_type();
  type_type* i2 = Assemble_type();
  type_type* c = Assemble_type();
  type_reference_type* first = c->interfaces;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->type, i1);
  EXPECT_EQ(first->method_offset, 4);
  ASSERT_NE(first->next, nullptr);
  EXPECT_EQ(first->next->type, i2);
  EXPECT_EQ(first->next->method_offset, 9);
  EXPECT_EQ(first->next->next, nullptr);
}

TEST_F(Assembler, ANestedIdentifierTakesTwoExpressionNumbers) {
  // `nid 2 1 5` gives the static levels, the dynamic levels and the offset of a local identifier
  // that has no mnemonic of its own in the text. That identifier still takes number 2, so `ili 7`
  // becomes 3. A header's expression count must include both nodes.
  Start("nid 2 1 5 ili 7 erf 2 erf 3");
  expr_type* nested = Assemble_expr();
  EXPECT_EQ(nested->asm_index, 1);
  EXPECT_EQ(nested->nested_id.static_levels, 2);
  EXPECT_EQ(nested->nested_id.dynamic_levels, 1);
  expr_type* local = nested->nested_id.local;
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->kind, local_identifier);
  EXPECT_EQ(local->local_offset, 5);
  EXPECT_EQ(local->asm_index, 2);
  expr_type* seven = Assemble_expr();
  EXPECT_EQ(seven->asm_index, 3);
  EXPECT_EQ(Assemble_expr(), local);
  EXPECT_EQ(Assemble_expr(), seven);
}

TEST_F(Assembler, ACharCaseStatementFillsTheEntriesOfItsValues) {
  Start("ccs ili 1 cse 65 nil nop nil cse 66 nil nil nil nil nil");
  stmt_type* stmt = Assemble_stmt();
  ASSERT_EQ(stmt->kind, case_char_stmt);
  switch_array_type* table = stmt->case_of.case_table;
  ASSERT_NE(table, nullptr);
  for (int value = 0; value < kSwitchArraySize; ++value) {
    // Value 66 has no statements, yet its entry is set: a null entry means that no case names the
    // value, not that the case is empty.
    EXPECT_EQ(table->cases[value] != nullptr, value == 65 || value == 66) << value;
  }
  EXPECT_EQ(table->cases[65]->stmts->kind, null_stmt);
  case_constant_type* constant = stmt->case_of.case_constants;
  ASSERT_NE(constant, nullptr);
  EXPECT_EQ(constant->value, 65);
  EXPECT_EQ(constant->expr, nullptr);
  EXPECT_EQ(constant->next->value, 66);
  EXPECT_EQ(constant->next->next, nullptr);
}

TEST_F(Assembler, ALaterCaseOfTheSameValueReplacesTheEntry) {
  Start("ces ili 1 cse 0 nil nop nil cse 0 nil rtn nil nil nil nil");
  stmt_type* stmt = Assemble_stmt();
  EXPECT_EQ(stmt->case_of.case_table->cases[0]->stmts->kind, return_stmt);
  // Both constants stay in the list although the table holds one entry for the value, so the list
  // and the table need not match one to one.
  EXPECT_EQ(stmt->case_of.case_constants->next->value, 0);
}

TEST_F(Assembler, CaseValuesOutsideTheTableAreInvalid) {
  for (const char* value : {"300", "257", "-1"}) {
    Start(std::string("ccs ili 1 cse ") + value + " nil nil nil nil nil");
    EXPECT_TRUE(Invalid([] { Assemble_stmt(); })) << value;
  }
  // 256 is the highest value accepted and 257 the lowest refused, so the table has one entry more
  // than a byte has values.
  Start("ccs ili 1 cse 256 nil nil nil nil nil");
  EXPECT_NE(Assemble_stmt()->case_of.case_table->cases[256], nullptr);
  Start("ccs ili 1 nop nil nil");
  EXPECT_TRUE(Invalid([] { Assemble_stmt(); }));  // another mnemonic where a case constant must stand
}

// A shape code (1) and a verb code (2), each of implementation 1.
const char* const kCodes = "obj 1 0 0 0 0 0 nil nil nil nil nil nil pro 1 0 0 0 0 0 nil nil nil nil nil nil ";

TEST_F(Assembler, AShapeCallReadsATrailingStatement) {
  Start(std::string(kCodes) + "sms crf 1 nil nil nil nil nil nil"  // a shape call, whose trailing statement is
                              " sms crf 1 nil nil nil nil nil nil nil"  // a shape call with "nil" for its own
                              " sms crf 2 nil nil nil nil nil nil ina nil nil");
  // The codes are read first because what follows a call depends on the kind of the code that
  // `crf` names: `obj` brings a trailing statement, `pro` does not.
  Assemble_code();
  Assemble_code();
  stmt_type* with_shader = Assemble_stmt();
  stmt_type* verb_call = Assemble_stmt();
  ASSERT_NE(with_shader->method.shader_data, nullptr);
  // The trailing statement is a full call to the same shape code, so it reads a trailing field of
  // its own; its `nil` ends the nesting.
  stmt_type* shader = with_shader->method.shader_data->shader_stmt;
  ASSERT_NE(shader, nullptr);
  EXPECT_EQ(shader->kind, static_method_stmt);
  EXPECT_EQ(shader->method.shader_data, nullptr);  // "nil": no shader data
  EXPECT_EQ(with_shader->method.shader_data->edge_shader_stmt, nullptr);
  EXPECT_EQ(verb_call->method.shader_data, nullptr);  // a verb call has no trailing statement
  EXPECT_EQ(Assemble_stmt()->kind, integer_assign);
}

// Classes: P (own fields) <- Q (own fields) <- R (no own fields) <- S (own fields), and struct assignments.
const char* const kCopyClasses =
    "cls 0 2 0 nil nil nil nil ind 0 0 nil nil nil nil nil nil nil nil "
    "cls 0 3 0 trf 1 nil nil nil ind 0 0 nil nil nil nil nil nil nil nil "
    "cls 0 3 0 trf 2 nil nil nil nil nil nil nil nil nil "
    "cls 0 4 0 trf 3 nil nil nil ind 0 0 nil nil nil nil nil nil nil nil ";

TEST_F(Assembler, AStructAssignmentMarksTheClassAndItsAncestorsWithFields) {
  Start(std::string(kCopyClasses) + "ras nil nil trf 2");
  type_type* p = Assemble_type();
  type_type* q = Assemble_type();
  type_type* r = Assemble_type();
  type_type* s = Assemble_type();
  // `trf 2` names Q. The mark goes from the named class up through its parents, and R and S, which
  // derive from Q, stay unmarked.
  Assemble_stmt();
  EXPECT_TRUE(q->copyable);
  EXPECT_TRUE(p->copyable);
  EXPECT_FALSE(r->copyable);
  EXPECT_FALSE(s->copyable);
}

TEST_F(Assembler, AClassWithoutOwnFieldsMarksOnlyItsAncestors) {
  Start(std::string(kCopyClasses) + "ras nil nil trf 3");
  type_type* p = Assemble_type();
  type_type* q = Assemble_type();
  type_type* r = Assemble_type();
  // S is not examined, but it has to be read for the reader to reach `ras`.
  Assemble_type();
  Assemble_stmt();
  // R has no fields of its own and stays unmarked, but the walk does not stop there: Q and P above
  // it are still marked.
  EXPECT_FALSE(r->copyable);
  EXPECT_TRUE(q->copyable);
  EXPECT_TRUE(p->copyable);
}

TEST_F(Assembler, ABoundsListReadsItsDimensionsAndNotItsNumber) {
  Start("abl 2 sab 0 9 sab 1 4 nil");
  array_bounds_list_type* list = Assemble_array_bounds_list();
  EXPECT_EQ(list->count, 2);
  ASSERT_NE(list->head, nullptr);
  EXPECT_EQ(list->head->min, 0);
  EXPECT_EQ(list->head->max, 9);
  EXPECT_EQ(list->tail->min, 1);
  EXPECT_EQ(list->tail->max, 4);
  EXPECT_EQ(list->tail->prev, list->head);
  // The text announces 7 dimensions and holds one. The count follows the `sab` entries read, so a
  // wrong number here goes unreported, unlike the number of an index list.
  Start("abl 7 sab 0 9 nil");
  EXPECT_EQ(Assemble_array_bounds_list()->count, 1);  // the number is not kept
}

TEST_F(Assembler, ASubrangeExpressionLinksItsBoundsToItsOpenIndices) {
  // Of the three indices, the first has an expression and the other two are open (`idx nil`). Open
  // indices pair with dimensions in order: the second index gets bounds 1 to 5 and the third 2 to
  // 6, while the first gets none.
  Start("ias ail 3 idx ili 1 idx nil idx nil nil abl 2 sab 1 5 sab 2 6 nil gid 1 nil");
  expr_type* subrange = Assemble_expr();
  ASSERT_EQ(subrange->kind, integer_array_subrange);
  array_index_type* first = subrange->subrange.indices->head;
  array_index_type* open1 = first->next;
  array_index_type* open2 = open1->next;
  array_bounds_type* dim1 = subrange->subrange.bounds->head;
  EXPECT_EQ(first->bounds, nullptr);
  EXPECT_EQ(open1->bounds, dim1);
  EXPECT_EQ(dim1->index, open1);
  EXPECT_EQ(open2->bounds, dim1->next);
  EXPECT_EQ(subrange->subrange.array->global_index, 1);
}

TEST_F(Assembler, MoreIndicesThanTheListHoldsAreInvalid) {
  Start("ail 1 idx nil idx nil nil");
  EXPECT_TRUE(Invalid([] { Assemble_array_index_list(); }));
}

TEST_F(Assembler, BuiltInStatementsAndInstructions) {
  Start("bis stw nla bis nlw nil blw nil nlr nil nil");
  stmt_type* write = Assemble_stmt();
  EXPECT_EQ(write->built_in.instruct->kind, string_write_inst);
  EXPECT_EQ(write->built_in.instruct->expr->kind, nil_array);
  EXPECT_EQ(Assemble_stmt()->built_in.instruct->expr, nullptr);
  instruct_type* list = Assemble_instructs();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->kind, boolean_write);
  EXPECT_EQ(list->next->kind, read_newline);
  // The list was read on its own and no statement holds it, so the test frees it.
  Free_instructs(&list);
}

TEST_F(Assembler, ReadsAgainAfterAllHashTablesWereFreed) {
  asmtest::Assemble_text(Program("0 0 0 1 0 0 0 0 0 0 0 0", "\nnil\nnil\nnop\nnil"));
  Free_syntax_tree_attributes();  // frees every hash table, the mnemonic tables too
  syntax_tree_type* tree = asmtest::Assemble_text(Program("0 0 0 1 0 0 0 0 0 0 0 0", "\nnil\nnil\nrtn\nnil"));
  EXPECT_EQ(tree->stmts->kind, return_stmt);
}

TEST_F(Assembler, LiteralsKeepTheirValues) {
  // 300 does not fit a byte and keeps its low eight bits, 300 - 256 = 44, while 70000 is kept
  // whole although it exceeds 16 bits. The fractions have 9 and 17 significant digits, enough to
  // give back a float and a double exactly, so comparing for equality is right.
  Start("cli -56 yli 300 sli 70000 lli -5 fli 0.100000001 dli 0.10000000000000001 mli 1 -2 vli 1 2 3");
  EXPECT_EQ(Assemble_expr()->char_value, char(-56));
  EXPECT_EQ(Assemble_expr()->byte_value, 44);
  EXPECT_EQ(Assemble_expr()->short_value, 70000);
  EXPECT_EQ(Assemble_expr()->long_value, -5);
  EXPECT_EQ(Assemble_expr()->scalar_value, 0.1f);
  EXPECT_EQ(Assemble_expr()->double_value, 0.1);
  expr_type* complex = Assemble_expr();
  EXPECT_EQ(complex->complex_value.imaginary, -2.0f);
  expr_type* vector = Assemble_expr();
  EXPECT_EQ(vector->vector_value.z, 3.0f);
}

// ---- the reader's memory limit ----

// Reads a whole program text under a memory limit.
syntax_tree_type* Assemble_with_limit(const std::string& text, int64_t limit) {
  asmtest::Set_input(text);
  Init_assembler();
  // Has to come after Init_assembler, which puts the default limit back.
  Set_asm_memory_limit(limit);
  syntax_tree_type* tree = Assemble();
  Bytecode_Close_file();
  return tree;
}

std::string Repeated(const std::string& text, int64_t times) {
  std::string out;
  for (int64_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST_F(Assembler, CountsWhoseBlocksPassTheMemoryLimitAreRefusedBeforeAnyIsMade) {
  // 920 000 codes and as many types: each block alone is under the limit, the two together over it.
  constexpr uint64_t kEach = 920000;
  // These two checks pin the premise. If the record sizes or the limit change so that it no longer
  // holds, the test stops here instead of passing or failing for another reason.
  ASSERT_LT(kEach * sizeof(code_type), uint64_t(kMaxAsmMemory));
  ASSERT_GT(kEach * (sizeof(code_type) + sizeof(type_type)), uint64_t(kMaxAsmMemory));
  // Text enough for every node's mnemonic, so that only the memory refuses the counts.
  std::string text = Program("0 920000 920000 0 0 0 0 0 0 0 0 0", "\n" + std::string(3 * 2 * kEach + 16, ' '));
  EXPECT_TRUE(Invalid([&] { asmtest::Assemble_text(text); }));
  // A length of 0 for each block shows that the counts are added up before anything is allocated;
  // otherwise the codes, which fit by themselves, would already have their block.
  for (int block = 0; block < kAsmBlocks; ++block) EXPECT_EQ(Asm_block_length(asm_block_type(block)), 0) << block;
}

TEST_F(Assembler, TheMemoryLimitCountsTheNodeBlocks) {
  constexpr int64_t kStatements = 1000;
  const std::string text =
      Program("0 0 0 1000 0 0 0 0 0 0 0 0", "\nnil\nnil\n" + Repeated("nop ", kStatements) + "nil");
  const int64_t nodes = kStatements * int64_t(sizeof(stmt_type));
  // The bare size of the 1000 statement records is too little, and a quarter more is enough. What
  // the reader charges for this text therefore lies between the two.
  EXPECT_TRUE(Invalid([&] { Assemble_with_limit(text, nodes); }));
  syntax_tree_type* tree = Assemble_with_limit(text, nodes + nodes / 4);
  int64_t read = 0;
  for (stmt_type* stmt = tree->stmts; stmt; stmt = stmt->next) ++read;
  EXPECT_EQ(read, kStatements);
  // A limit of 0 refuses the text; it does not mean that there is no limit.
  EXPECT_TRUE(Invalid([&] { Assemble_with_limit(text, 0); }));
  EXPECT_NE(asmtest::Assemble_text(text), nullptr) << "Init_assembler restores the limit";
}

TEST_F(Assembler, RecordsHungOnNodesCountAgainstTheMemoryLimit) {
  // Fragments, whose node blocks are made without the limit: only the records count. least is what the
  // records' pointers alone take; the records with the allocator's share take more.
  constexpr int64_t kPointer = int64_t(sizeof(void*));
  const std::string interface_class = "cls 0 1 3 nil nil nil nil nil nil nil nil nil nil ";
  struct Case {
    const char* what;
    std::string fragment;
    std::function<void()> read;
    int64_t least;
  };
  // The least figures count pointers. The case constants come to one switch table plus 64 times 5
  // pointers, the interfaces to one full dispatch table for each of two classes plus 64 times 2. A
  // class without methods is charged a full table as well, as the second case shows.
  const Case cases[] = {
      {"case table", "ccs nil nil nil nil", [] { Assemble_stmt(); }, kSwitchArraySize * kPointer},
      {"dispatch table", interface_class, [] { Assemble_type(); }, kDispatchTableSize * kPointer},
      {"instructions", Repeated("bis nlw nil ", 64) + "nil", [] { Assemble_stmts(); }, 64 * 2 * kPointer},
      {"case constants", "ccs nil" + Repeated(" cse 1 nil nil", 64) + " nil nil nil", [] { Assemble_stmt(); },
       (kSwitchArraySize + 64 * (2 + 3)) * kPointer},
      {"interfaces", interface_class + "cls 0 2 0 nil" + Repeated(" trf 1 0", 64) + Repeated(" nil", 9),
       [] {
         Assemble_type();
         Assemble_type();
       },
       (2 * kDispatchTableSize + 64 * 2) * kPointer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(c.fragment);
    Set_asm_memory_limit(c.least);
    EXPECT_TRUE(Invalid(c.read));
    Start(c.fragment);
    // Twice the pointers plus 4096 bytes leaves room for the other fields and the allocator's
    // share. If a record grows a lot, this upper figure is the one to look at.
    Set_asm_memory_limit(2 * c.least + 4096);
    EXPECT_FALSE(Invalid(c.read));
  }
}

// A class whose methods arrive in rising order moves its table to larger ones (5, 10, 20, ... 160, 256 slots):
// the tables it leaves behind count against the limit too, beyond the full table that each class is charged.
TEST_F(Assembler, DispatchTablesOutgrownWhileReadingCountAgainstTheMemoryLimit) {
  // Each index is one past the capacity reached before it: 5 slots, then 6 needs 10, 11 needs 20,
  // and so on until 161 needs the full 256. The tables left behind hold 5 + 10 + 20 + 40 + 80 +
  // 160 = 315 slots together, more than a full table.
  const std::string growing = Class_text({1, 0, {5, 6, 11, 21, 41, 81, 161}});
  // As many methods, whose first takes the full table at once.
  const std::string full = Class_text({1, 0, {kDispatchTableSize, 6, 11, 21, 41, 81, 161}});
  int64_t limit = int64_t(sizeof(dispatch_table_type)) * 3 / 2;
  Start(full);
  Set_asm_memory_limit(limit);
  // The control case: seven methods as in the growing class, but no table is outgrown. It shows
  // that the refusal below comes from the tables left behind and not from the methods' records.
  ASSERT_FALSE(Invalid([] { Assemble_type(); })) << "one full table and the methods' records fit";
  Start(growing);
  Set_asm_memory_limit(limit);
  EXPECT_TRUE(Invalid([] { Assemble_type(); }));
  Start(growing);
  // Now 4.5 full tables, well above the 256 + 315 = 571 slots, about 2.2 tables, that the growing
  // class is charged for.
  Set_asm_memory_limit(3 * limit);
  EXPECT_FALSE(Invalid([] { Assemble_type(); }));
}

}  // namespace
