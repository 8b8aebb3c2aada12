// The tree writer: the same layout, field order and numbering as the tree reader, written into a text
// buffer whose counts are known once the whole tree is written.
#include "program/disassembler.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "foundation/errors.h"
#include "foundation/string_functions.h"
#include "program/arrays.h"
#include "program/asm_mnemonics.h"
#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/codes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"
#include "program/tree_fields.h"
#include "program/types.h"

namespace {

class Field_writer;

// Counts one level of nesting of the nodes written in full while it lives. Text nested deeper than the reader
// accepts cannot be written: references to codes and types not yet written nest them where they are met.
class Write_nesting {
 public:
  explicit Write_nesting(int* depth) : depth_(depth) {
    if (++*depth_ > kMaxAsmDepth) Disasm_error();
  }
  ~Write_nesting() { --*depth_; }
  Write_nesting(const Write_nesting&) = delete;
  Write_nesting& operator=(const Write_nesting&) = delete;

 private:
  int* depth_;
};

// Writes each field as text and numbers each node it writes in full.
class Field_writer final : public Tree_fields {
 public:
  std::string text;                      // the text written so far
  int64_t written[kAsmBlocks] = {};      // nodes of each family numbered so far
  int depth = 0;                         // the nesting of the node being written
  // Classes written up to their parent but not yet to their interfaces: the reader makes a class's dispatch
  // table there, and a class below or a method of the class must find it made.
  std::set<const type_type*> classes_without_table;

  void Integer(const char*, int32_t* value) override { Word(string_printf("%d", *value)); }
  void Byte(const char*, uint8_t* value) override { Word(string_printf("%d", int(*value))); }
  void Char(const char*, char* value) override { Word(string_printf("%d", int(int8_t(*value)))); }
  void Boolean(const char*, bool* value) override { text += *value ? " 1" : " 0"; }
  void Scalar(const char*, float* value) override { Word(string_printf("%.9g", double(*value))); }
  void Double(const char*, double* value) override { Word(string_printf("%.17g", *value)); }
  void Decl(const char*, decl_type** node, tree_link_type) override { Write_decl(*node); }
  void Decls(const char*, decl_type** list) override { Write_list(*list, &Field_writer::Write_decl); }
  void Code(const char*, code_type** node, tree_link_type) override;
  void Type(const char*, type_type** node, tree_link_type) override;
  void Stmt(const char*, stmt_type** node, tree_link_type) override { Write_stmt(*node); }
  void Stmts(const char*, stmt_type** list) override { Write_list(*list, &Field_writer::Write_stmt); }
  void Expr(const char*, expr_type** node, tree_link_type) override { Write_expr(*node); }
  void Exprs(const char*, expr_type** list) override { Write_list(*list, &Field_writer::Write_expr); }
  void Instruct(const char*, instruct_type** node) override;
  void Bounds(const char*, array_bounds_type** node, tree_link_type) override { Write_bounds(*node); }
  void Bounds_list(const char*, array_bounds_list_type** node, tree_link_type) override;
  void Index_list(const char*, array_index_list_type** node, tree_link_type) override;
  void Subrange(const char*, array_subrange_type** node) override;
  void Interfaces(type_type* type) override;
  void Case_constants(stmt_type* stmt) override;
  void Nested_local(expr_type* expr) override;
  void Shader_data(stmt_type* stmt) override;
  void Bounds_elements(array_bounds_list_type* list) override;
  void Index_elements(array_index_list_type* list) override;
  void Subrange_lists_read(expr_type*) override {}

  // A word after one blank (no node mnemonic leaves the writer at a line start).
  void Word(const std::string& word) {
    text += ' ';
    text += word;
  }

  // A node mnemonic on a new line.
  void Mnemonic(const char* mnemonic) {
    if (mnemonic[0] == '\0') Disasm_error();
    text += '\n';
    text += mnemonic;
  }

  void Nil() { Mnemonic(kNilMnemonic); }

  // Writes a reference when the node has its number already; otherwise numbers it and returns true, so
  // that the caller writes it in full.
  bool Number(int32_t* asm_index, asm_block_type block, const char* ref_mnemonic) {
    if (*asm_index != 0) {
      if (*asm_index < 0 || *asm_index > written[block]) Disasm_error();
      Mnemonic(ref_mnemonic);
      Word(string_printf("%d", *asm_index));
      return false;
    }
    *asm_index = int32_t(++written[block]);
    return true;
  }

