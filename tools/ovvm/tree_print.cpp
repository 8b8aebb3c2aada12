// The indented listing of a syntax tree. Labels (d1, e2, ...) count the nodes of each family in the order the
// listing meets them, so two trees of the same structure list the same apart from their node numbers (#n).
#include "tree_print.h"

#include <unordered_map>

#include "foundation/hashtable.h"
#include "foundation/string_functions.h"
#include "program/arrays.h"
#include "program/assembler.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/exprs.h"
#include "program/instructs.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"
#include "program/tree_fields.h"
#include "program/types.h"

namespace {

// Lists a syntax tree by walking each node's fields through the Tree_fields interface twice.
// Number_fields gathers the plain values for the node's own line and ignores the links; Lister
// ignores the values and follows the links, indenting what it finds under that line. Lister's
// label table lasts for the whole listing, so a node that is shared or part of a cycle is expanded
// once and then only referred to, which also ends the recursion. Root starts the walk, and the
// result gathers in Lister's text.
const char* Name_or_number(const char* name, int32_t kind, std::string* scratch) {
  if (name) return name;
  *scratch = string_printf("kind_%d", kind);
  // This pointer leads into scratch, so it is good only while the caller keeps that string alive
  // and unchanged. The callers declare scratch before they call Node for that reason.
  return scratch->c_str();
}

// Collects the number fields of one node into its line.
class Number_fields final : public Tree_fields {
 public:
  std::string text;  // " name=value" for each number field

  void Integer(const char* name, int32_t* value) override { Add(name, string_printf("%d", *value)); }
  void Byte(const char* name, uint8_t* value) override { Add(name, string_printf("%d", int(*value))); }
  // The cast makes the value signed on every platform, also where plain char is unsigned: the byte
  // 0xFF lists as -1.
  void Char(const char* name, char* value) override { Add(name, string_printf("%d", int(int8_t(*value)))); }
  void Boolean(const char* name, bool* value) override { Add(name, *value ? "1" : "0"); }
  // Nine significant digits tell any two floats apart, as 17 do for doubles, so values that differ
  // also list differently. The float nearest 0.1 prints as 0.100000001.
  void Scalar(const char* name, float* value) override { Add(name, string_printf("%.9g", double(*value))); }
  void Double(const char* name, double* value) override { Add(name, string_printf("%.17g", *value)); }
  void Decl(const char*, decl_type**, tree_link_type) override {}
  void Decls(const char*, decl_type**) override {}
  void Code(const char*, code_type**, tree_link_type) override {}
  void Type(const char*, type_type**, tree_link_type) override {}
  void Stmt(const char*, stmt_type**, tree_link_type) override {}
  void Stmts(const char*, stmt_type**) override {}
  void Expr(const char*, expr_type**, tree_link_type) override {}
  void Exprs(const char*, expr_type**) override {}
  void Instruct(const char*, instruct_type**) override {}
  void Bounds(const char*, array_bounds_type**, tree_link_type) override {}
  void Bounds_list(const char*, array_bounds_list_type**, tree_link_type) override {}
  void Index_list(const char*, array_index_list_type**, tree_link_type) override {}
  void Subrange(const char*, array_subrange_type**) override {}
  void Interfaces(type_type*) override {}
  void Case_constants(stmt_type*) override {}
  void Nested_local(expr_type*) override {}
  void Shader_data(stmt_type*) override {}
  void Bounds_elements(array_bounds_list_type*) override {}
  void Index_elements(array_index_list_type*) override {}
  void Subrange_lists_read(expr_type*) override {}

 private:
  void Add(const char* name, const std::string& value) { text += string_printf(" %s=%s", name, value.c_str()); }
};

// Lists the node fields of each node, indented under it.
class Lister final : public Tree_fields {
 public:
  Lister(bool debug, bool synthesised) : debug_(debug), synthesised_(synthesised) {}

  std::string text;  // the listing

