// The tree reader's mnemonic tables: hash tables from mnemonic to kind, arrays from kind to mnemonic.
#include "program/asm_mnemonics.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <iterator>
#include <string>

#include "foundation/console.h"
#include "foundation/hashtable.h"
#include "program/asm_nodes.h"
#include "program/assembler_tokens.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/types.h"

namespace {

// Whether a packed mnemonic is three lowercase letters.
bool Is_letter_key(uint32_t key) {
  for (int i = 0; i < 3; ++i, key >>= 8) {
    if ((key & 0xff) < 'a' || (key & 0xff) > 'z') return false;
  }
  return key == 0;
}

static_assert(kExprKinds <= 256 && kStmtKinds <= 256 && kDeclKinds <= 256 && kCodeKinds <= 256 &&
              kTypeDeclKinds <= 256 && kInstructKinds <= 256, "a kind fits in an entry's high 8 bits");

// One family's tables.
struct asm_family_tables {
  hashtable_type* table;                  // mnemonic to kind
  const char* mnemonic_array[kExprKinds]; // kind to mnemonic; the empty text for kinds without one
  uint32_t entry_by_slot[kAsmLetterKeys]; // the table's mnemonics with their kinds (kAsmKindSlots)
  bool changed;                           // a mnemonic was made since the tables were made afresh
};

asm_family_tables s_Families[kAsmFamilies];

// What a family's tables are made from.
struct asm_family_source {
  const char* const* mnemonics;   // the family's mnemonic table
  int32_t kinds;                  // the number of kinds
  const char* duplicate_text;     // the report of a duplicate mnemonic
  void (*write_kind)(int32_t);    // prints a kind's name after that report
};

void Write_decl(int32_t kind) { Write_decl_kind(decl_kind_type(kind)); }
void Write_code(int32_t kind) { Write_code_kind(code_kind_type(kind)); }
void Write_type(int32_t kind) { Write_type_decl_kind(type_decl_kind_type(kind)); }
void Write_stmt(int32_t kind) { Write_stmt_kind(stmt_kind_type(kind)); }
void Write_instruct(int32_t kind) { Write_instruct_kind(instruct_kind_type(kind)); }
void Write_expr(int32_t kind) { Write_expr_kind(expr_kind_type(kind)); }

const asm_family_source kSources[kAsmFamilies] = {
    {kDeclMnemonics, kDeclKinds, "Error - duplicate decl mnemonic found for \n", Write_decl},
    {kCodeMnemonics, kCodeKinds, "Error - duplicate decl mnemonic found for \n", Write_code},
    {kTypeMnemonics, kTypeDeclKinds, "Error - duplicate decl mnemonic found for \n", Write_type},
    {kStmtMnemonics, kStmtKinds, "Error - duplicate stmt mnemonic found for \n", Write_stmt},
    {kInstructMnemonics, kInstructKinds, "Error - duplicate instruct mnemonic found for \n", Write_instruct},
    {kExprMnemonics, kExprKinds, "Error - duplicate expr mnemonic found for \n", Write_expr},
};

void Make_mnemonic(asm_family_type family, int32_t kind, const char* mnemonic) {
  asm_family_tables& tables = s_Families[family];
  intptr_t found = 0;
  if (Found_hashtable_value_by_key(tables.table, &found, mnemonic)) {
    OVPrintf("%s", kSources[family].duplicate_text);
    kSources[family].write_kind(kind);
    OVPrintf("\n");
    return;
  }
  Enter_hashtable(tables.table, mnemonic, kind);
  tables.mnemonic_array[kind] = mnemonic;
  bool letters = std::strlen(mnemonic) == 3 && Is_letter_key(Asm_key(mnemonic));
  assert(letters && "every mnemonic of the format is three lowercase letters");
  if (!letters) return;
  uint32_t key = Asm_key(mnemonic);
  tables.entry_by_slot[Asm_letter_slot(key)] = (key | uint32_t(kind) << 24) ^ kAsmEmptySlotKey;
}

// Makes a family's tables afresh: every kind's mnemonic empty, then the family's mnemonics entered. Tables that
// nothing has changed since are kept as they are. The slots are clear while there is no table, so that the first
// tables touch only the pages of the slots they fill.
void Init_family(asm_family_type family) {
  asm_family_tables& tables = s_Families[family];
  if (tables.table && !tables.changed) return;
  tables.changed = false;
  if (tables.table) {
    Free_hashtable(&tables.table, true);
    std::fill(std::begin(tables.entry_by_slot), std::end(tables.entry_by_slot), 0);
  }
  tables.table = New_hashtable();
  const asm_family_source& source = kSources[family];
  for (int32_t kind = 0; kind < kExprKinds; ++kind) tables.mnemonic_array[kind] = "";
  for (int32_t kind = 0; kind < source.kinds; ++kind) {
    if (source.mnemonics[kind][0] != '\0') Make_mnemonic(family, kind, source.mnemonics[kind]);
  }
}

// Enters a mnemonic made from outside Init_family, which then makes the family's tables afresh.
void Make_changed_mnemonic(asm_family_type family, int32_t kind, const char* mnemonic) {
  s_Families[family].changed = true;
  Make_mnemonic(family, kind, mnemonic);
}

}  // namespace

