// The debug file: the names of an applet's include files, and the source line, include file and name of its
// declarations and the source line of its statements, read into the tree just read (node numbers are those
// of the applet's text) and written back from the tree's debug records.
#pragma once

#include <string>

struct OVVMFILE;

// Reads the debug text of the current input into the tree of the last Assemble. A count or record that the
// token rules cannot read, a node number that names no node read, an include name that is not quoted at
// the start of its line, a count of more records than the text left can hold, or records past the reader's
// memory limit are invalid data (error type 9).
void Assemble_debug();

// The debug text of the include table and the active lists of declaration and statement debug records, by
// the node numbers that the tree writer gave; a record of an unnumbered node is error type 10.
std::string Disassemble_debug_text();

// Writes that text to a stream through ovvm_printf.
void Disassemble_debug(OVVMFILE* out);

// The debug file beside an applet: the path with its first ".ovvm" replaced by ".ovdb"; empty without one.
std::string Debug_file_path(const std::string& applet_path);

// Opens the debug file beside an applet as the current input (Debug_Open_File); false when there is none,
// or when what stands at its path is no file (a folder, a pipe, a device), which cannot be read as one.
bool Open_debug_file(const std::string& applet_path);
