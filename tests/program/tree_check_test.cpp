// The reader refuses hostile program texts as invalid data, and accepts the shared back references that real
// trees hold. Each text is a whole program read through Assemble.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "asm_test_support.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/stmts.h"
#include "program/tree_check.h"
#include "program/types.h"

namespace {

using asmtest::Invalid;
using asmtest::Program;

class TreeCheck : public asmtest::AsmTest {
 protected:
  // Whether the program (counts, then the root's data size and lists) is refused as invalid data.
  static bool Refused(const std::string& counts, const std::string& body) {
    std::string text = Program(counts, body);
    return Invalid([&text] { asmtest::Assemble_text(text); });
  }
  static syntax_tree_type* Read(const std::string& counts, const std::string& body) {
    return asmtest::Assemble_text(Program(counts, body));
  }
};

TEST_F(TreeCheck, AReferenceToANodeNeverReadIsInvalid) {
  // Four expressions counted, three read; the write names the fourth.
  EXPECT_TRUE(Refused("0 0 0 1 1 4 0 0 0 0 0 0", "\nnil\nnil\nbis inw iad ili 1 erf 4\nnil"));
  EXPECT_TRUE(Refused("1 0 0 1 0 0 0 0 0 0 0 0", "\nnil\nnil\nifp drf 1\nnil"));  // a declaration never read
  EXPECT_FALSE(Refused("0 0 0 1 1 3 0 0 0 0 0 0", "\nnil\nnil\nbis inw iad ili 1 ili 2\nnil"));
}

TEST_F(TreeCheck, AnExpressionThatIsItsOwnOperandIsInvalid) {
  EXPECT_TRUE(Refused("0 0 0 1 1 2 0 0 0 0 0 0", "\nnil\nnil\nbis inw iad erf 1 ili 1\nnil"));
  // Through a statement: a user function whose argument contains the function expression itself.
  const std::string call = "\nnil\ncdd 0 0 gid 1 nil fun 1 0 0 1 1 0 nil nil nil nil nil nil nil"
                           "\nina gid 2 ufn sms crf 1 nil nil ina lid 1 ";
  EXPECT_TRUE(Refused("1 1 0 3 0 4 0 0 0 0 0 2", call + "erf 3 nil nil nil nil\nnil"));
  EXPECT_FALSE(Refused("1 1 0 3 0 5 0 0 0 0 0 2", call + "ili 3 nil nil nil nil\nnil"));
}

TEST_F(TreeCheck, CountsThatTheTextCannotHoldAreInvalid) {
  EXPECT_TRUE(Refused("2147483648 0 0 0 0 0 0 0 0 0 0 0", "\nnil\nnil\nnil"));
  EXPECT_TRUE(Refused("0 0 0 0 0 0 0 0 0 0 9223372036854775807 0", "\nnil\nnil\nnil"));
  EXPECT_TRUE(Refused("0 0 0 0 0 1000 0 0 0 0 0 0", "\nnil\nnil\nnil"));  // 1000 nodes in a few characters
  EXPECT_FALSE(Refused("0 0 0 0 0 3 0 0 0 0 0 0", "\nnil\nnil\nnil"));    // three nodes fit nine characters
}

TEST_F(TreeCheck, TwoBlanksWhereOneIsAllowedAreInvalid) {
  EXPECT_TRUE(Refused("0 0 0 1 1 1 0 0 0 0 0 0", "\nnil\nnil\nbis inw ili  1\nnil"));
  EXPECT_TRUE(Refused(" 0 0 0 0 0 0 0 0 0 0 0 0", "\nnil\nnil\nnil"));
}

TEST_F(TreeCheck, TheEndOfTheTextInsideAWordIsInvalid) {
  std::string text = "Orvantium 0.99\nbgn 0 0 0 1 1 1 0 0 0 0 0 0\nnil\nnil\nbis inw ili 12";
  EXPECT_TRUE(Invalid([&text] { asmtest::Assemble_text(text); }));
  text = "Orvantium 0.99\nbgn 0 0 0 1 1 1 0 0 0 0 0 0\nnil\nnil\nbis inw ili 12\x04 nil\nend";
  EXPECT_TRUE(Invalid([&text] { asmtest::Assemble_text(text); }));
}

TEST_F(TreeCheck, ACaseValueOf300IsInvalid) {
  EXPECT_TRUE(Refused("0 0 0 1 0 1 0 0 0 0 0 0", "\nnil\nnil\nccs cli 65 cse 300 nil nil nil nil nil\nnil"));
}

// A class (type 1) whose member is a method with the given method kind, index and class.
std::string Class_with_method(const std::string& method_kind, const std::string& index, const std::string& type) {
  return "\nnil\ntyd cls 0 2 0 nil nil cdd 0 0 nil nil pro 0 " + method_kind + " 0 1 0 " + index + " " + type +
         " nil nil nil nil nil nil nil nil nil nil nil nil nil nil nil\nnil\nnil";
}

TEST_F(TreeCheck, MethodIndicesAndClassesOfDynamicMethods) {
  const char* counts = "2 1 1 0 0 0 0 0 0 0 0 0";
  EXPECT_FALSE(Refused(counts, Class_with_method("2", "1", "trf 1")));
  EXPECT_FALSE(Refused(counts, Class_with_method("2", "256", "trf 1")));
  EXPECT_FALSE(Refused(counts, Class_with_method("2", "0", "trf 1")));
  EXPECT_TRUE(Refused(counts, Class_with_method("2", "257", "trf 1")));
  EXPECT_TRUE(Refused(counts, Class_with_method("0", "-1", "trf 1")));
  EXPECT_TRUE(Refused(counts, Class_with_method("3", "1", "nil")));  // a dynamic method with no class
  EXPECT_TRUE(Refused(counts, Class_with_method("4", "0", "nil")));
  EXPECT_TRUE(Refused(counts, Class_with_method("5", "0", "trf 1")));  // no such method kind
}

TEST_F(TreeCheck, AParentThatIsNotAClassIsInvalid) {
  const std::string classes =
      "\nnil\ntyd str 0 1 nil nil\ntyd cls 0 2 0 trf 1 nil nil nil nil nil nil nil nil nil\nnil\nnil";
  EXPECT_TRUE(Refused("2 0 2 0 0 0 0 0 0 0 0 0", classes));
  // A parent named before it is read: the chain could lead back to the class itself.
  EXPECT_TRUE(Refused("2 0 2 0 0 0 0 0 0 0 0 0",
                      "\nnil\ntyd cls 0 2 0 trf 2 nil nil nil nil nil nil nil nil nil"
                      "\ntyd cls 0 2 0 trf 1 nil nil nil nil nil nil nil nil nil\nnil\nnil"));
}

TEST_F(TreeCheck, CyclicInterfaceChainsAreInvalid) {
  EXPECT_TRUE(Refused("2 0 2 0 0 0 0 0 0 0 0 0",
                      "\nnil\ntyd cls 0 1 3 nil trf 2 0 nil nil nil nil nil nil nil nil nil"
                      "\ntyd cls 0 1 3 nil trf 1 0 nil nil nil nil nil nil nil nil nil\nnil\nnil"));
  EXPECT_FALSE(Refused("2 0 2 0 0 0 0 0 0 0 0 0",
                       "\nnil\ntyd cls 0 1 3 nil nil nil nil nil nil nil nil nil nil"
                       "\ntyd cls 0 1 0 nil trf 1 0 nil nil nil nil nil nil nil nil nil\nnil\nnil"));
}

TEST_F(TreeCheck, ANodeInTwoListsIsInvalid) {
  // The declaration list names its own first declaration again: its next would point at itself.
  EXPECT_TRUE(Refused("1 0 0 0 0 1 0 0 0 0 0 1", "\nnil\nind 0 0 gid 1 nil drf 1\nnil\nnil"));
  EXPECT_TRUE(Refused("0 0 0 1 0 0 0 0 0 0 0 0", "\nnil\nnil\nnop srf 1\nnil"));
  // A statement of one list named in a second list.
  EXPECT_TRUE(Refused("0 0 0 2 0 1 0 0 0 0 0 0", "\nnil\nnil\nnop wle tru nil srf 1 nil\nnil"));
  // A node named in a list before it is read.
  EXPECT_TRUE(Refused("0 0 0 2 0 0 0 0 0 0 0 0", "\nnil\nnil\nsrf 2 nop\nnil"));
}

TEST_F(TreeCheck, NestingBeyondTheLimitIsInvalid) {
  auto nested = [](int depth) {
    std::string body = "\nnil\nnil\nbis blw";
    for (int i = 0; i < depth; ++i) body += " not";
    return body + " tru\nnil";
  };
  auto counts = [](int depth) { return "0 0 0 1 1 " + std::to_string(depth + 1) + " 0 0 0 0 0 0"; };
  EXPECT_FALSE(Refused(counts(900), nested(900)));
  EXPECT_TRUE(Refused(counts(5000), nested(5000)));
}

TEST_F(TreeCheck, AChainOfSharedOperandsBeyondTheLimitIsInvalid) {
  // The elements of a string: each implicit expression names the next, so they are read one by one and
  // evaluated as one chain.
  auto chain = [](int length) {
    std::string body = "\nnil\nnil\nbis stw cax nil";
    for (int i = 2; i < length + 2; ++i) body += "\nimx erf " + std::to_string(i + 1);
    return body + "\ncli 0\nnil\nnil";
  };
  auto counts = [](int length) { return "0 0 0 1 1 " + std::to_string(length + 2) + " 0 0 0 0 0 0"; };
  EXPECT_FALSE(Refused(counts(100), chain(100)));
  EXPECT_TRUE(Refused(counts(kMaxTreeDepth + 10), chain(kMaxTreeDepth + 10)));
}

// Statements of nested negations, each but the last ending in a reference to the outermost negation of the
// next: one chain of operands through them all, whose last part names nothing by reference.
std::string Negation_chain(const std::vector<int>& nests) {
  std::string body = "\nnil\nnil";
  int first = 1;
  for (size_t i = 0; i < nests.size(); ++i) {
    body += "\nbis blw";
    for (int n = 0; n < nests[i]; ++n) body += " not";
    first += nests[i];
    body += i + 1 < nests.size() ? " erf " + std::to_string(first) : " tru";
  }
  return body + "\nnil";
}

std::string Negation_chain_counts(const std::vector<int>& nests) {
  int exprs = 1;
  for (int nest : nests) exprs += nest;
  return "0 0 0 " + std::to_string(nests.size()) + " " + std::to_string(nests.size()) + " " + std::to_string(exprs) +
         " 0 0 0 0 0 0";
}

TEST_F(TreeCheck, AChainThroughReferencesIsAsDeepAsAllItsParts) {
  // The limit is met exactly whether the part without references comes last or first.
  for (const std::vector<int>& nests : {std::vector<int>{800, 800, 800, 800, 799}, {799, 800, 800, 800, 800}}) {
    EXPECT_FALSE(Refused(Negation_chain_counts(nests), Negation_chain(nests)));
  }
  for (const std::vector<int>& nests : {std::vector<int>{800, 800, 800, 800, 800}, {800, 800, 800, 800, 801}}) {
    EXPECT_TRUE(Refused(Negation_chain_counts(nests), Negation_chain(nests)));
  }
}

// The same chain written the other way round: each statement but the first ends in a reference to the
// outermost negation of the one before, which the reader has closed already.
std::string Backward_negation_chain(const std::vector<int>& nests) {
  std::string body = "\nnil\nnil";
  int previous = 0;  // the outermost negation of the statement before
  int next = 1;      // the number of the next expression read
  for (size_t i = 0; i < nests.size(); ++i) {
    body += "\nbis blw";
    for (int n = 0; n < nests[i]; ++n) body += " not";
    body += i == 0 ? " tru" : " erf " + std::to_string(previous);
    previous = next;
    next += nests[i] + (i == 0 ? 1 : 0);
  }
  return body + "\nnil";
}

TEST_F(TreeCheck, AChainThroughReferencesToClosedOperandsIsAsDeepAsAllItsParts) {
  // Short parts, whose heights the reader adds up, and long ones, whose sum it leaves to the full walk.
  for (int part : {400, 800}) {
    SCOPED_TRACE(part);
    std::vector<int> nests(kMaxTreeDepth / part, part);
    nests.back() -= 1;
    EXPECT_FALSE(Refused(Negation_chain_counts(nests), Backward_negation_chain(nests)));
    nests.back() += 1;
    EXPECT_TRUE(Refused(Negation_chain_counts(nests), Backward_negation_chain(nests)));
    nests.back() += 1;
    EXPECT_TRUE(Refused(Negation_chain_counts(nests), Backward_negation_chain(nests)));
  }
}

TEST_F(TreeCheck, LongListsAreNotDeep) {
  std::string body = "\nnil\nnil";
  for (int i = 0; i < 20000; ++i) body += "\nnop";
  syntax_tree_type* tree = Read("0 0 0 20000 0 0 0 0 0 0 0 0", body + "\nnil");
  int count = 0;
  for (stmt_type* stmt = tree->stmts; stmt; stmt = stmt->next) ++count;
  EXPECT_EQ(count, 20000);
}

TEST_F(TreeCheck, AnElementNamingAnEarlierElementOfItsListIsInvalid) {
  // The string's elements run on from the character to the element that names it: a walk of the list
  // meets the character again.
  EXPECT_TRUE(Refused("0 0 0 1 1 4 0 0 0 0 0 0", "\nnil\nnil\nbis stw cax nil\ncli 0\nimx erf 2\nnil\nnil"));
  EXPECT_FALSE(Refused("0 0 0 1 1 4 0 0 0 0 0 0", "\nnil\nnil\nbis stw cax nil\nimx erf 3\ncli 0\nnil\nnil"));
}

TEST_F(TreeCheck, AnOperandNamedAsAListElementCanCloseACycle) {
  // The literal under the first statement's negations joins the string's list; an element after it that
  // names the outer negation closes the chain negation, negation, literal, element, negation.
  const std::string negations = "\nnil\nnil\nbis blw not not tru\nbis stw cax nil erf 3 ";
  EXPECT_TRUE(Refused("0 0 0 2 2 5 0 0 0 0 0 0", negations + "imx erf 1 nil\nnil"));
  EXPECT_FALSE(Refused("0 0 0 2 2 5 0 0 0 0 0 0", negations + "cli 0 nil\nnil"));
}

TEST_F(TreeCheck, ABreakNamingItsEnclosingLoopIsValid) {
  syntax_tree_type* tree = Read("0 0 0 3 0 1 0 0 0 0 0 0", "\nnil\nnil\nwle tru nil brk srf 1 ctu srf 1 nil\nnil");
  stmt_type* loop = tree->stmts;
  EXPECT_EQ(loop->block.stmts->jump.loop, loop);
  EXPECT_EQ(loop->block.stmts->next->jump.loop, loop);
  // A break must name a loop.
  EXPECT_TRUE(Refused("0 0 0 2 0 0 0 0 0 0 0 0", "\nnil\nnil\nnop brk srf 1\nnil"));
}

TEST_F(TreeCheck, ALoopInACodeCountingWithAGlobalDeclaredBeforeItIsValid) {
  // The globals' list runs on from the counter's declaration to the code declaration that holds the loop.
  const std::string loops[] = {"for drf 1 ili 1 ili 3 nil nil", "fel drf 1 gid 1 gid 1 nil nil"};
  for (const std::string& loop : loops) {
    std::string global = loop[1] == 'o' ? "ind 0 0 gid 1 nil" : "std 0 0 gid 1 nil nil";
    syntax_tree_type* tree = Read("2 1 0 2 0 4 0 0 0 0 0 3", "\nnil\n" + global +
                                                               "\ncdd 0 0 gid 2 nil pro 0 0 0 0 0 0 nil nil nil nil nil"
                                                               " nil nil " + loop + " nil\nnil\nsms crf 1 nil nil nil nil nil nil\nnil");
    stmt_type* body = tree->decls->next->code->body_stmts;
    EXPECT_EQ(body->kind, loop[1] == 'o' ? for_loop : for_each_list);
  }
}

// A global integer whose initialiser calls a verb written in full there; then, with with_owner, the code
// declaration that owns that verb and names it by reference.
std::string Code_met_at_a_call(bool with_owner) {
  std::string body = "\nnil\nind 1 0 gid 1 sms pro 1 0 0 0 0 0 nil nil nil nil nil nil nil nil nil nil nil nil";
  if (with_owner) body += "\ncdd 1 0 gid 2 nil crf 1";
  return body + "\nnil\nnil";
}

TEST_F(TreeCheck, ACodeWrittenInFullAtACallAndNamedByItsDeclarationIsValid) {
  syntax_tree_type* tree = Read("2 1 0 1 0 2 0 0 0 0 0 3", Code_met_at_a_call(true));
  decl_type* owner = tree->decls->next;
  code_type* code = tree->decls->data.init_stmt->method.code;
  EXPECT_EQ(owner->code, code);
  EXPECT_EQ(code->decl, owner);
  // A code that no declaration owns is refused: its native row and its name come from that declaration.
  EXPECT_TRUE(Refused("2 1 0 1 0 2 0 0 0 0 0 3", Code_met_at_a_call(false)));
}

TEST_F(TreeCheck, OperandsOfTheWrongKindAreInvalid) {
  // A field access whose field is not a field identifier.
  EXPECT_TRUE(Refused("0 0 0 1 1 3 0 0 0 0 0 0", "\nnil\nnil\nbis inw sdr gid 1 ili 2\nnil"));
  EXPECT_FALSE(Refused("0 0 0 1 1 3 0 0 0 0 0 0", "\nnil\nnil\nbis inw sdr gid 1 fid 2\nnil"));
  // A user function whose call is not a method call.
  EXPECT_TRUE(Refused("0 0 0 2 1 1 0 0 0 0 0 0", "\nnil\nnil\nbis inw ufn nop\nnil"));
  // A static struct declaration of an enumeration type.
  EXPECT_TRUE(Refused("2 0 1 0 0 1 0 0 0 0 0 0", "\nnil\ntyd enm\nssd 0 0 gid 1 nil trf 1\nnil\nnil"));
  // A struct whose base expression is not a struct base, into which the interpreter stores its instance.
  EXPECT_TRUE(Refused("1 0 1 0 0 1 0 0 0 0 0 0", "\nnil\ntyd str 0 1 ili 1 nil\nnil\nnil"));
  EXPECT_FALSE(Refused("1 0 1 0 0 1 0 0 0 0 0 0", "\nnil\ntyd str 0 1 sbs trf 1 nil\nnil\nnil"));
  // A dynamic call whose receiver statements do not assign the receiver.
  EXPECT_TRUE(Refused("0 0 0 1 0 0 0 0 0 0 0 0", "\nnil\nnil\ndms nil nil nil nil nil nil nil\nnil"));
}

// A program of many statements, each a write of a field access, with one more statement after them (or before
// them, when first).
std::string Many_field_writes(int count, const std::string& last, bool first = false) {
  std::string writes;
  for (int i = 0; i < count; ++i) writes += "\nbis inw sdr gid 1 fid 2";
  std::string body = first ? "\n" + last + writes : writes + "\n" + last;
  return "\nnil\nnil" + body + "\nnil";
}

TEST_F(TreeCheck, EveryExpressionOfALargeTreeIsCheckedWhicheverPartFindsTheFault) {
  // Enough expressions for their rules to run beside the rest of the check, which then takes runs of them too:
  // a fault in an expression (in the first run or the last), one in a statement and a cycle are each refused,
  // and a fault found beside the rest waits for it.
  constexpr int kWrites = 30000;
  struct Case {
    const char* name;
    int stmts;
    int exprs;
    std::string last;
    bool refused;
    bool first = false;  // the statement comes before the writes: its expressions are the first ones checked
  };
  const Case cases[] = {
      {"valid", 1, 3, "bis inw sdr gid 1 fid 2", false},
      {"a field that is no field", 1, 3, "bis inw sdr gid 1 ili 2", true},
      {"a field that is no field, first", 1, 3, "bis inw sdr gid 1 ili 2", true, true},
      {"a user function without a method call", 2, 1, "bis inw ufn nop", true},
      {"a break outside a loop", 1, 0, "brk srf 1", true},
      {"an expression that is its own operand", 1, 2, "bis inw iad erf " + std::to_string(3 * kWrites + 1) + " ili 1",
       true},
  };
  for (const Case& c : cases) {
    std::string counts = "0 0 0 " + std::to_string(kWrites + c.stmts) + " " + std::to_string(kWrites + 1) + " " +
                         std::to_string(3 * kWrites + c.exprs) + " 0 0 0 0 0 0";
    EXPECT_EQ(Refused(counts, Many_field_writes(kWrites, c.last, c.first)), c.refused) << c.name;
  }
}

}  // namespace