  void Integer(const char*, int32_t*) override {}
  void Byte(const char*, uint8_t*) override {}
  void Char(const char*, char*) override {}
  void Boolean(const char*, bool*) override {}
  void Scalar(const char*, float*) override {}
  void Double(const char*, double*) override {}
  // The link type goes unused here and in the methods below: owning links and back links are
  // followed alike, and the label table turns a second meeting into a reference. A node first
  // reached through a back link is therefore listed in full at that place.
  void Decl(const char* name, decl_type** node, tree_link_type) override { List_decl(name, *node); }
  void Decls(const char* name, decl_type** list) override { List(name, *list, &Lister::List_decl); }
  void Code(const char* name, code_type** node, tree_link_type) override;
  void Type(const char* name, type_type** node, tree_link_type) override;
  void Stmt(const char* name, stmt_type** node, tree_link_type) override { List_stmt(name, *node); }
  void Stmts(const char* name, stmt_type** list) override { List(name, *list, &Lister::List_stmt); }
  void Expr(const char* name, expr_type** node, tree_link_type) override { List_expr(name, *node); }
  void Exprs(const char* name, expr_type** list) override { List(name, *list, &Lister::List_expr); }
  void Instruct(const char* name, instruct_type** node) override;
  void Bounds(const char* name, array_bounds_type** node, tree_link_type) override { List_bounds(name, *node); }
  void Bounds_list(const char* name, array_bounds_list_type** node, tree_link_type) override;
  void Index_list(const char* name, array_index_list_type** node, tree_link_type) override;
  void Subrange(const char* name, array_subrange_type** node) override;
  void Interfaces(type_type* type) override;
  void Case_constants(stmt_type* stmt) override;
  void Nested_local(expr_type* expr) override { List_expr("local", expr->nested_id.local); }
  // Of the shader data only the statement is listed; a method without shader data adds no line.
  void Shader_data(stmt_type* stmt) override {
    if (stmt->method.shader_data) List_stmt("shader_stmt", stmt->method.shader_data->shader_stmt);
  }
  void Bounds_elements(array_bounds_list_type* list) override {
    for (array_bounds_type* bounds = list->head; bounds; bounds = bounds->next) List_bounds("", bounds);
  }
  void Index_elements(array_index_list_type* list) override;
  void Subrange_lists_read(expr_type*) override {}

  void Root(syntax_tree_type* tree);

 private:
  // The node's line, or a reference line for a node listed before. True when the caller lists its fields.
  bool Head(const char* field, const void* node, char family, const std::string& kind, int32_t asm_index,
            const std::string& numbers) {
    // Elements of a list come with an empty field name and get no prefix, since the list's heading
    // has named the field already.
    std::string label_of = field[0] ? std::string(field) + ": " : std::string();
    // A node is known by its address, so two nodes with equal contents still get a label each.
    auto found = labels_.find(node);
    if (found != labels_.end()) {
      Line(label_of + "-> " + found->second);
      return false;
    }
    // Each family counts from 1 on its own: the third expression met is e3, however many
    // declarations or statements came between. The cast keeps the index within the 256 counters
    // where char is signed.
    std::string label = string_printf("%c%d", family, ++counts_[static_cast<unsigned char>(family)]);
    // The label is stored before the caller lists the node's fields, so a link from below back to
    // this node finds it and prints a reference instead of descending again.
    labels_[node] = label;
    // Only positive numbers are shown; node families without a number pass 0.
    std::string number = asm_index > 0 ? string_printf(" #%d", asm_index) : std::string();
    Line(label_of + kind + " " + label + number + numbers);
    return true;
  }

  // Walks the node first with Number_fields, for the values on its line, and then with this
  // Lister, for the nodes under it. The first walk runs for a repeated node too, because Head gets
  // the finished text before it looks up the label; only the second is skipped.
  template <class T, class Walk>
  void Node(const char* field, T* node, char family, const std::string& kind, int32_t asm_index, Walk walk,
            const std::string& extra = std::string()) {
    Number_fields numbers;
    walk(node, &numbers);
    if (!Head(field, node, family, kind, asm_index, numbers.text + extra)) return;
    // Each level indents by 2, so half the indent is the depth, and the limit bounds the
    // recursion. The headings of lists indent as well, so a list inside a node uses up two levels.
    // The node has its label by now: a later link to it prints a reference, not another try at its
    // fields.
    if (indent_ / 2 > kMaxAsmDepth) {
      Line("  (nested too deep to list)");
      return;
    }
    indent_ += 2;
    walk(node, this);
    indent_ -= 2;
  }

