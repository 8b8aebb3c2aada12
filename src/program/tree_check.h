// The check of a tree just read, before anything else walks it: every node named has been read, the
// operands the model needs of a particular kind are of it, no node contains itself through its operands, and
// no walk down the tree or up a class chain goes deeper than kMaxTreeDepth. Any fault is invalid data.
#pragma once

#include "program/forward.h"

// The longest chain of operands (and of class parents and interfaces) a tree may have.
constexpr int kMaxTreeDepth = 4000;

// Checks the tree in the node blocks, completes the links that references may have left undone (a type's and
// a code's declaration, the copyable marks of classes), and reports invalid data on the first fault.
void Check_assembled_tree(syntax_tree_type* root);
