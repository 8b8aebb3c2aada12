// The shape instance cache: lookups by parameter values in the current frame, entries that are never
// stored, the block index, and the removal of entries.
#include <cmath>
#include <initializer_list>

#include "interpreter/data_stack.h"
#include "interpreter/shape_cache.h"
#include "render/scene_objects.h"
#include "runtime_test_support.h"

namespace {

using runtimetest::Expect_applet_error;

class ShapeCache : public runtimetest::RuntimeTest {
 protected:
  void SetUp() override {
    RuntimeTest::SetUp();
    Init_params();
  }
  void TearDown() override {
    // Empties the cache while the runtime and the objects a, b and c still exist, so no entry is
    // left pointing to a destroyed fixture.
    Init_params();
    RuntimeTest::TearDown();
  }

  // Opens a frame whose locals are the given records, as a shape call's parameters.
  static void Frame(std::initializer_list<data_type> params) {
    // The frame stays open on return, because Get_params and Find_method_inst_data read the
    // current frame; the caller must close it with Pop_stack_frame. Locals are numbered from 1, in
    // the order of the list.
    Push_stack_frame(1);
    Push_stack(static_cast<long>(params.size()));
    long local = 1;
    for (const data_type& param : params) Set_local_stack(local++, param);
  }

  // Caches an object for the parameters of a fresh frame, then closes the frame.
  static void Cache(int32_t id, object_decl_type* object, std::initializer_list<data_type> params) {
    Frame(params);
    // The parameter list is not freed here once it has been handed over with the object; a caller
    // whose list was refused frees it itself, as the test of shared data does.
    Add_method_inst_data(Get_params(static_cast<int32_t>(params.size())), object, id);
    Pop_stack_frame();
  }

  // The object cached for the parameters of a fresh frame, or null.
  static object_decl_type* Find(int32_t id, std::initializer_list<data_type> params) {
    Frame(params);
    // The lookup takes only an id and a count; the values to match come from the locals of the
    // open frame, so it must run before the pop.
    object_decl_type* found = Find_method_inst_data(id, static_cast<int32_t>(params.size()));
    Pop_stack_frame();
    return found;
  }

