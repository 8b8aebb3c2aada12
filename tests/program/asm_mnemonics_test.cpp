// Every mnemonic of every node family reads a node of its kind from a minimal text; the mnemonics are those
// the applet format publishes, and the fields of each kind are written out here from its reading rules.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "asm_test_support.h"
#include "program/arrays.h"
#include "program/asm_mnemonics.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"
#include "program/types.h"

namespace {

using asmtest::Invalid;

// The published mnemonic lists: "kind \"mnemonic\"" items separated by commas.
const char* const kStmtList =
    "0 \"nop\", 1 \"bla\", 2 \"cha\", 3 \"bya\", 4 \"sha\", 5 \"ina\", 6 \"lga\", 7 \"sca\", 8 \"dba\", "
    "9 \"cma\", 10 \"vca\", 11 \"apa\", 12 \"spa\", 13 \"pra\", 14 \"rfa\", 15 \"baa\", 16 \"caa\", "
    "17 \"yaa\", 18 \"haa\", 19 \"iaa\", 20 \"laa\", 21 \"faa\", 22 \"daa\", 23 \"xaa\", 24 \"vaa\", "
    "25 \"aaa\", 26 \"saa\", 27 \"taa\", 28 \"paa\", 29 \"raa\", 30 \"sba\", 31 \"bxa\", 32 \"cxa\", "
    "33 \"yxa\", 34 \"hxa\", 35 \"ixa\", 36 \"lxa\", 37 \"fxa\", 38 \"dxa\", 39 \"xxa\", 40 \"vxa\", "
    "41 \"axa\", 42 \"sxa\", 43 \"txa\", 44 \"pxa\", 45 \"rxa\", 46 \"sbx\", 47 \"ras\", 48 \"sbs\", "
    "49 \"sea\", 50 \"sxp\", 51 \"ift\", 52 \"ccs\", 53 \"ces\", 54 \"wle\", 55 \"for\", 56 \"foe\", "
    "57 \"flp\", 58 \"fel\", 59 \"brk\", 60 \"ctu\", 61 \"lbl\", 62 \"rtn\", 63 \"xit\", 64 \"rtb\", "
    "65 \"rtc\", 66 \"rty\", 67 \"rth\", 68 \"rti\", 69 \"rtl\", 70 \"rts\", 71 \"rtd\", 72 \"rtx\", "
    "73 \"rtv\", 74 \"rta\", 75 \"rtt\", 76 \"rtp\", 77 \"rtr\", 78 \"wth\", 79 \"dst\", 80 \"nss\", "
    "81 \"rdm\", 82 \"rnw\", 83 \"ifa\", 84 \"ifs\", 85 \"ifr\", 86 \"ifp\", 87 \"bis\", 88 \"sms\", "
    "89 \"dms\", 90 \"ims\", 91 \"pms\" ";

// Kind 0 and kinds 129 to 136 have no mnemonic, which leaves 235 - 8 = 227 items, the number the
// expression test asserts.
const char* const kExprList =
    "1 \"not\", 2 \"yng\", 3 \"sng\", 4 \"ing\", 5 \"lng\", 6 \"fng\", 7 \"dng\", 8 \"cng\", 9 \"vng\", "
    "10 \"aop\", 11 \"dop\", 12 \"yts\", 13 \"sti\", 14 \"itl\", 15 \"itf\", 16 \"ltf\", 17 \"ltd\", "
    "18 \"ftd\", 19 \"ftm\", 20 \"vcx\", 21 \"vcy\", 22 \"vcz\", 23 \"new\", 24 \"dim\", 25 \"min\", "
    "26 \"max\", 27 \"num\", 28 \"and\", 29 \"orr\", 30 \"aif\", 31 \"oif\", 32 \"beq\", 33 \"bne\", "
    "34 \"ceq\", 35 \"cne\", 36 \"yeq\", 37 \"yne\", 38 \"ylt\", 39 \"ygt\", 40 \"yle\", 41 \"yge\", "
    "42 \"yad\", 43 \"ysb\", 44 \"yml\", 45 \"ydv\", 46 \"ymd\", 47 \"seq\", 48 \"sne\", 49 \"slt\", "
    "50 \"sgt\", 51 \"sle\", 52 \"sge\", 53 \"sad\", 54 \"ssb\", 55 \"sml\", 56 \"sdv\", 57 \"smd\", "
    "58 \"ieq\", 59 \"ine\", 60 \"ilt\", 61 \"igt\", 62 \"ile\", 63 \"ige\", 64 \"iad\", 65 \"isb\", "
    "66 \"iml\", 67 \"idv\", 68 \"imd\", 69 \"leq\", 70 \"lne\", 71 \"llt\", 72 \"lgt\", 73 \"lle\", "
    "74 \"lge\", 75 \"lad\", 76 \"lsb\", 77 \"lml\", 78 \"ldv\", 79 \"lmd\", 80 \"feq\", 81 \"fne\", "
    "82 \"flt\", 83 \"fgt\", 84 \"fle\", 85 \"fge\", 86 \"fad\", 87 \"fsb\", 88 \"fml\", 89 \"fdv\", "
    "90 \"fex\", 91 \"deq\", 92 \"dne\", 93 \"dlt\", 94 \"dgt\", 95 \"dle\", 96 \"dge\", 97 \"dad\", "
    "98 \"dsb\", 99 \"dml\", 100 \"ddv\", 101 \"dex\", 102 \"meq\", 103 \"mne\", 104 \"mad\", 105 \"msb\", "
    "106 \"mml\", 107 \"mdv\", 108 \"veq\", 109 \"vne\", 110 \"vad\", 111 \"vsb\", 112 \"vvm\", "
    "113 \"vvd\", 114 \"vmd\", 115 \"vdp\", 116 \"vcp\", 117 \"vpl\", 118 \"vpn\", 119 \"vml\", "
    "120 \"vdv\", 121 \"ape\", 122 \"apn\", 123 \"spe\", 124 \"spn\", 125 \"peq\", 126 \"pne\", "
    "127 \"rfe\", 128 \"rfn\", 137 \"ptr\", 138 \"tqr\", 139 \"cmp\", 140 \"vtr\", 141 \"ufn\", "
    "142 \"bax\", 143 \"cax\", 144 \"yax\", 145 \"hax\", 146 \"iax\", 147 \"lax\", 148 \"fax\", "
    "149 \"dax\", 150 \"xax\", 151 \"vax\", 152 \"aax\", 153 \"sax\", 154 \"tax\", 155 \"pax\", "
    "156 \"rax\", 157 \"asx\", 158 \"ele\", 159 \"bdm\", 160 \"cdm\", 161 \"ydm\", 162 \"hdm\", "
    "163 \"idm\", 164 \"ldm\", 165 \"fdm\", 166 \"ddm\", 167 \"xdm\", 168 \"vdm\", 169 \"adm\", "
    "170 \"sdm\", 171 \"tdm\", 172 \"pdm\", 173 \"rdm\", 174 \"bdf\", 175 \"cdf\", 176 \"ydf\", "
    "177 \"hdf\", 178 \"idf\", 179 \"ldf\", 180 \"fdf\", 181 \"ddf\", 182 \"xdf\", 183 \"vdf\", "
    "184 \"adf\", 185 \"sdf\", 186 \"tdf\", 187 \"pdf\", 188 \"rdf\", 189 \"bas\", 190 \"cas\", "
    "191 \"yas\", 192 \"has\", 193 \"ias\", 194 \"las\", 195 \"fas\", 196 \"das\", 197 \"xas\", "
    "198 \"vas\", 199 \"aas\", 200 \"sas\", 201 \"tas\", 202 \"pas\", 203 \"ras\", 204 \"abs\", "
    "205 \"sex\", 206 \"snw\", 207 \"sdr\", 208 \"sos\", 209 \"fdr\", 210 \"fos\", 211 \"sbs\", "
    "212 \"tbs\", 213 \"gid\", 214 \"lid\", 215 \"nid\", 216 \"fid\", 217 \"its\", 218 \"nit\", "
    "219 \"imx\", 220 \"tru\", 221 \"fls\", 222 \"cli\", 223 \"eli\", 224 \"yli\", 225 \"sli\", "
    "226 \"ili\", 227 \"lli\", 228 \"fli\", 229 \"dli\", 230 \"mli\", 231 \"vli\", 232 \"nla\", "
    "233 \"nls\", 234 \"nlp\", 235 \"nlr\" ";

// In this and the next three arrays the position is the kind, so the order matters: "tyd" at
// position 1 must be read as kind 1.
const char* const kDeclList[] = {"nld", "tyd", "bld", "chd", "byd", "shd", "ind", "lnd", "scd", "dbd",
                                 "cmd", "vcd", "ard", "std", "ssd", "rfd", "cdd", "cad", "crd"};
const char* const kCodeList[] = {"pro", "fun", "con", "des", "sha", "obj", "pic", "anm"};
const char* const kTypeList[] = {"enm", "als", "str", "cls"};
// Twelve writes come first, then the twelve reads in the same order, so a read's kind is its
// write's plus 12: "blw" is 0 and "blr" is 12.
const char* const kInstructList[] = {"blw", "chw", "byw", "inw", "shw", "lnw", "scw", "dbw",
                                     "cmw", "vcw", "stw", "nlw", "blr", "chr", "byr", "inr",
                                     "shr", "lnr", "scr", "dbr", "cmr", "vcr", "str", "nlr"};

struct Mnemonic {
  int kind;
  std::string text;
};

// Items are split at commas and their fields at white space, so the blank that ends each list does
// no harm. An empty item would: substr(1, 3) throws on an empty string, so a list must not end in
// a comma.
std::vector<Mnemonic> Parse(const std::string& list) {
  std::vector<Mnemonic> result;
  std::istringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    std::istringstream fields(item);
    Mnemonic mnemonic;
    std::string quoted;
    fields >> mnemonic.kind >> quoted;
    // Dropping the opening quote and keeping three characters turns "137 \"ptr\"" into kind 137
    // and text ptr; it relies on every mnemonic being exactly three characters long.
    mnemonic.text = quoted.substr(1, 3);
    result.push_back(mnemonic);
  }
  return result;
}