  void Write_decl(decl_type* decl) {
    if (!decl) return Nil();
    if (!Number(&decl->asm_index, asm_decl_block, kDeclRefMnemonic)) return;
    Mnemonic(Asm_mnemonic(asm_decl_family, decl->kind));
    Write_nesting nesting(&depth);
    Walk_decl_fields(decl, this);
  }

  void Write_stmt(stmt_type* stmt) {
    if (!stmt) return Nil();
    if (!Number(&stmt->asm_index, asm_stmt_block, kStmtRefMnemonic)) return;
    Mnemonic(Asm_mnemonic(asm_stmt_family, stmt->kind));
    Write_nesting nesting(&depth);
    Walk_stmt_fields(stmt, this);
  }

  void Write_expr(expr_type* expr) {
    if (!expr) return Nil();
    if (!Number(&expr->asm_index, asm_expr_block, kExprRefMnemonic)) return;
    Mnemonic(Asm_mnemonic(asm_expr_family, expr->kind));
    Write_nesting nesting(&depth);
    Walk_expr_fields(expr, this);
  }

  void Write_bounds(array_bounds_type* bounds) {
    if (!bounds) return Nil();
    if (!Number(&bounds->asm_index, asm_bounds_block, kBoundsRefMnemonic)) return;
    bool dynamic = Dynamic_bounds(bounds);
    Mnemonic(dynamic ? kDynamicBoundsMnemonic : kStaticBoundsMnemonic);
    Write_nesting nesting(&depth);
    Walk_bounds_fields(bounds, dynamic, this);
  }

  // The nodes of a list linked through next, then "nil".
  template <class T>
  void Write_list(T* list, void (Field_writer::*write)(T*)) {
    for (T* node = list; node; node = node->next) (this->*write)(node);
    Nil();
  }
};

void Field_writer::Code(const char*, code_type** node, tree_link_type) {
  code_type* code = *node;
  if (!code) return Nil();
  if (!Number(&code->asm_index, asm_code_block, kCodeRefMnemonic)) return;
  Mnemonic(Asm_mnemonic(asm_code_family, code->kind));
  Write_nesting nesting(&depth);
  Walk_code_fields(code, this);
  // The reader enters a dynamic method in its class's dispatch table here: the class must have made it.
  if (dynamic_method_set.In(code->method_kind) && classes_without_table.count(code->type)) Disasm_error();
}

void Field_writer::Type(const char*, type_type** node, tree_link_type) {
  type_type* type = *node;
  if (!type) return Nil();
  if (!Number(&type->asm_index, asm_type_block, kTypeRefMnemonic)) return;
  Mnemonic(Asm_mnemonic(asm_type_family, type->kind));
  Write_nesting nesting(&depth);
  if (type->kind == class_type) classes_without_table.insert(type);
  Walk_type_fields(type, this);
}

void Field_writer::Instruct(const char*, instruct_type** node) {
  instruct_type* instruct = *node;
  if (!instruct) return Nil();
  ++written[asm_instruct_block];
  Mnemonic(Asm_mnemonic(asm_instruct_family, instruct->kind));
  Write_nesting nesting(&depth);
  Walk_instruct_fields(instruct, this);
}

void Field_writer::Bounds_list(const char*, array_bounds_list_type** node, tree_link_type) {
  array_bounds_list_type* list = *node;
  if (!list) return Nil();
  if (!Number(&list->asm_index, asm_bounds_list_block, kBoundsListRefMnemonic)) return;
  Mnemonic(kBoundsListMnemonic);
  Write_nesting nesting(&depth);
  Walk_bounds_list_fields(list, this);
}

void Field_writer::Index_list(const char*, array_index_list_type** node, tree_link_type) {
  array_index_list_type* list = *node;
  if (!list) return Nil();
  if (!Number(&list->asm_index, asm_index_list_block, kIndexListRefMnemonic)) return;
  Mnemonic(kIndexListMnemonic);
  Write_nesting nesting(&depth);
  Walk_index_list_fields(list, this);
}

void Field_writer::Subrange(const char*, array_subrange_type** node) {
  array_subrange_type* subrange = *node;
  if (!subrange) return Nil();
  ++written[asm_subrange_block];
  Mnemonic(kSubrangeMnemonic);
  Write_nesting nesting(&depth);
  Walk_subrange_fields(subrange, this);
}

void Field_writer::Interfaces(type_type* type) {
  // A class met inside its own parent's parent field: its parent would have no dispatch table yet.
  if (type->parent && classes_without_table.count(type->parent)) Disasm_error();
  classes_without_table.erase(type);
  for (type_reference_type* ref = type->interfaces; ref; ref = ref->next) {
    if (!ref->type) Disasm_error();
    Type(nullptr, &ref->type, back_link);
    Word(string_printf("%d", ref->method_offset));
  }
  Nil();
}

// Each constant with its case; a value met again later gets its case there, so that the reader, which
// replaces the case of a value met again, rebuilds the same table.
void Field_writer::Case_constants(stmt_type* stmt) {
  switch_array_type* table = stmt->case_of.case_table;
  std::vector<const case_constant_type*> last(kSwitchArraySize, nullptr);  // the last constant of each value
  for (case_constant_type* constant = stmt->case_of.case_constants; constant; constant = constant->next) {
    if (constant->value >= 0 && constant->value < kSwitchArraySize) last[size_t(constant->value)] = constant;
  }
  for (case_constant_type* constant = stmt->case_of.case_constants; constant; constant = constant->next) {
    if (constant->value < 0 || constant->value >= kSwitchArraySize) Disasm_error();
    Mnemonic(kCaseConstantMnemonic);
    Write_nesting nesting(&depth);
    Word(string_printf("%d", constant->value));
    bool later = last[size_t(constant->value)] != constant;
    switch_case_type* entry = table && !later ? table->cases[constant->value] : nullptr;
    decl_type* decls = entry ? entry->decls : nullptr;
    stmt_type* stmts = entry ? entry->stmts : nullptr;
    Decls(nullptr, &decls);
    Stmts(nullptr, &stmts);
  }
  Nil();
}

void Field_writer::Nested_local(expr_type* expr) {
  expr_type* local = expr->nested_id.local;
  if (!local || local->kind != local_identifier || local->asm_index != 0) Disasm_error();
  local->asm_index = int32_t(++written[asm_expr_block]);
  Word(string_printf("%d", local->local_offset));
}

void Field_writer::Shader_data(stmt_type* stmt) {
  if (!stmt->method.code || stmt->method.code->kind != shape) return;
  stmt_data_type* data = stmt->method.shader_data;
  Write_stmt(data ? data->shader_stmt : nullptr);
}

void Field_writer::Bounds_elements(array_bounds_list_type* list) {
  for (array_bounds_type* bounds = list->head; bounds; bounds = bounds->next) Write_bounds(bounds);
  Nil();
}

void Field_writer::Index_elements(array_index_list_type* list) {
  for (array_index_type* index = list->head; index; index = index->next) {
    if (!Number(&index->asm_index, asm_index_block, kIndexRefMnemonic)) continue;
    Mnemonic(kIndexMnemonic);
    Write_nesting nesting(&depth);
    Walk_index_fields(index, this);
  }
  Nil();
}

// The declarations of include trees, nested trees first, without list ends.
void Write_include_decls(Field_writer* writer, syntax_tree_type* trees) {
  for (syntax_tree_type* tree = trees; tree; tree = tree->next) {
    if (tree->kind != include_tree) Disasm_error();
    Write_include_decls(writer, tree->include_trees);
    for (decl_type* decl = tree->decls; decl; decl = decl->next) writer->Write_decl(decl);
  }
}

}  // namespace

