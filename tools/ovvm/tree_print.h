// The indented listing of a syntax tree that ovvm tree prints: one node a line with its kind name, its own
// label and node number, and its number fields; a node met again is listed as a reference to its label.
#pragma once

#include <string>

#include "program/forward.h"

// The listing of a root tree; with debug, the include names and each node's debug record too; with
// synthesised, each code's implicit frees and each type's copier too.
std::string Tree_listing(syntax_tree_type* tree, bool debug, bool synthesised = false);