// n null nodes, each after white space.
std::string Nils(int n) {
  // The blank before each "nil" lets the result be joined straight to a mnemonic or a number:
  // Nils(2) is " nil nil", and Nils(0) is empty.
  std::string text;
  for (int i = 0; i < n; ++i) text += " nil";
  return text;
}

// The minimal fields of each statement kind, from its reading rule.
std::string Stmt_fields(int kind) {
  // These kinds are the mnemonic alone. The line has to stay first, because the ranges below test
  // only an upper limit: kinds 62 and 63 would otherwise fall to "kind <= 77" and get a field they
  // do not have. Kinds 49 and 50 need no fields, since the reader refuses them.
  if (kind == 0 || kind == 49 || kind == 50 || kind == 62 || kind == 63) return "";
  if (kind <= 12) return Nils(2);
  // Kinds 13 and 14 have a plain number before their two nodes.
  if (kind <= 14) return " 3" + Nils(2);
  // The comparison adds 1 when true, so kinds 26 and 27 get five nodes and the others from 15 to
  // 29 get four. The range up to 45 does the same for kinds 42 and 43.
  if (kind <= 29) return Nils(4 + (kind == 26 || kind == 27));
  if (kind == 30) return Nils(3);
  if (kind <= 45) return Nils(4 + (kind == 42 || kind == 43));
  if (kind <= 47) return Nils(3);
  if (kind == 48) return Nils(4);
  if (kind == 51) return Nils(5);
  if (kind <= 53) return Nils(4);  // selector, the constants' "nil", else declarations and statements
  if (kind == 54 || kind == 78) return Nils(3);
  if (kind == 55 || kind == 58) return Nils(5);
  if (kind == 56) return Nils(4);
  if (kind == 57) return Nils(2);
  // By now only kinds 59 to 61 and 64 to 77 are left below this limit, as the rest were answered
  // above.
  if (kind <= 77) return Nils(1);
  if (kind <= 82) return Nils(2);
  if (kind <= 87) return Nils(1);
  return Nils(7);  // a call of no code: no shader statement follows
}

