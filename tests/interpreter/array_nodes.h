// Array nodes and expressions made for the runtime's tests, freed when the owner goes.
#pragma once

#include <initializer_list>
#include <utility>
#include <vector>

#include "program/arrays.h"
#include "program/exprs.h"

class Array_nodes {
 public:
  Array_nodes() = default;
  Array_nodes(const Array_nodes&) = delete;
  Array_nodes& operator=(const Array_nodes&) = delete;
  ~Array_nodes() {
    for (array_bounds_list_type* list : bounds_lists_) {
      for (array_bounds_type* b = list->head; b;) {
        array_bounds_type* next = b->next;
        Free_array_bounds(&b);
        b = next;
      }
      Free_array_bounds_list(&list);
    }
    for (array_index_list_type* list : index_lists_) {
      for (array_index_type* i = list->head; i;) {
        array_index_type* next = i->next;
        Free_array_index(&i);
        i = next;
      }
      Free_array_index_list(&list);
    }
    for (array_subrange_type* s : subranges_) Free_array_subrange(&s);
    for (expr_type* e : exprs_) Free_expr(&e);
  }

  // A bounds list of evaluated (min, max) pairs, without bound expressions.
  array_bounds_list_type* Bounds(std::initializer_list<std::pair<int32_t, int32_t>> dims) {
    array_bounds_list_type* list = New_array_bounds_list();
    for (auto [min, max] : dims) {
      array_bounds_type* b = New_array_bounds();
      b->min = min;
      b->max = max;
      Add_array_bounds(list, b);
    }
    bounds_lists_.push_back(list);
    return list;
  }

  // An index list for an array of max_count dimensions, with evaluated subscripts.
  array_index_list_type* Indices(int32_t max_count, std::initializer_list<int32_t> values) {
    array_index_list_type* list = New_array_index_list(max_count);
    for (int32_t value : values) {
      array_index_type* i = New_array_index();
      i->value = value;
      Add_array_index(list, i);
    }
    index_lists_.push_back(list);
    return list;
  }

  // An expression node of a kind with its operands cleared.
  expr_type* Expr(expr_kind_type kind) {
    expr_type* e = New_expr(kind);
    exprs_.push_back(e);
    return e;
  }

  // An array_base expression that gives a handle.
  expr_type* Base(int32_t handle) {
    expr_type* e = Expr(array_base);
    e->base_array.handle = handle;
    return e;
  }

  array_subrange_type* Subrange() {
    array_subrange_type* s = New_array_subrange();
    subranges_.push_back(s);
    return s;
  }

 private:
  std::vector<array_bounds_list_type*> bounds_lists_;  // owned lists with their dimensions
  std::vector<array_index_list_type*> index_lists_;    // owned lists with their subscripts
  std::vector<array_subrange_type*> subranges_;        // owned subranges
  std::vector<expr_type*> exprs_;                      // owned expression nodes (not their operands)
};
