// Array nodes: element counts, texts, lists and their copies, linking indices to dimensions.
#include "program/arrays.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "model_test_support.h"
#include "program/exprs.h"

namespace {

using modeltest::Error_text;
using modeltest::ModelTest;

// A fixture that frees the lists it made with their elements.
class Arrays : public ModelTest {
 protected:
  // Elements are freed one by one before their list, and the index expressions come last because
  // the indices still point to them until then.
  void TearDown() override {
    for (array_bounds_list_type* list : bounds_lists_) {
      for (array_bounds_type* bounds = list->head; bounds;) {
        // The successor is read before the call, since the element may not be touched once it has
        // been freed.
        array_bounds_type* next = bounds->next;
        Free_array_bounds(&bounds);
        bounds = next;
      }
      Free_array_bounds_list(&list);
    }
    for (array_index_list_type* list : index_lists_) {
      for (array_index_type* index = list->head; index;) {
        array_index_type* next = index->next;
        Free_array_index(&index);
        index = next;
      }
      Free_array_index_list(&list);
    }
    // Indices chains the expressions through next, and a copied index list shares them with its
    // source, so they are freed once from this chain and not per index.
    Free_exprs(&exprs_);
  }

  // Each pair is min then max, added in order, so the first pair becomes head. Pairs with max
  // below min are taken as they are. The list is recorded for TearDown, so a test must not free
  // it.
  array_bounds_list_type* Bounds(std::vector<std::pair<int32_t, int32_t>> dims) {
    array_bounds_list_type* list = New_array_bounds_list();
    for (const auto& [min, max] : dims) {
      array_bounds_type* bounds = New_array_bounds();
      bounds->min = min;
      bounds->max = max;
      Add_array_bounds(list, bounds);
    }
    bounds_lists_.push_back(list);
    return list;
  }

  // An index list; true entries are open indices, false ones have an index expression.
  array_index_list_type* Indices(std::vector<bool> open, int32_t max_count) {
    // max_count is the capacity, not the number of entries. With more entries than that,
    // Add_array_index raises its error before the list is recorded for TearDown.
    array_index_list_type* list = New_array_index_list(max_count);
    for (bool is_open : open) {
      array_index_type* index = New_array_index();
      if (!is_open) {
        index->expr = New_expr(integer_lit);
        // The new expression goes to the front of the exprs_ chain, which is how TearDown finds
        // it.
        index->expr->next = exprs_;
        exprs_ = index->expr;
      }
      Add_array_index(list, index);
    }
    index_lists_.push_back(list);
    return list;
  }