// The minimal fields of each expression kind.
std::string Expr_fields(int kind) {
  // As with statements, each line relies on the ones before it having taken the lower kinds, so a
  // new kind must be placed with care. Kinds 129 to 136 fall in the next range but are not in the
  // list, so their answer is not used.
  if (kind <= 27) return Nils(1);
  if (kind <= 136) return Nils(2);
  if (kind == 140) return Nils(3);
  if (kind <= 139) return Nils(2);
  if (kind == 141) return Nils(1);
  if (kind <= 157) return Nils(2);
  if (kind == 158) return Nils(1);
  // Kinds 169 and 170 take two nodes, 171 takes three and the others from 159 to 173 take one. The
  // next two ranges each have one such exception: kind 186 with four nodes and kind 201 with five.
  if (kind <= 173) return Nils(kind == 169 || kind == 170 ? 2 : kind == 171 ? 3 : 1);
  if (kind <= 188) return Nils(kind == 186 ? 4 : 3);
  if (kind <= 203) return Nils(kind == 201 ? 5 : 4);
  if (kind == 204) return Nils(1);
  // A number stands before the single node of kind 205, so Nils alone would not do.
  if (kind == 205) return " 2" + Nils(1);
  if (kind <= 210) return Nils(2);
  if (kind <= 212) return Nils(1);
  if (kind == 215) return " 1 2 3";
  // Of the kinds up to 216 only 213, 214 and 216 get this far; with 223 and 226 they take one
  // whole number and no node.
  if (kind <= 216 || kind == 223 || kind == 226) return " 5";
  if (kind == 217 || kind == 220 || kind == 221 || kind >= 232) return "";
  // Only kinds 218 and 219 remain here, because 217 was answered on the line above.
  if (kind <= 219) return Nils(1);
  if (kind == 230) return " 1.5 2.5";
  if (kind == 231) return " 1 2 3";
  return " 65";  // char, byte, short, long, scalar and double literals
}