void Disasm_error() {
  OVError(kErrInternal, 0, __FILE__, __LINE__, "Disassembly error.");
  std::abort();  // OVError does not return for error type 10
}

std::string Disassemble_text(syntax_tree_type* tree) {
  if (!tree || tree->kind != root_tree) Disasm_error();
  Field_writer body;
  body.Integer(nullptr, &tree->data_size);
  body.Decls(nullptr, &tree->header_decls);
  Write_include_decls(&body, tree->include_trees);
  body.Decls(nullptr, &tree->decls);
  body.Stmts(nullptr, &tree->stmts);
  body.Mnemonic(kEndMnemonic);
  std::string text = std::string(kAsmMagic) + " " + version_string + "\n" + kBeginMnemonic;
  for (int64_t count : body.written) text += string_printf(" %lld", static_cast<long long>(count));
  return text + body.text + "\n";
}

void Disassemble(OVVMFILE* out, syntax_tree_type* tree) { Write_asm_text(out, Disassemble_text(tree)); }

void Write_asm_text(OVVMFILE* out, const std::string& text) {
  constexpr size_t kPiece = 16384;  // well below what one ovvm_printf formats
  size_t at = 0;
  while (at < text.size()) {
    if (text[at] == '\0') {
      ovvm_printf(out, "%c", 0);
      ++at;
      continue;
    }
    size_t end = std::min(text.find('\0', at), std::min(text.size(), at + kPiece));
    ovvm_printf(out, "%.*s", int(end - at), text.data() + at);
    at = end;
  }
}
