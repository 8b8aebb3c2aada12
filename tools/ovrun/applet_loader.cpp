// Reading an applet's program tree as the engine's start-up does.
#include "applet_loader.h"

#include <string>

#include "foundation/errors.h"
#include "program/assembler.h"
#include "program/bytecode_files.h"
#include "program/debug_file.h"

// Bytecode_Close_file serves the program text and the debug file alike, so the first is closed
// before the second opens. A debug file that is not there is no error: the tree is returned
// without debug records.
syntax_tree_type* Load_applet_tree(const char* path, bool with_debug) {
  Bytecode_Init_files(kBytecodeContainerFiles);
  if (!Bytecode_Open_file(path)) OVError(kErrApplication, 0, __FILE__, __LINE__, "error opening file: %s\n", path);
  Init_assembler();
  syntax_tree_type* tree = Assemble();
  Bytecode_Close_file();
  std::string debug_path = Debug_file_path(path);
  if (with_debug && !debug_path.empty() && Debug_Open_File(debug_path.c_str())) {
    Assemble_debug();
    Bytecode_Close_file();
  }
  return tree;
}