// From kind 2 on, a declaration has two numbers and two nodes, plus what its kind adds. Kind 17
// adds two, giving " 0 0 nil nil nil nil"; kind 2 adds none.
std::string Decl_fields(int kind) {
  if (kind == 0) return "";
  if (kind == 1) return Nils(1);
  int extra = kind == 12 || kind == 13 || kind == 14 || kind == 16 || kind == 18 ? 1 : kind == 17 ? 2 : 0;
  return " 0 0" + Nils(2 + extra);
}

// Kinds 0 and 1 have no fields. A struct has two numbers and two nodes, while a class has three
// numbers and ten nodes.
std::string Type_fields(int kind) {
  if (kind <= 1) return "";
  if (kind == 2) return " 0 4" + Nils(2);
  return " 0 4 0" + Nils(10);  // parent, the interfaces' end, eight lists and codes
}

class AsmMnemonics : public asmtest::AsmTest {
 protected:
  // Starts the reader on a node's text followed by "end", which must be the next token after the node.
  void Start(const std::string& text) { asmtest::Start_fragment(text + " end", asmtest::Plenty()); }
  // This is what proves the field count: a reader that took too few fields would meet a "nil"
  // here, and one that took too many would already have used up "end".
  void Expect_end() { Match_mnemonic("end"); }
};

