// The boolean records that loop and function kernels share: the constants, not, and and or (which skip their
// right operand as the tree walk does), and any other expression through the direct evaluator. Node is the
// kernel's expression record: its operands in left and right, its function in run.boolean, its tree in e.
#pragma once

#include "interpreter/direct_values.h"

template <class Node>
bool True_value(const Node*) {
  return true;
}

template <class Node>
bool False_value(const Node*) {
  return false;
}

template <class Node>
bool Not_value(const Node* n) {
  return !n->left->run.boolean(n->left);
}

template <class Node>
bool And_value(const Node* n) {
  return n->left->run.boolean(n->left) && n->right->run.boolean(n->right);
}

template <class Node>
bool Or_value(const Node* n) {
  return n->left->run.boolean(n->left) || n->right->run.boolean(n->right);
}

template <class Node>
bool Direct_boolean(const Node* n) {
  return Value_boolean(n->e);
}
