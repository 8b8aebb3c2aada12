// The statements the player makes from a loaded program before it runs it: implicit frees and copiers.
#pragma once

#include "program/forward.h"

// Makes the implicit frees of the program, then the copier of each struct and class type in the order of the
// interpreter's static declaration pass (a class's members, fields and static members after the class, a
// code's parameters and locals after the code).
void Make_synthesised_stmts(syntax_tree_type* tree);
