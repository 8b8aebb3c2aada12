// The tree reader's mnemonic tables: per node family, a hash table from mnemonic to kind and an array from
// kind to mnemonic.
#pragma once

#include <cstdint>
#include <string_view>

#include "program/bytecode_files.h"

// The node families that have mnemonics.
enum asm_family_type : int32_t {
  asm_decl_family = 0,      // declarations (decl_kind_type)
  asm_code_family = 1,      // codes (code_kind_type)
  asm_type_family = 2,      // types (type_decl_kind_type)
  asm_stmt_family = 3,      // statements (stmt_kind_type)
  asm_instruct_family = 4,  // instructions (instruct_kind_type)
  asm_expr_family = 5,      // expressions (expr_kind_type)
};
constexpr int kAsmFamilies = 6;

// The mnemonic tables, by kind (kinds without a mnemonic hold the empty text).
extern const char* const kDeclMnemonics[];
extern const char* const kCodeMnemonics[];
extern const char* const kTypeMnemonics[];
extern const char* const kStmtMnemonics[];
extern const char* const kInstructMnemonics[];
extern const char* const kExprMnemonics[];

// The reference mnemonics; instructions and subranges have none.
constexpr const char* kDeclRefMnemonic = "drf";
constexpr const char* kCodeRefMnemonic = "crf";
constexpr const char* kTypeRefMnemonic = "trf";
constexpr const char* kStmtRefMnemonic = "srf";
constexpr const char* kExprRefMnemonic = "erf";
constexpr const char* kBoundsRefMnemonic = "brf";
constexpr const char* kBoundsListRefMnemonic = "blr";
constexpr const char* kIndexRefMnemonic = "irf";
constexpr const char* kIndexListRefMnemonic = "ilr";

// The mnemonics of the array nodes and the case constant, and the null node of every family.
constexpr const char* kStaticBoundsMnemonic = "sab";
constexpr const char* kDynamicBoundsMnemonic = "dab";
constexpr const char* kBoundsListMnemonic = "abl";
constexpr const char* kIndexMnemonic = "idx";
constexpr const char* kIndexListMnemonic = "ail";
constexpr const char* kSubrangeMnemonic = "asr";
constexpr const char* kCaseConstantMnemonic = "cse";
constexpr const char* kNilMnemonic = "nil";

// The outer layout of the program text.
constexpr const char* kAsmMagic = "Orvantium";
constexpr const char* version_string = "0.99";
constexpr const char* kBeginMnemonic = "bgn";
constexpr const char* kEndMnemonic = "end";

// Make a family's hash table and enter its mnemonics; each also clears the family's node block.
void Init_asm_decls();
void Init_asm_code_decls();
void Init_asm_type_decls();
void Init_asm_stmts();
void Init_asm_instructs();
void Init_asm_exprs();

// Enters a mnemonic with its kind; a mnemonic already entered is reported and not entered again.
void Make_decl_mnemonic(int32_t kind, const char* mnemonic);
void Make_code_mnemonic(int32_t kind, const char* mnemonic);
void Make_type_mnemonic(int32_t kind, const char* mnemonic);
void Make_stmt_mnemonic(int32_t kind, const char* mnemonic);
void Make_instruct_mnemonic(int32_t kind, const char* mnemonic);
void Make_expr_mnemonic(int32_t kind, const char* mnemonic);

// Forgets the families' hash tables without freeing them, once Free_hashtables has released their blocks.
void Forget_asm_mnemonic_tables();

// Mnemonics are three lowercase letters, which differ in their low five bits: a mnemonic's kind is found in
// one array look-up by those bits of its three characters, its slot.
constexpr int32_t kAsmLetterKeys = 1 << 15;
inline uint32_t Asm_letter_slot(uint32_t key) { return (key & 0x1f) | (key >> 3 & 0x3e0) | (key >> 6 & 0x7c00); }

// The key that a slot of zeros holds: three end characters, which no mnemonic read from a text can be, since the
// text ends at its first end character.
constexpr uint32_t kAsmEmptySlotKey = 0x010101 * uint32_t(uint8_t(kBytecodeEndChar));

// Per family, its mnemonics by slot: each entry is the packed mnemonic (low 24 bits) with its kind (high 8 bits),
// XORed with kAsmEmptySlotKey, so that a slot of zeros holds that key. Every slot is zero while the family's
// table is not made.
extern const uint32_t* const kAsmKindSlots[kAsmFamilies];

// The kind of a mnemonic packed as Asm_key packs it, in a family's table; false when the table does not hold it.
inline bool Found_asm_kind(asm_family_type family, uint32_t key, int32_t* kind) {
  uint32_t entry = kAsmKindSlots[family][Asm_letter_slot(key)] ^ kAsmEmptySlotKey;
  if ((entry & 0xffffff) != key) return false;
  *kind = int32_t(entry >> 24);
  return true;
}
// The same for a mnemonic of any length; false for one that holds the end character.
bool Found_asm_kind(asm_family_type family, std::string_view mnemonic, int32_t* kind);

// The mnemonic of a kind in a family's array; the empty text for a kind without one or outside the family.
const char* Asm_mnemonic(asm_family_type family, int32_t kind);