  // The tests compare only the addresses of these objects, so their contents stay zeroed.
  object_decl_type a{}, b{}, c{};  // objects the cache points to
};

TEST_F(ShapeCache, EqualValuesShareAnObjectAndTheOlderEntryIsFoundAgain) {
  Cache(3, &a, {Scalar_to_data(1.0f)});
  EXPECT_EQ(Find(3, {Scalar_to_data(1.0f)}), &a);
  EXPECT_EQ(Find(3, {Scalar_to_data(2.0f)}), nullptr);
  Cache(3, &b, {Scalar_to_data(2.0f)});
  EXPECT_EQ(Find(3, {Scalar_to_data(1.0f)}), &a) << "the older entry";
  EXPECT_EQ(Find(3, {Scalar_to_data(2.0f)}), &b);
  EXPECT_EQ(Find(4, {Scalar_to_data(1.0f)}), nullptr) << "another shape";
}

TEST_F(ShapeCache, AShapeWithoutParametersIsServedFromItsNewestEntry) {
  Cache(1, &a, {});
  Cache(1, &b, {});
  // With no parameters both entries match equally, so the answer shows which one is tried first:
  // the one added last.
  EXPECT_EQ(Find(1, {}), &b);
}

TEST_F(ShapeCache, EveryParameterMustMatchInKindAndValue) {
  Cache(2, &a, {Integer_to_data(7), Scalar_to_data(1.0f), Boolean_to_data(true)});
  EXPECT_EQ(Find(2, {Integer_to_data(7), Scalar_to_data(1.0f), Boolean_to_data(true)}), &a);
  EXPECT_EQ(Find(2, {Integer_to_data(7), Scalar_to_data(1.0f), Boolean_to_data(false)}), nullptr);
  EXPECT_EQ(Find(2, {Long_to_data(7), Scalar_to_data(1.0f), Boolean_to_data(true)}), nullptr) << "long is not integer";
  EXPECT_EQ(Find(2, {Integer_to_data(8), Scalar_to_data(1.0f), Boolean_to_data(true)}), nullptr);
}

TEST_F(ShapeCache, ANaNParameterNeverMatches) {
  Cache(2, &a, {Scalar_to_data(std::nanf(""))});
  // A NaN is unequal even to itself, so the same value that made the entry cannot find it.
  EXPECT_EQ(Find(2, {Scalar_to_data(std::nanf(""))}), nullptr);
}

// Handles, memrefs and stack indices can change behind the cache's back.
TEST_F(ShapeCache, ParametersThatReferToSharedDataAreNeverStored) {
  for (data_type external : {Handle_to_data(5), Memref_to_data(6), Stack_index_to_data(7)}) {
    Init_params();
    // The external value comes second, after a plain scalar, so the check has to look past the
    // first parameter.
    Frame({Scalar_to_data(1.0f), external});
    param_type* params = Get_params(2);
    EXPECT_TRUE(Found_externalities(params));
    Add_method_inst_data(params, &a, 1);
    EXPECT_EQ(Find_method_inst_data(1, 2), nullptr);
    EXPECT_EQ(number_of_entries, 0) << "nothing stored, not even a block";
    // Nothing was stored, so the list still belongs to the test, which must free it; Free_params
    // also sets the pointer to null.
    Free_params(&params);
    EXPECT_EQ(params, nullptr);
    Pop_stack_frame();
  }
  // A code value does not count as external, even with a null pointer.
  Frame({Scalar_to_data(1.0f), Code_to_data(nullptr)});
  param_type* plain = Get_params(2);
  EXPECT_FALSE(Found_externalities(plain));
  Free_params(&plain);
  Pop_stack_frame();
}

TEST_F(ShapeCache, ComparingAnUninitialisedParameterStopsTheRun) {
  Cache(1, &a, {Scalar_to_data(1.0f)});
  // Id 1 needs the entry cached above, or there would be nothing to compare with. The lookup ends
  // the run, so this frame is left open for TearDown to discard.
  Frame({Get_error_data()});
  Expect_applet_error([] { Find_method_inst_data(1, 1); }, "Cannot compare uninitialized data.");
}

TEST_F(ShapeCache, IdsBeyondTheIndexOrZeroFindNothing) {
  EXPECT_EQ(Find(0, {}), nullptr);
  EXPECT_EQ(Find(1, {}), nullptr);
  Cache(1, &a, {});
  // Caching id 1 made one block, for ids 1 to 64, so 65 is the first id beyond the index.
  EXPECT_EQ(Find(65, {}), nullptr);
  EXPECT_EQ(Find(0, {}), nullptr);
}

TEST_F(ShapeCache, BlocksOf64IdsAreAppendedAsIdsNeedThem) {
  Cache(64, &a, {});
  EXPECT_EQ(number_of_entries, 64);
  EXPECT_EQ(first_inst_block_ptr, last_inst_block_ptr);
  Cache(65, &b, {});
  EXPECT_EQ(number_of_entries, 128);
  ASSERT_NE(first_inst_block_ptr, last_inst_block_ptr);
  EXPECT_EQ(first_inst_block_ptr->next, last_inst_block_ptr);
  // The index grows by whole blocks until the id fits: 200 needs four blocks of 64, so two are
  // appended at once and the count goes from 128 to 256.
  Cache(200, &c, {});
  EXPECT_EQ(number_of_entries, 256);
  EXPECT_EQ(Find(64, {}), &a);
  EXPECT_EQ(Find(65, {}), &b);
  EXPECT_EQ(Find(200, {}), &c);
}

TEST_F(ShapeCache, IndexingNamesTheBlockAndTheSlotFromOne) {
  Cache(130, &a, {});  // three blocks
  struct Case {
    int32_t id;
    int hops;  // links from the first block; -1 for none
    int32_t slot;
  };
  // An id lies (id - 1) / 64 links along the chain, in slot (id - 1) % 64 + 1. For 129 that is 128
  // / 64 = 2 links and slot 1. The three blocks end at 192, so 193 gets a null block and slot 0,
  // as does id 0.
  for (const Case& c : {Case{1, 0, 1}, Case{64, 0, 64}, Case{65, 1, 1}, Case{128, 1, 64}, Case{129, 2, 1},
                        Case{192, 2, 64}, Case{193, -1, 0}, Case{0, -1, 0}}) {
    inst_block_type* block = nullptr;
    // Starts at a value no case expects, so the slot 0 of an id outside the index must have been
    // written by the call.
    int32_t slot = -1;
    Index_inst_list(c.id, &block, &slot);
    inst_block_type* expected = c.hops < 0 ? nullptr : first_inst_block_ptr;
    for (int hop = 0; hop < c.hops; hop++) expected = expected->next;
    EXPECT_EQ(block, expected) << c.id;
    EXPECT_EQ(slot, c.slot) << c.id;
  }
}

// Over many blocks, grown out of order, emptied by a new run and grown again: every id's block is the one the
// chain reaches, and entries dropped and stored again under an id are found there.
TEST_F(ShapeCache, EveryIdIsIndexedInTheBlockTheChainReaches) {
  constexpr int32_t kBlocks = 40;
  auto expect_chain_agrees = [] {
    inst_block_type* chain = first_inst_block_ptr;
    for (int32_t id = 1; id <= number_of_entries; id++) {
      // Moves to the next block at the first id of each block after the first: 65, 129 and so on.
      if (id > 1 && (id - 1) % kInstBlockSize == 0) chain = chain->next;
      inst_block_type* block = nullptr;
      int32_t slot = -1;
      Index_inst_list(id, &block, &slot);
      // A failed ASSERT leaves only this lambda, not the test that calls it.
      ASSERT_EQ(block, chain) << id;
      EXPECT_EQ(slot, (id - 1) % kInstBlockSize + 1) << id;
    }
    // After the last id the walk must stand on the last block, so the chain is exactly as long as
    // the count says.
    EXPECT_EQ(chain, last_inst_block_ptr);
  };
  // The second round starts from a filled index, so anything that Init_params left of the first
  // round's blocks would show.
  for (int run = 0; run < 2; run++) {
    SCOPED_TRACE(run);
    Init_params();
    // The first id makes 7 blocks, the next grows the index to 40, and id 3 then goes into the
    // first block without any growth.
    Cache(7 * kInstBlockSize, &a, {});
    Cache(kBlocks * kInstBlockSize - 1, &b, {Integer_to_data(run)});
    Cache(3, &c, {});
    EXPECT_EQ(number_of_entries, kBlocks * kInstBlockSize);
    expect_chain_agrees();
    EXPECT_EQ(Find(7 * kInstBlockSize, {}), &a);
    EXPECT_EQ(Find(kBlocks * kInstBlockSize - 1, {Integer_to_data(run)}), &b);
    // Two ways to remove entries: this call drops all those of an id, the next only the one that
    // holds the given object.
    Free_method_decl_data(kBlocks * kInstBlockSize - 1);
    Free_method_inst_data(&a, 7 * kInstBlockSize);
    EXPECT_EQ(Find(kBlocks * kInstBlockSize - 1, {Integer_to_data(run)}), nullptr);
    EXPECT_EQ(Find(7 * kInstBlockSize, {}), nullptr);
    Cache(7 * kInstBlockSize, &b, {});
    EXPECT_EQ(Find(7 * kInstBlockSize, {}), &b);
    EXPECT_EQ(Find(3, {}), &c);
  }
}

TEST_F(ShapeCache, AnEntryLeavesWithItsObject) {
  Cache(5, &a, {Scalar_to_data(1.0f)});
  // Same id and same value as the entry of a, so the newer entry hides the older one until it is
  // removed.
  Cache(5, &b, {Scalar_to_data(1.0f)});
  EXPECT_EQ(Find(5, {Scalar_to_data(1.0f)}), &b);
  Free_method_inst_data(&b, 5);
  EXPECT_EQ(Find(5, {Scalar_to_data(1.0f)}), &a);
  Free_method_inst_data(&c, 5);  // not cached: nothing happens
  Free_method_inst_data(&a, 99);  // beyond the index: nothing happens
  EXPECT_EQ(Find(5, {Scalar_to_data(1.0f)}), &a);
  Free_method_inst_data(&a, 5);
  EXPECT_EQ(Find(5, {Scalar_to_data(1.0f)}), nullptr);
}

TEST_F(ShapeCache, ReleasingADeclarationDropsAllItsEntries) {
  Cache(5, &a, {Scalar_to_data(1.0f)});
  Cache(5, &b, {Scalar_to_data(2.0f)});
  Cache(6, &c, {Scalar_to_data(1.0f)});
  Free_method_decl_data(5);
  Free_method_decl_data(1000);  // beyond the index: nothing happens
  EXPECT_EQ(Find(5, {Scalar_to_data(1.0f)}), nullptr);
  // Both entries of id 5 must go, although their values differ, while id 6 in the same block keeps
  // its own.
  EXPECT_EQ(Find(5, {Scalar_to_data(2.0f)}), nullptr);
  EXPECT_EQ(Find(6, {Scalar_to_data(1.0f)}), &c);
}

TEST_F(ShapeCache, ParameterCopiesAreTheFramesFirstEntriesInOrder) {
  Frame({Integer_to_data(1), Scalar_to_data(2.5f), Handle_to_data(0)});
  // Asks for two of the three locals, so the handle in the third must not appear in the copy.
  param_type* params = Get_params(2);
  ASSERT_NE(params, nullptr);
  EXPECT_TRUE(Equal_data(params->data, Integer_to_data(1)));
  ASSERT_NE(params->next, nullptr);
  EXPECT_TRUE(Equal_data(params->next->data, Scalar_to_data(2.5f)));
  EXPECT_EQ(params->next->next, nullptr);
  Free_params(&params);
  // A count of zero gives a null list, even though the open frame has locals.
  EXPECT_EQ(Get_params(0), nullptr);
  Pop_stack_frame();
}

TEST_F(ShapeCache, ARunStartsEmpty) {
  // Id 70 lies in the second block, so there is a chain of two blocks to drop.
  Cache(70, &a, {});
  Init_params();
  EXPECT_EQ(number_of_entries, 0);
  EXPECT_EQ(first_inst_block_ptr, nullptr);
  EXPECT_EQ(Find(70, {}), nullptr);
}

}  // namespace