  // Writes a heading and then each element of the chain one level deeper, through the List_ method
  // passed as item. An empty chain leaves no trace, not even its heading.
  template <class T>
  void List(const char* field, T* list, void (Lister::*item)(const char*, T*)) {
    if (!list) return;
    Line(std::string(field) + ":");
    indent_ += 2;
    for (T* node = list; node; node = node->next) (this->*item)("", node);
    indent_ -= 2;
  }

  void Line(const std::string& line) { text += std::string(size_t(indent_), ' ') + line + "\n"; }

  void List_decl(const char* field, decl_type* decl);
  void List_stmt(const char* field, stmt_type* stmt);
  void List_expr(const char* field, expr_type* expr);
  void List_bounds(const char* field, array_bounds_type* bounds);

  bool debug_;
  bool synthesised_;  // list the implicit frees of codes and the copiers of types
  int indent_ = 0;
  int counts_[256] = {};
  // Labels by node address, filled by Head and kept until the listing ends. The nodes must stay
  // alive and in place for that long, or a new node at an old address would pass for one already
  // listed.
  std::unordered_map<const void*, std::string> labels_;
};

// Gives an empty text for a declaration without a debug record, so its line stays as it is without
// debug. The name is added only when the record has both attributes and an id.
std::string Decl_debug(const decl_type* decl) {
  const decl_info_type* info = decl->decl_info;
  if (!info) return std::string();
  std::string text = string_printf(" line=%d include=%d", info->position, info->include_index);
  if (info->attributes && info->attributes->id) text += " name=\"" + info->attributes->id->key + "\"";
  return text;
}

void Lister::List_decl(const char* field, decl_type* decl) {
  if (!decl) return;
  std::string scratch;
  // null_decl is named here and the other kinds by Decl_kind_name; a kind for which that gives
  // null is listed by its number, such as kind_57.
  std::string kind =
      decl->kind == null_decl ? "null_decl" : Name_or_number(Decl_kind_name(decl->kind), decl->kind, &scratch);
  Node(field, decl, 'd', kind, decl->asm_index, Walk_decl_fields, debug_ ? Decl_debug(decl) : std::string());
}

void Lister::List_stmt(const char* field, stmt_type* stmt) {
  if (!stmt) return;
  std::string scratch;
  std::string extra = debug_ && stmt->stmt_info ? string_printf(" line=%d", stmt->stmt_info->line) : std::string();
  Node(field, stmt, 's', Name_or_number(Stmt_kind_name(stmt->kind), stmt->kind, &scratch), stmt->asm_index,
       Walk_stmt_fields, extra);
}

void Lister::List_expr(const char* field, expr_type* expr) {
  if (!expr) return;
  std::string scratch;
  Node(field, expr, 'e', Name_or_number(Expr_kind_name(expr->kind), expr->kind, &scratch), expr->asm_index,
       Walk_expr_fields);
}

void Lister::List_bounds(const char* field, array_bounds_type* bounds) {
  if (!bounds) return;
  // Settled once and captured by the lambda, so that both walks in Node visit the same set of
  // fields and the kind on the line agrees with them.
  bool dynamic = Dynamic_bounds(bounds);
  Node(field, bounds, 'b', dynamic ? "dynamic_bounds" : "static_bounds", 0,
       [dynamic](array_bounds_type* node, Tree_fields* fields) { Walk_bounds_fields(node, dynamic, fields); });
}

void Lister::Code(const char* name, code_type** node, tree_link_type) {
  if (!*node) return;
  std::string scratch;
  Node(name, *node, 'c', Name_or_number(Code_kind_name((*node)->kind), (*node)->kind, &scratch), (*node)->asm_index,
       [this](code_type* code, Tree_fields* fields) {
         Walk_code_fields(code, fields);
         // Both walks pass here, but only Lister acts on it. The statements take labels of their
         // own, so the nodes listed after them get higher numbers than in a listing without them.
         if (synthesised_) fields->Stmts("implicit_free_stmts", &code->implicit_free_stmts);
       });
}

void Lister::Type(const char* name, type_type** node, tree_link_type) {
  if (!*node) return;
  std::string scratch;
  Node(name, *node, 't', Name_or_number(Type_decl_kind_name((*node)->kind), (*node)->kind, &scratch),
       (*node)->asm_index, [this](type_type* type, Tree_fields* fields) {
         Walk_type_fields(type, fields);
         // A type that was given no copier adds nothing, since List skips a null chain.
         if (synthesised_) fields->Stmts("copier", &type->copier);
       });
}

// Instructions, bounds, lists, indexes and subranges pass 0 as their number, so their lines carry
// a label but no #n. The family letter is n because i belongs to indexes.
void Lister::Instruct(const char* name, instruct_type** node) {
  if (!*node) return;
  std::string scratch;
  Node(name, *node, 'n', Name_or_number(Instruct_kind_name((*node)->kind), (*node)->kind, &scratch), 0,
       Walk_instruct_fields);
}

void Lister::Bounds_list(const char* name, array_bounds_list_type** node, tree_link_type) {
  if (*node) Node(name, *node, 'l', "bounds_list", 0, Walk_bounds_list_fields);
}

void Lister::Index_list(const char* name, array_index_list_type** node, tree_link_type) {
  if (*node) Node(name, *node, 'x', "index_list", 0, Walk_index_list_fields);
}

void Lister::Subrange(const char* name, array_subrange_type** node) {
  if (*node) Node(name, *node, 'r', "subrange", 0, Walk_subrange_fields);
}

void Lister::Index_elements(array_index_list_type* list) {
  for (array_index_type* index = list->head; index; index = index->next) {
    Node("", index, 'i', "index", 0, Walk_index_fields);
  }
}

void Lister::Interfaces(type_type* type) {
  for (type_reference_type* ref = type->interfaces; ref; ref = ref->next) {
    // The offset belongs to the reference and not to the type it leads to, so it travels in the
    // field name. A type listed before then reads "interface offset=3: -> t2".
    std::string field = string_printf("interface offset=%d", ref->method_offset);
    Type(field.c_str(), &ref->type, back_link);
  }
}

void Lister::Case_constants(stmt_type* stmt) {
  switch_array_type* table = stmt->case_of.case_table;
  for (case_constant_type* constant = stmt->case_of.case_constants; constant; constant = constant->next) {
    Line(string_printf("case %d:", constant->value));
    // The constant itself is the index into the table, so negative values and those from
    // kSwitchArraySize up must be kept from it. They get their "case" line and nothing under it,
    // as does a constant whose entry is null.
    switch_case_type* entry = table && constant->value >= 0 && constant->value < kSwitchArraySize
                                  ? table->cases[constant->value]
                                  : nullptr;
    if (!entry) continue;
    // A case is not a node and has no label, so its indent is set here and not by Node.
    indent_ += 2;
    Decls("decls", &entry->decls);
    Stmts("stmts", &entry->stmts);
    indent_ -= 2;
  }
}

void Lister::Root(syntax_tree_type* tree) {
  if (debug_) {
    std::string name;
    // Includes are numbered from 1, so the count itself is the last valid number.
    for (int32_t number = 1; number <= Get_includes(); ++number) {
      Get_include(&name, number);
      Line(string_printf("include %d \"%s\"", number, name.c_str()));
    }
  }
  Line(string_printf("root data_size=%d", tree->data_size));
  indent_ += 2;
  Decls("header_decls", &tree->header_decls);
  Decls("decls", &tree->decls);
  Stmts("stmts", &tree->stmts);
  indent_ -= 2;
}

}  // namespace

std::string Tree_listing(syntax_tree_type* tree, bool debug, bool synthesised) {
  // A new Lister for each call starts the labels at 1 again, so an unchanged tree gives the same
  // text each time.
  Lister lister(debug, synthesised);
  lister.Root(tree);
  return lister.text;
}