  std::vector<array_bounds_list_type*> bounds_lists_;
  std::vector<array_index_list_type*> index_lists_;
  expr_type* exprs_ = nullptr;
};

// The text starts as "not set", so a call that left it alone for a null list would show up against
// the expected empty text.
std::string Text(const array_bounds_list_type* list) {
  std::string text = "not set";
  Array_bounds_list_to_str(&text, list);
  return text;
}

// An extent is max - min + 1, so 1..3 and 0..4 give 3 * 5 = 15. The result is both returned and
// kept in the list's size; a null list counts as 0.
TEST_F(Arrays, SizesAreTheProductOfTheExtentsAndAreStored) {
  array_bounds_list_type* two = Bounds({{1, 3}, {0, 4}});
  EXPECT_EQ(Array_bounds_to_size(two), 15);
  EXPECT_EQ(two->size, 15);
  EXPECT_EQ(Array_bounds_to_size(nullptr), 0);
  EXPECT_EQ(Array_bounds_to_size(Bounds({{5, 4}, {1, 10}})), 0);  // max = min - 1: no elements
  EXPECT_EQ(Array_bounds_to_size(Bounds({{1, 10}, {0, -1}})), 0);
  // Here the extent is 1 - 3 + 1 = -1, and it is passed on as the count without an error.
  EXPECT_EQ(Array_bounds_to_size(Bounds({{3, 1}})), -1);          // left to the interpreter to refuse
  // The first extent is 2^32, too big for 32 bits, but the second is 0. Only the product has to
  // fit, so the count is 0 and nothing is refused.
  EXPECT_EQ(Array_bounds_to_size(Bounds({{INT32_MIN, INT32_MAX}, {1, 0}})), 0);
}

TEST_F(Arrays, ACountBeyondThirtyTwoBitsIsRefused) {
  // 65536 * 65536 is 2^32, which cut to 32 bits would be 0 and pass for an empty array.
  array_bounds_list_type* huge = Bounds({{1, 65536}, {1, 65536}});
  std::string text = Error_text([huge] { Array_bounds_to_size(huge); });
  EXPECT_NE(text.find("array too large"), std::string::npos) << text;
  // Two extents of 2^32 multiply to 2^64, which wraps to 0 even in 64 bits, so a check made only
  // on a finished 64-bit product would miss it.
  array_bounds_list_type* widest = Bounds({{INT32_MIN, INT32_MAX}, {INT32_MIN, INT32_MAX}});
  EXPECT_NE(Error_text([widest] { Array_bounds_to_size(widest); }).find("array too large"), std::string::npos);
}

TEST_F(Arrays, BoundsAreWrittenAsRanges) {
  EXPECT_EQ(Text(Bounds({{1, 3}, {0, 4}})), "[1..3, 0..4]");
  EXPECT_EQ(Text(Bounds({{-2, -1}})), "[-2..-1]");
  EXPECT_EQ(Text(nullptr), "");
  // The string is replaced, not appended to: null bounds clear it, and the next call leaves only
  // its own range.
  std::string text = "not set";
  Array_bounds_to_str(&text, nullptr);
  EXPECT_EQ(text, "");
  Array_bounds_to_str(&text, Bounds({{0, 9}})->head);
  EXPECT_EQ(text, "0..9");
}

// Indices with an expression use up no dimension, so the second index gets the first dimension and
// the fourth gets the last. Each link is set on both sides.
TEST_F(Arrays, OpenIndicesAreLinkedToTheDimensionsInOrder) {
  array_bounds_list_type* dims = Bounds({{1, 3}, {0, 4}});
  array_index_list_type* indices = Indices({false, true, false, true}, 4);
  Link_array_bounds_index_list(dims, indices);
  array_index_type* second = indices->head->next;
  array_index_type* fourth = second->next->next;
  EXPECT_EQ(second->bounds, dims->head);
  EXPECT_EQ(dims->head->index, second);
  EXPECT_EQ(fourth->bounds, dims->tail);
  EXPECT_EQ(dims->tail->index, fourth);
  EXPECT_EQ(indices->head->bounds, nullptr);

  array_index_list_type* more = Indices({true, true, true}, 3);
  array_bounds_list_type* one = Bounds({{1, 2}});
  Link_array_bounds_index_list(one, more);
  EXPECT_EQ(more->head->bounds, one->head);
  EXPECT_EQ(more->head->next->bounds, nullptr);  // the dimensions ran out
}

// The refused index must not be left hanging on the list: tail->next stays null, and the test
// still owns the extra one and frees it itself.
TEST_F(Arrays, AnIndexBeyondTheCapacityIsRefused) {
  array_index_list_type* list = Indices({false, false}, 2);
  array_index_type* extra = New_array_index();
  std::string text = Error_text([&] { Add_array_index(list, extra); });
  EXPECT_NE(text.find("too many array indices"), std::string::npos) << text;
  EXPECT_EQ(list->tail->next, nullptr);
  Free_array_index(&extra);
}

// The bounds join dims, which TearDown frees, while the matching index is made by the call and
// fills the only place in indices. Having no expression is what makes it open.
TEST_F(Arrays, ASubrangeDimensionGetsAnOpenIndexLinkedBothWays) {
  array_bounds_list_type* dims = Bounds({});
  array_index_list_type* indices = Indices({}, 1);
  array_bounds_type* bounds = New_array_bounds();
  Add_array_subrange(dims, indices, bounds);
  EXPECT_EQ(dims->count, 1);
  EXPECT_EQ(indices->count, 1);
  EXPECT_EQ(dims->head, bounds);
  EXPECT_EQ(bounds->index, indices->head);
  EXPECT_EQ(indices->head->bounds, bounds);
  EXPECT_EQ(indices->head->expr, nullptr);
}

// Values are written into the elements the target already has, so both lists need the same length;
// two dimensions set from one raise an error.
TEST_F(Arrays, ListsAreSetPairwiseAndMismatchesAreRefused) {
  array_bounds_list_type* target = Bounds({{0, 0}, {0, 0}});
  Set_array_bounds_list(target, Bounds({{1, 3}, {0, 4}}));
  EXPECT_EQ(Text(target), "[1..3, 0..4]");
  std::string text = Error_text([&] { Set_array_bounds_list(target, Bounds({{1, 2}})); });
  EXPECT_NE(text.find("array bounds dimensions mismatch"), std::string::npos) << text;

  array_index_list_type* to = Indices({false, false}, 2);
  array_index_list_type* from = Indices({false, false}, 2);
  from->head->value = 4;
  from->tail->value = 5;
  Set_array_index_list(to, from);
  EXPECT_EQ(to->head->value, 4);
  EXPECT_EQ(to->tail->value, 5);
  array_index_list_type* short_list = Indices({false}, 1);
  text = Error_text([&] { Set_array_index_list(to, short_list); });
  EXPECT_NE(text.find("index list elements mismatch"), std::string::npos) << text;
}

TEST_F(Arrays, CopiedListsHaveNewElementsLinkedBothWays) {
  array_bounds_list_type* dims = Bounds({{1, 3}, {0, 4}, {2, 2}});
  // This is only a marker address: the copy must carry the same pointer, and the test compares it
  // without reading through it.
  dims->head->max_expr = reinterpret_cast<expr_type*>(dims);
  array_bounds_list_type* copy = Copy_array_bounds_list(dims);
  bounds_lists_.push_back(copy);
  EXPECT_EQ(copy->count, 3);
  EXPECT_EQ(Text(copy), "[1..3, 0..4, 2..2]");
  EXPECT_NE(copy->head, dims->head);
  EXPECT_EQ(copy->head->max_expr, dims->head->max_expr);
  EXPECT_EQ(copy->head->prev, nullptr);
  EXPECT_EQ(copy->head->next->prev, copy->head);
  EXPECT_EQ(copy->tail->prev, copy->head->next);
  EXPECT_EQ(copy->tail->next, nullptr);
  dims->head->max_expr = nullptr;

  array_index_list_type* indices = Indices({false, true}, 2);
  array_index_list_type* index_copy = Copy_array_index_list(indices);
  index_lists_.push_back(index_copy);
  EXPECT_EQ(index_copy->max_count, 2);
  EXPECT_EQ(index_copy->head->expr, indices->head->expr);
  EXPECT_EQ(index_copy->tail->prev, index_copy->head);
  // Three bounds and their three copies make 6, two indices and their two copies make 4. Lists are
  // not counted, and the shared expression shows that only the elements are duplicated.
  EXPECT_EQ(Array_bounds_count(), 6);
  EXPECT_EQ(Array_index_count(), 4);
}

}  // namespace
