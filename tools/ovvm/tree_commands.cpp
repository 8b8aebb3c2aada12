// ovvm tree and ovvm disasm: the syntax tree the player's reader makes of an applet, listed or written back
// as program text.
#include <cstdio>

#include "commands.h"
#include "foundation/errors.h"
#include "program/asm_nodes.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/compressed_stream.h"
#include "program/debug_file.h"
#include "program/disassembler.h"
#include "synthesised.h"
#include "tree_print.h"

namespace {

// Reads an applet's tree as the player's start-up does, and its debug file when asked and present;
// refusals end the process with the engine's report.
syntax_tree_type* Load_tree(const std::string& path, bool debug) {
  // None of these calls passes a handle on: they share the reader's state, so the order of setup,
  // open, assembler setup, read and close has to stay. The same Bytecode_Close_file ends both
  // files, so the applet is closed before the debug file is opened.
  Bytecode_Init_files(kBytecodeContainerFiles);
  if (!Bytecode_Open_file(path.c_str())) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "error opening file: %s\n", path.c_str());
  }
  Init_assembler();
  syntax_tree_type* tree = Assemble();
  Bytecode_Close_file();
  std::string debug_path = Debug_file_path(path);
  // A debug file that cannot be opened is no error: the tree is returned without its records.
  if (debug && !debug_path.empty() && Debug_Open_File(debug_path.c_str())) {
    Assemble_debug();
    Bytecode_Close_file();
  }
  return tree;
}

void Print(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

}  // namespace

// Whatever is not one of the two flags counts as a path, before or after them. A misspelt flag
// next to the applet's path therefore makes two paths and ends in the usage text.
int Run_tree(const std::vector<std::string>& args) {
  std::vector<std::string> paths;
  bool debug = false;
  bool synthesised = false;
  for (const std::string& arg : args) {
    if (arg == "--debug") {
      debug = true;
    } else if (arg == "--implicit-frees") {
      synthesised = true;
    } else {
      paths.push_back(arg);
    }
  }
  if (paths.size() != 1) return Usage("tree");
  syntax_tree_type* tree = Load_tree(paths[0], debug);
  // This has to come before the listing, which reads the implicit frees and copiers from the nodes
  // themselves.
  if (synthesised) Make_synthesised_stmts(tree);
  Print(Tree_listing(tree, debug, synthesised));
  return 0;
}

int Run_disasm(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage("disasm");
  syntax_tree_type* tree = Load_tree(args[0], false);
  Clear_asm_numbers();
  Print(Disassemble_text(tree));
  return 0;
}

// Takes the output's name from Debug_file_path, as Load_tree does, so that ovvm tree --debug on
// the same applet finds the file.
int Pack_debug_file(const std::string& applet_path, const std::string& debug_text_path) {
  std::string text;
  if (!Read_whole(debug_text_path, &text)) return Tool_failure("cannot read " + debug_text_path);
  std::string path = Debug_file_path(applet_path);
  if (path.empty()) return Tool_failure("the applet's name has no .ovvm to make the debug file's name from");
  OVVMFILE* stream = Compress_Open(path.c_str(), "wb");
  if (!stream) return Tool_failure("cannot write " + path);
  // An empty text needs no write and counts as written; otherwise the single call must accept the
  // whole text.
  bool written = text.empty() || Compress_Write(stream, text.data(), unsigned(text.size())) == int(text.size());
  written = Compress_Flush(stream) && written;
  Compress_Close(stream);
  return written ? 0 : Tool_failure("cannot write " + path);
}