// The 92 items cover kinds 0 to 91 without a gap. Each is read from a fresh fragment, so a failure
// in one does not shift the text of the next.
TEST_F(AsmMnemonics, EveryStatementKindButTheTwoRefusedOnes) {
  std::vector<Mnemonic> list = Parse(kStmtList);
  ASSERT_EQ(list.size(), 92u);
  for (const Mnemonic& m : list) {
    SCOPED_TRACE(m.text);
    Start(m.text + Stmt_fields(m.kind));
    if (m.kind == 49 || m.kind == 50) {
      EXPECT_TRUE(modeltest::Refused([] { Assemble_stmt(); }));
      // A refused node leaves the reader somewhere inside its text, so "end" is not checked; the
      // next Start sets up new text.
      continue;
    }
    stmt_type* stmt = Assemble_stmt();
    ASSERT_NE(stmt, nullptr);
    EXPECT_EQ(stmt->kind, m.kind);
    // Numbering begins again at 1 with each fragment, and the null nodes in the fields take no
    // numbers of their own.
    EXPECT_EQ(stmt->asm_index, 1);
    Expect_end();
  }
}

TEST_F(AsmMnemonics, EveryExpressionKindWithAMnemonic) {
  std::vector<Mnemonic> list = Parse(kExprList);
  ASSERT_EQ(list.size(), 227u);
  for (const Mnemonic& m : list) {
    SCOPED_TRACE(m.text);
    Start(m.text + Expr_fields(m.kind));
    expr_type* expr = Assemble_expr();
    ASSERT_NE(expr, nullptr);
    EXPECT_EQ(expr->kind, m.kind);
    EXPECT_EQ(expr->asm_index, 1);
    Expect_end();
  }
}

// These families are read like the statements, but kinds come from array positions. The loop
// limits 19, 8, 4 and 24 are the array lengths and must be changed along with the arrays.
TEST_F(AsmMnemonics, DeclarationsCodesTypesAndInstructions) {
  for (int kind = 0; kind < 19; ++kind) {
    SCOPED_TRACE(kDeclList[kind]);
    Start(std::string(kDeclList[kind]) + Decl_fields(kind));
    decl_type* decl = Assemble_decl();
    ASSERT_NE(decl, nullptr);
    EXPECT_EQ(decl->kind, kind);
    Expect_end();
  }
  for (int kind = 0; kind < 8; ++kind) {
    SCOPED_TRACE(kCodeList[kind]);
    // All eight code kinds share one layout, six numbers and then six nodes, so no function by
    // kind is needed.
    Start(std::string(kCodeList[kind]) + " 1 0 0 0 0 0" + Nils(6));
    code_type* code = Assemble_code();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->kind, kind);
    Expect_end();
  }
  for (int kind = 0; kind < 4; ++kind) {
    SCOPED_TRACE(kTypeList[kind]);
    Start(std::string(kTypeList[kind]) + Type_fields(kind));
    type_type* type = Assemble_type();
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->kind, kind);
    Expect_end();
  }
  for (int kind = 0; kind < 24; ++kind) {
    SCOPED_TRACE(kInstructList[kind]);
    Start(std::string(kInstructList[kind]) + Nils(1));
    instruct_type* instruct = Assemble_instruct();
    ASSERT_NE(instruct, nullptr);
    EXPECT_EQ(instruct->kind, kind);
    // Instructions are freed by the tests that read them, here and in the family test below; the
    // tests free no other kind of node.
    Free_instruct(&instruct);
    Expect_end();
  }
}

// Array nodes have no list of kinds, so each mnemonic is read by its own function and checked by
// the fields it fills. Null nodes stand in for whatever the case does not look at.
TEST_F(AsmMnemonics, ArrayNodes) {
  Start("sab 1 9");
  array_bounds_type* bounds = Assemble_array_bounds();
  ASSERT_NE(bounds, nullptr);
  EXPECT_EQ(bounds->min, 1);
  EXPECT_EQ(bounds->max, 9);
  Expect_end();

  // Unlike "sab", whose bounds are plain numbers, "dab" holds two expressions, and they land in
  // min_expr and max_expr instead of min and max.
  Start("dab ili 1 ili 2");
  bounds = Assemble_array_bounds();
  ASSERT_NE(bounds, nullptr);
  ASSERT_NE(bounds->min_expr, nullptr);
  EXPECT_EQ(bounds->max_expr->integer_value, 2);
  Expect_end();

  Start("abl 0 nil");
  EXPECT_NE(Assemble_array_bounds_list(), nullptr);
  Expect_end();

  Start("idx ili 4");
  array_index_type* index = Assemble_array_index();
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->expr->integer_value, 4);
  Expect_end();

  // The number after "ail" is the list's capacity and not a count of entries, so 3 is right for a
  // list that ends at once.
  Start("ail 3 nil");
  array_index_list_type* indices = Assemble_array_index_list();
  ASSERT_NE(indices, nullptr);
  EXPECT_EQ(indices->max_count, 3);
  Expect_end();

  Start("asr 2 nil nil nil");
  array_subrange_type* subrange = Assemble_array_subrange();
  ASSERT_NE(subrange, nullptr);
  EXPECT_EQ(subrange->dimension, 2);
  Expect_end();
}

