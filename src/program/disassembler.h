// The tree writer ("disassembler"): writes a syntax tree as the program text that the tree reader reads. A node
// is numbered (asm_index, or the array node's own number) when it is first written, and written as a
// reference wherever it is met again; the tree must therefore start unnumbered (Clear_asm_numbers for a tree
// read from a file). A node the format cannot express is error type 10 "Disassembly error.".
#pragma once

#include <string>

#include "program/forward.h"

struct OVVMFILE;

// The whole program text of a tree: header, the eleven counts, the root tree and "end". Include trees are
// written between the two declaration lists, their declarations joining the second list.
std::string Disassemble_text(syntax_tree_type* tree);

// Writes the program text of a tree to a stream or memory file through ovvm_printf.
void Disassemble(OVVMFILE* out, syntax_tree_type* tree);

// Writes text to a stream or memory file through ovvm_printf, every byte as it is.
void Write_asm_text(OVVMFILE* out, const std::string& text);

// Reports a node the format cannot express: error type 10 "Disassembly error.". Ends the run.
[[noreturn]] void Disasm_error();
