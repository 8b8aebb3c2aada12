// The debug file: include names, declaration records and statement records, in the tree reader's token rules.
// Every count and record starts a line: the token rules leave no other readable form for them.
#include "program/debug_file.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "foundation/hashtable.h"
#include "foundation/string_functions.h"
#include "program/asm_nodes.h"
#include "program/assembler_tokens.h"
#include "program/bytecode_files.h"
#include "program/decl_attributes.h"
#include "program/decls.h"
#include "program/disassembler.h"
#include "program/stmts.h"
#include "program/syntax_trees.h"

namespace {

// A count of records that follow: each takes at least three characters of the text left, and the memory
// of all of them counts against the reader's before any is read.
int64_t Record_count(uint64_t record_size) {
  int64_t count = Assemble_number();
  if (count > Asm_remaining() / 3) Asm_error();
  if (count > 0) Charge_asm_memory(uint64_t(count) * record_size);
  return count;
}

// Include names: each quoted, at the start of its line; a name's characters count once. The table of
// numbers grows by doubling, so each number counts twice the room it takes.
void Read_includes() {
  int64_t count = Record_count(2 * kIncludeNumberSize);
  std::string name;
  for (int64_t i = 0; i < count; ++i) {
    Match_whitespace();
    if (!Assemble_name(&name)) Asm_error();
    if (!Found_include(name)) Charge_asm_memory(kIncludeNameSize + name.size());
    Add_include(name);
  }
}

// The node that a record names: a node of the tree read.
decl_type* Recorded_decl() {
  decl_type* decl = Ref_asm_decl(Assemble_index());
  if (!Asm_node_read(decl)) Asm_error();
  return decl;
}

stmt_type* Recorded_stmt() {
  stmt_type* stmt = Ref_asm_stmt(Assemble_index());
  if (!Asm_node_read(stmt)) Asm_error();
  return stmt;
}

// Declaration records; each record is made once all its fields are read, and replaces an earlier one. A
// record counts against the reader's memory even when it replaces one, so the time spent is bounded too.
void Read_decl_records() {
  Match_whitespace();
  int64_t count = Record_count(sizeof(decl_info_type));
  std::string name;
  for (int64_t i = 0; i < count; ++i) {
    Match_whitespace();
    decl_type* decl = Recorded_decl();
    int32_t position = Assemble_integer();
    int32_t include_index = Assemble_integer();
    Assemble_name(&name);
    if (!name.empty()) Charge_asm_memory(sizeof(decl_attributes_type) + sizeof(hashtable_entry_type) + name.size());
    Free_decl_info(&decl->decl_info, true);
    decl_info_type* info = New_decl_info();
    info->position = position;
    info->include_index = include_index;
    if (!name.empty()) {
      info->attributes = New_decl_attributes(data_decl_attributes, nullptr, nullptr);
      info->attributes->id = New_hashtable_entry(name, reinterpret_cast<intptr_t>(info->attributes));
    }
    Set_decl_info(decl, info);
  }
}

void Read_stmt_records() {
  Match_whitespace();
  int64_t count = Record_count(sizeof(stmt_info_type));
  for (int64_t i = 0; i < count; ++i) {
    Match_whitespace();
    stmt_type* stmt = Recorded_stmt();
    int32_t line = Assemble_integer();
    Free_stmt_info(&stmt->stmt_info, true);
    stmt_info_type* info = New_stmt_info();
    info->line = line;
    Set_stmt_info(stmt, info);
  }
}

// A name in double quotes; a name the reader could not read back cannot be written.
std::string Quoted(std::string_view name) {
  if (name.find('"') != std::string_view::npos || name.find(char(kBytecodeEndChar)) != std::string_view::npos) {
    Disasm_error();
  }
  std::string quoted(1, '"');
  quoted.append(name).push_back('"');
  return quoted;
}

void Write_includes(std::string* text) {
  int32_t count = Get_includes();
  *text += string_printf("%d\n", count);
  std::string name;
  for (int32_t number = 1; number <= count; ++number) {
    Get_include(&name, number);
    *text += Quoted(name) + "\n";
  }
}

void Write_decl_records(std::string* text) {
  int32_t count = 0;
  std::string records;
  for (decl_info_type* info = active_decl_info_list; info; info = info->next, ++count) {
    if (!info->decl || info->decl->asm_index <= 0) Disasm_error();
    records += string_printf("%d %d %d ", info->decl->asm_index, info->position, info->include_index);
    if (info->attributes && info->attributes->id) records += Quoted(info->attributes->id->key);
    records += "\n";
  }
  *text += string_printf("%d\n", count) + records;
}

void Write_stmt_records(std::string* text) {
  int32_t count = 0;
  std::string records;
  for (stmt_info_type* info = active_stmt_info_list; info; info = info->next, ++count) {
    if (!info->stmt || info->stmt->asm_index <= 0) Disasm_error();
    records += string_printf("%d %d\n", info->stmt->asm_index, info->line);
  }
  *text += string_printf("%d\n", count) + records;
}

}  // namespace

void Assemble_debug() {
  Init_asms();
  Load_asm_input();
  Read_includes();
  Read_decl_records();
  Read_stmt_records();
  Init_asms();
}

std::string Disassemble_debug_text() {
  std::string text;
  Write_includes(&text);
  Write_decl_records(&text);
  Write_stmt_records(&text);
  return text;
}

void Disassemble_debug(OVVMFILE* out) { Write_asm_text(out, Disassemble_debug_text()); }

std::string Debug_file_path(const std::string& applet_path) {
  size_t at = applet_path.find(".ovvm");
  if (at == std::string::npos) return std::string();
  return applet_path.substr(0, at) + ".ovdb" + applet_path.substr(at + 5);
}

bool Open_debug_file(const std::string& applet_path) {
  std::string path = Debug_file_path(applet_path);
  // Only a file is read: a folder would open and then fail to read, a pipe would hold the open up for ever.
  std::error_code error;
  if (path.empty() || !std::filesystem::is_regular_file(path, error)) return false;
  return Debug_Open_File(path.c_str());
}