// The same three letters may stand for different nodes, and the reader called decides which table
// is searched. One table for all families would make "str" and "sha" ambiguous.
TEST_F(AsmMnemonics, EachFamilyLooksUpOnlyItsOwnTable) {
  // "str" is a struct type and a string read; "sha" a shader code and a short assignment; "blr" a boolean
  // read and a bounds list reference.
  Start("str 0 4 nil nil");
  EXPECT_EQ(Assemble_type()->kind, struct_type);
  Start("str nil");
  instruct_type* read = Assemble_instruct();
  EXPECT_EQ(read->kind, string_read_inst);
  Free_instruct(&read);
  Start("sha nil nil");
  EXPECT_EQ(Assemble_stmt()->kind, short_assign);
  Start("sha 1 0 0 0 0 0" + Nils(6));
  EXPECT_EQ(Assemble_code()->kind, shader);
  // "nld" is a good declaration and "sab" good array bounds, yet each is invalid data when another
  // kind of node is being read.
  Start("nld");
  EXPECT_TRUE(Invalid([] { Assemble_stmt(); }));
  Start("cse 1");
  EXPECT_TRUE(Invalid([] { Assemble_array_bounds(); }));
  Start("sab 1 2");
  EXPECT_TRUE(Invalid([] { Assemble_array_index(); }));
}

TEST_F(AsmMnemonics, ThreeCharactersThatNoFamilyHoldsAreInvalidData) {
  // Keys next to the letters' and the key of three 0xff characters, which fills every bit a key may have.
  for (const char* text : {"\xff\xff\xff", "```", "{{{", "A" "BC", "_?\x7f", "\x80\x80\x80", "zz{"}) {
    // PrintToString escapes the bytes that cannot be printed, so a failure still names its text
    // legibly.
    SCOPED_TRACE(testing::PrintToString(std::string(text)));
    // The unary plus turns each lambda into a plain function pointer. Without it the six would
    // have six different types and could not share one initializer list.
    for (auto read : {+[] { Assemble_decl(); }, +[] { Assemble_code(); }, +[] { Assemble_type(); },
                      +[] { Assemble_stmt(); }, +[] { Assemble_instruct(); }, +[] { Assemble_expr(); }}) {
      // The numbers give a reader something to go on with, so a refusal comes from the mnemonic
      // and not from text that ran out.
      Start(std::string(text) + " 0 0 0 0 0 0 0 0");
      EXPECT_TRUE(Invalid(read));
    }
  }
  // Nor is the key that an empty slot holds found by name.
  for (int family = 0; family < kAsmFamilies; ++family) {
    int32_t kind = -1;
    EXPECT_FALSE(Found_asm_kind(asm_family_type(family), std::string_view("\x04\x04\x04", 3), &kind));
  }
}

