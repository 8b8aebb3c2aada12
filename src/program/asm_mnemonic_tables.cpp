// The mnemonic of every node kind of the textual tree format, by family; part of the applet format.
#include "program/asm_mnemonics.h"

#include <iterator>

#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/types.h"

// Declarations, by decl_kind_type.
const char* const kDeclMnemonics[] = {
    "nld", "tyd", "bld", "chd", "byd", "shd", "ind", "lnd", "scd", "dbd", "cmd", "vcd",  // 0-11
    "ard", "std", "ssd", "rfd", "cdd", "cad", "crd",  // 12-18
};
// A mnemonic's position is its kind, so entries must follow the enum's order. This check catches a
// missing or extra entry, but not two that are swapped, which would silently exchange the meaning
// of both kinds.
static_assert(std::size(kDeclMnemonics) == kDeclKinds, "one mnemonic per declaration kind");

// Codes, by code_kind_type.
const char* const kCodeMnemonics[] = {
    "pro", "fun", "con", "des", "sha", "obj", "pic", "anm",  // 0-7
};
// Each family has its own lookup table, so a mnemonic needs to be unique only within its family:
// "sha" is kind 4 here and also kind 4 among the statements.
static_assert(std::size(kCodeMnemonics) == kCodeKinds, "one mnemonic per code kind");

// Types, by type_decl_kind_type.
const char* const kTypeMnemonics[] = {
    "enm", "als", "str", "cls",  // 0-3
};
// The array's length comes from its entries, not from the enum. Init_family and Asm_mnemonic index
// it by any kind below the family's count, so a shorter table would be read past its end.
static_assert(std::size(kTypeMnemonics) == kTypeDeclKinds, "one mnemonic per type kind");

// Statements, by stmt_kind_type; every kind has one.
const char* const kStmtMnemonics[] = {
    "nop", "bla", "cha", "bya", "sha", "ina", "lga", "sca", "dba", "cma", "vca", "apa",  // 0-11
    "spa", "pra", "rfa", "baa", "caa", "yaa", "haa", "iaa", "laa", "faa", "daa", "xaa",  // 12-23
    "vaa", "aaa", "saa", "taa", "paa", "raa", "sba", "bxa", "cxa", "yxa", "hxa", "ixa",  // 24-35
    "lxa", "fxa", "dxa", "xxa", "vxa", "axa", "sxa", "txa", "pxa", "rxa", "sbx", "ras",  // 36-47
    "sbs", "sea", "sxp", "ift", "ccs", "ces", "wle", "for", "foe", "flp", "fel", "brk",  // 48-59
    "ctu", "lbl", "rtn", "xit", "rtb", "rtc", "rty", "rth", "rti", "rtl", "rts", "rtd",  // 60-71
    "rtx", "rtv", "rta", "rtt", "rtp", "rtr", "wth", "dst", "nss", "rdm", "rnw", "ifa",  // 72-83
    "ifs", "ifr", "ifp", "bis", "sms", "dms", "ims", "pms",  // 84-91
};
// A mnemonic repeated within this table still compiles. Make_mnemonic then prints a report and
// keeps the earlier kind, while the later kind is left with the empty text and cannot be found by
// name.
static_assert(std::size(kStmtMnemonics) == kStmtKinds, "one mnemonic per statement kind");

// Instructions, by instruct_kind_type.
const char* const kInstructMnemonics[] = {
    "blw", "chw", "byw", "inw", "shw", "lnw", "scw", "dbw", "cmw", "vcw", "stw", "nlw",  // 0-11
    "blr", "chr", "byr", "inr", "shr", "lnr", "scr", "dbr", "cmr", "vcr", "str", "nlr",  // 12-23
};
// Entries must be three lowercase letters: Make_mnemonic asserts this, and its slot table, which
// is indexed by the packed letters, takes no other form.
static_assert(std::size(kInstructMnemonics) == kInstructKinds, "one mnemonic per instruction kind");

// Expressions, by expr_kind_type; kinds 0 and 129-136 have none and cannot occur in a file.
const char* const kExprMnemonics[] = {
    "", "not", "yng", "sng", "ing", "lng", "fng", "dng", "cng", "vng", "aop", "dop",  // 0-11
    "yts", "sti", "itl", "itf", "ltf", "ltd", "ftd", "ftm", "vcx", "vcy", "vcz", "new",  // 12-23
    "dim", "min", "max", "num", "and", "orr", "aif", "oif", "beq", "bne", "ceq", "cne",  // 24-35
    "yeq", "yne", "ylt", "ygt", "yle", "yge", "yad", "ysb", "yml", "ydv", "ymd", "seq",  // 36-47
    "sne", "slt", "sgt", "sle", "sge", "sad", "ssb", "sml", "sdv", "smd", "ieq", "ine",  // 48-59
    "ilt", "igt", "ile", "ige", "iad", "isb", "iml", "idv", "imd", "leq", "lne", "llt",  // 60-71
    "lgt", "lle", "lge", "lad", "lsb", "lml", "ldv", "lmd", "feq", "fne", "flt", "fgt",  // 72-83
    "fle", "fge", "fad", "fsb", "fml", "fdv", "fex", "deq", "dne", "dlt", "dgt", "dle",  // 84-95
    "dge", "dad", "dsb", "dml", "ddv", "dex", "meq", "mne", "mad", "msb", "mml", "mdv",  // 96-107
    "veq", "vne", "vad", "vsb", "vvm", "vvd", "vmd", "vdp", "vcp", "vpl", "vpn", "vml",  // 108-119
    "vdv", "ape", "apn", "spe", "spn", "peq", "pne", "rfe", "rfn", "", "", "",  // 120-131
    "", "", "", "", "", "ptr", "tqr", "cmp", "vtr", "ufn", "bax", "cax",  // 132-143
    "yax", "hax", "iax", "lax", "fax", "dax", "xax", "vax", "aax", "sax", "tax", "pax",  // 144-155
    "rax", "asx", "ele", "bdm", "cdm", "ydm", "hdm", "idm", "ldm", "fdm", "ddm", "xdm",  // 156-167
    "vdm", "adm", "sdm", "tdm", "pdm", "rdm", "bdf", "cdf", "ydf", "hdf", "idf", "ldf",  // 168-179
    "fdf", "ddf", "xdf", "vdf", "adf", "sdf", "tdf", "pdf", "rdf", "bas", "cas", "yas",  // 180-191
    "has", "ias", "las", "fas", "das", "xas", "vas", "aas", "sas", "tas", "pas", "ras",  // 192-203
    "abs", "sex", "snw", "sdr", "sos", "fdr", "fos", "sbs", "tbs", "gid", "lid", "nid",  // 204-215
    "fid", "its", "nit", "imx", "tru", "fls", "cli", "eli", "yli", "sli", "ili", "lli",  // 216-227
    "fli", "dli", "mli", "vli", "nla", "nls", "nlp", "nlr",  // 228-235
};
// The empty texts hold the places of kinds without a mnemonic, so "ptr" stays at 137; Init_family
// skips them when it enters the table. The count, 236, also sizes every family's mnemonic_array,
// so no other family may have more kinds than this one. It must not pass 256 either, because a
// lookup entry keeps the kind in its high 8 bits.
static_assert(std::size(kExprMnemonics) == kExprKinds, "one mnemonic per expression kind");