const uint32_t* const kAsmKindSlots[kAsmFamilies] = {
    s_Families[0].entry_by_slot, s_Families[1].entry_by_slot, s_Families[2].entry_by_slot,
    s_Families[3].entry_by_slot, s_Families[4].entry_by_slot, s_Families[5].entry_by_slot,
};

void Init_asm_decls() {
  Init_family(asm_decl_family);
  Init_asm_block(asm_decl_block);
}

void Init_asm_code_decls() {
  Init_family(asm_code_family);
  Init_asm_block(asm_code_block);
}

void Init_asm_type_decls() {
  Init_family(asm_type_family);
  Init_asm_block(asm_type_block);
}

void Init_asm_stmts() {
  Init_family(asm_stmt_family);
  Init_asm_block(asm_stmt_block);
}

void Init_asm_instructs() {
  Init_family(asm_instruct_family);
  Init_asm_block(asm_instruct_block);
}

void Init_asm_exprs() {
  Init_family(asm_expr_family);
  Init_asm_block(asm_expr_block);
}

void Make_decl_mnemonic(int32_t kind, const char* mnemonic) { Make_changed_mnemonic(asm_decl_family, kind, mnemonic); }
void Make_code_mnemonic(int32_t kind, const char* mnemonic) { Make_changed_mnemonic(asm_code_family, kind, mnemonic); }
void Make_type_mnemonic(int32_t kind, const char* mnemonic) { Make_changed_mnemonic(asm_type_family, kind, mnemonic); }
void Make_stmt_mnemonic(int32_t kind, const char* mnemonic) { Make_changed_mnemonic(asm_stmt_family, kind, mnemonic); }
void Make_instruct_mnemonic(int32_t kind, const char* mnemonic) {
  Make_changed_mnemonic(asm_instruct_family, kind, mnemonic);
}
void Make_expr_mnemonic(int32_t kind, const char* mnemonic) { Make_changed_mnemonic(asm_expr_family, kind, mnemonic); }

void Forget_asm_mnemonic_tables() {
  for (asm_family_tables& tables : s_Families) {
    tables.table = nullptr;
    std::fill(std::begin(tables.entry_by_slot), std::end(tables.entry_by_slot), 0);
  }
}

bool Found_asm_kind(asm_family_type family, std::string_view mnemonic, int32_t* kind) {
  if (mnemonic.size() != 3 || mnemonic.find(char(kBytecodeEndChar)) != std::string_view::npos) return false;
  return Found_asm_kind(family, Asm_key(mnemonic.data()), kind);
}

const char* Asm_mnemonic(asm_family_type family, int32_t kind) {
  if (kind < 0 || kind >= kSources[family].kinds) return "";
  const char* mnemonic = s_Families[family].mnemonic_array[kind];
  return mnemonic ? mnemonic : kSources[family].mnemonics[kind];
}