// Each case tries to give a kind a mnemonic that another kind owns. Making "pro" for code kind 7
// prints a report naming anim; afterwards "pro" still finds kind 0, and kind 7 has the mnemonic it
// had before.
TEST_F(AsmMnemonics, ADuplicateMnemonicIsReportedWithTheKindAndNotEntered) {
  struct Case {
    void (*make)(int32_t, const char*);
    asm_family_type family;
    int32_t kind;
    const char* mnemonic;  // already entered for another kind
    int32_t owner;         // that kind
    const char* report;
  };
  const Case cases[] = {
      {Make_decl_mnemonic, asm_decl_family, 0, "tyd", 1, "Error - duplicate decl mnemonic found for \ntype_decl\n"},
      {Make_code_mnemonic, asm_code_family, 7, "pro", 0, "Error - duplicate decl mnemonic found for \nanim\n"},
      {Make_type_mnemonic, asm_type_family, 1, "cls", 3, "Error - duplicate decl mnemonic found for \nalias_type\n"},
      {Make_stmt_mnemonic, asm_stmt_family, 87, "nop", 0,
       "Error - duplicate stmt mnemonic found for \nbuilt_in_stmt\n"},
      {Make_instruct_mnemonic, asm_instruct_family, 23, "blw", 0,
       "Error - duplicate instruct mnemonic found for \nread_newline\n"},
      {Make_expr_mnemonic, asm_expr_family, 235, "not", 1,
       "Error - duplicate expr mnemonic found for \nnil_reference\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // Every case starts from initialised tables, so an entry wrongly made by one cannot affect the
    // next.
    Init_assembler();
    // The text is copied into a string, so the comparison at the end is with what the table held
    // before the call.
    std::string kept = Asm_mnemonic(c.family, c.kind);
    EXPECT_EQ(modeltest::Printed([&c] { c.make(c.kind, c.mnemonic); }), c.report);
    int32_t kind = -1;
    EXPECT_TRUE(Found_asm_kind(c.family, c.mnemonic, &kind));
    EXPECT_EQ(kind, c.owner);
    EXPECT_EQ(Asm_mnemonic(c.family, c.kind), kept);
  }
}

TEST_F(AsmMnemonics, AMnemonicMadeBetweenLoadsIsGoneAfterTheNextInit) {
  // Tables that nothing changed are kept between loads; one that a mnemonic was made in is made afresh.
  Init_assembler();
  // The new entry has to be found at once, which shows that the lookups after the next
  // Init_assembler fail because it was removed and not because it was never made.
  Make_expr_mnemonic(0, "zqz");  // kind 0 has no mnemonic of its own
  int32_t kind = -1;
  EXPECT_TRUE(Found_asm_kind(asm_expr_family, "zqz", &kind));
  EXPECT_EQ(kind, 0);
  // The first pass must undo the change, and the second starts from tables that nothing has
  // touched since. Both must give the same answers, with "not" back at kind 1 and kind 0 without a
  // mnemonic.
  for (int load = 0; load < 2; ++load) {
    Init_assembler();
    EXPECT_FALSE(Found_asm_kind(asm_expr_family, "zqz", &kind));
    EXPECT_STREQ(Asm_mnemonic(asm_expr_family, 0), "");
    EXPECT_TRUE(Found_asm_kind(asm_expr_family, "not", &kind));
    EXPECT_EQ(kind, 1);
  }
  // The reader must agree with the direct lookup: a mnemonic that is gone makes the text invalid
  // data.
  Start("zqz");
  EXPECT_TRUE(Invalid([] { Assemble_expr(); }));
}

// One mnemonic from each of the six families is looked up before and after the release. The count
// goes from 6 to 0, so a lookup in a released table still answers, with false.
TEST_F(AsmMnemonics, TablesReleasedWithTheAttributesFindNothing) {
  struct Case {
    asm_family_type family;
    const char* mnemonic;
  };
  const Case cases[] = {{asm_decl_family, "tyd"}, {asm_code_family, "pro"}, {asm_type_family, "cls"},
                        {asm_stmt_family, "nop"}, {asm_instruct_family, "blw"}, {asm_expr_family, "not"}};
  auto found_all = [&cases] {
    int found = 0;
    for (const Case& c : cases) {
      int32_t kind = -1;
      found += Found_asm_kind(c.family, c.mnemonic, &kind) ? 1 : 0;
    }
    return found;
  };
  // Tables may have been released or changed by an earlier test, so they are set up here before
  // the first count.
  Init_assembler();
  EXPECT_EQ(found_all(), 6);
  Free_syntax_tree_attributes();
  EXPECT_EQ(found_all(), 0);
}

}  // namespace
