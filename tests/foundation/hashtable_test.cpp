// String hash tables: buckets, lookups by key and by value, duplicates and the recycling pools.
#include "foundation/hashtable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/memory.h"
#include "ov_test.h"

namespace {

// Each test starts with empty pools and releases its blocks at the end.
class Hashtables : public testing::Test {
 protected:
  void SetUp() override { Init_hashtables(); }
  void TearDown() override {
    // Injected failures are switched off first, so a test that ends with one still pending cannot
    // pass it on to the next test's allocations.
    Set_allocation_failures(0, 0);
    Free_hashtables();
  }
};

struct BucketCase {
  std::string key;
  int bucket;  // computed by hand from (length + last + 64 * first) mod 147
};

// The keys "ab" and "ba" hold the same bytes in reverse: 2 + 98 + 6208 = 6308, less 6174, is 134,
// while 2 + 97 + 6272 = 6371, less 6321, is 50, so a hash that swapped first and last would fail.
// Bytes from 0x80 up must count as 128 to 255, not as negative char values.
TEST_F(Hashtables, BucketsFollowLengthAndEndCharacters) {
  // The sums, worked by hand:
  //   "a":    1 + 97 + 6208 = 6306;  6306 - 42*147 (6174) = 132
  //   "PUSH": 4 + 72 + 5120 = 5196;  5196 - 35*147 (5145) = 51
  //   "\x80": 1 + 128 + 8192 = 8321; 8321 - 56*147 (8232) = 89
  //   "\xff": 1 + 255 + 16320 = 16576; 16576 - 112*147 (16464) = 112
  //   "a\xff": 2 + 255 + 6208 = 6465; 6465 - 43*147 (6321) = 144
  //   "\xc3\xa9" (e acute in UTF-8): 2 + 169 + 12480 = 12651; 12651 - 86*147 (12642) = 9
  const BucketCase checked[] = {
      {"", 0},       {"ab", 134},    {"ba", 50},       {"a", 132},
      {"PUSH", 51},  {"\x80", 89},   {"\xff", 112},    {"a\xff", 144},
      {"\xc3\xa9", 9},
  };
  for (const BucketCase& c : checked) EXPECT_EQ(Hash_function(c.key), c.bucket) << "key of length " << c.key.size();
}

// In C++ the remainder of a negative sum is negative, so a hash that read these bytes as signed
// would give an index below the first bucket. The largest sum here is 3 + 255 + 16320 = 16578,
// which is bucket 114.
TEST_F(Hashtables, EveryFirstAndLastByteGivesABucketInRange) {
  for (int first = 0; first < 256; ++first) {
    for (int last = 0; last < 256; ++last) {
      // The cast keeps the bit pattern: where char is signed, 200 becomes -56, the case the hash
      // has to cope with.
      std::string key = {char(first), 'm', char(last)};
      int bucket = Hash_function(key);
      ASSERT_GE(bucket, 0) << first << " " << last;
      ASSERT_LT(bucket, kHashBuckets) << first << " " << last;
    }
  }
}

TEST_F(Hashtables, HighBitKeysAreEnteredAndFound) {
  hashtable_type* table = New_hashtable();
  // The second literal is split because a hex escape takes in every hex digit after it; unsplit,
  // the letters abc would become part of the escape.
  const std::string keys[] = {"\xff", "\x80" "abc", "abc\x80", "\xc3\xa9t\xc3\xa9.h", "plain.h"};
  // Values start at 1, so the 0 put into value before each lookup cannot pass for a stored one,
  // and each value belongs to one key, which makes the search by value unambiguous.
  for (size_t i = 0; i < std::size(keys); ++i) Enter_hashtable(table, keys[i], intptr_t(i + 1));
  for (size_t i = 0; i < std::size(keys); ++i) {
    intptr_t value = 0;
    EXPECT_TRUE(Found_hashtable_value_by_key(table, &value, keys[i])) << i;
    EXPECT_EQ(value, intptr_t(i + 1));
    std::string key;
    EXPECT_TRUE(Found_hashtable_key_by_value(table, &key, intptr_t(i + 1)));
    EXPECT_EQ(key, keys[i]);
  }
}

TEST_F(Hashtables, EmptyKeyIsEnteredAndFound) {
  hashtable_type* table = New_hashtable();
  hashtable_entry_type* entered = Enter_hashtable(table, "", 5);
  // An empty key has no first or last character to read; it hashes to 0, so its entry heads bucket
  // 0.
  EXPECT_EQ(table->bucket[0], entered);
  hashtable_entry_type* found = nullptr;
  EXPECT_TRUE(Found_hashtable_entry_by_key(table, &found, ""));
  EXPECT_EQ(found, entered);
}

TEST_F(Hashtables, ValuesHoldPointers) {
  hashtable_type* table = New_hashtable();
  int record = 0;
  // This value needs 47 bits; stored in a 32-bit field it would come back as 0x12345678 and fail
  // the comparison.
  const intptr_t wide = intptr_t(0x7fff12345678);
  Enter_hashtable(table, "record", reinterpret_cast<intptr_t>(&record));
  Enter_hashtable(table, "wide", wide);
  intptr_t value = 0;
  ASSERT_TRUE(Found_hashtable_value_by_key(table, &value, "record"));
  EXPECT_EQ(reinterpret_cast<int*>(value), &record);
  ASSERT_TRUE(Found_hashtable_value_by_key(table, &value, "wide"));
  EXPECT_EQ(value, wide);
}

// Entering a key again replaces nothing: both entries stay and are counted, and the newer one
// hides the older because it is linked in ahead of it.
TEST_F(Hashtables, DuplicateKeysFindTheNewest) {
  hashtable_type* table = New_hashtable();
  Enter_hashtable(table, "name", 1);
  Enter_hashtable(table, "name", 2);
  intptr_t value = 0;
  EXPECT_TRUE(Found_hashtable_value_by_key(table, &value, "name"));
  EXPECT_EQ(value, 2);
  EXPECT_EQ(Hashtable_entries(table), 2);
}

TEST_F(Hashtables, LookupsAreExactAndLeaveOutputsOnMiss) {
  hashtable_type* table = New_hashtable();
  Enter_hashtable(table, "Name", 1);
  Enter_hashtable(table, "Nome", 2);  // same bucket as "Name": same length, first and last characters
  // Both keys sum to 4 + 101 + 4992 = 5097, which is bucket 99 after 34 * 147 = 4998 is taken off.
  // The lookup of "Name" at the end must therefore pass over the newer "Nome" by comparing whole
  // keys.
  ASSERT_EQ(Hash_function("Name"), Hash_function("Nome"));

  // A non-null address that is never followed, so the null after the miss proves that the lookup
  // wrote it.
  hashtable_entry_type* entry = reinterpret_cast<hashtable_entry_type*>(&table);
  EXPECT_FALSE(Found_hashtable_entry_by_key(table, &entry, "name"));
  EXPECT_EQ(entry, nullptr) << "the entry output is cleared";
  // Unlike the entry lookup, the lookups that give a value or a key leave the output as it was on
  // a miss, so callers can preset a default.
  intptr_t value = 77;
  EXPECT_FALSE(Found_hashtable_value_by_key(table, &value, "NAME"));
  EXPECT_EQ(value, 77);
  std::string key = "kept";
  EXPECT_FALSE(Found_hashtable_key_by_value(table, &key, 3));
  EXPECT_EQ(key, "kept");
  EXPECT_TRUE(Found_hashtable_value_by_key(table, &value, "Name"));
  EXPECT_EQ(value, 1);
}

TEST_F(Hashtables, SearchByValueInEmptyTableClearsEntry) {
  hashtable_type* table = New_hashtable();
  hashtable_entry_type* entry = reinterpret_cast<hashtable_entry_type*>(&table);
  // Zero is an ordinary value to search for, so empty buckets must not count as a match for it.
  EXPECT_FALSE(Found_hashtable_entry_by_value(table, &entry, 0));
  EXPECT_EQ(entry, nullptr);
}

TEST_F(Hashtables, SearchByValueWalksBucketsInOrderNewestFirst) {
  hashtable_type* table = New_hashtable();
  Enter_hashtable(table, "ba", 7);   // bucket 50
  Enter_hashtable(table, "ab", 7);   // bucket 134, newer
  std::string key;
  EXPECT_TRUE(Found_hashtable_key_by_value(table, &key, 7));
  EXPECT_EQ(key, "ba") << "the lowest bucket wins over the newest entry";

  // Both keys sum to 3 + 98 + 6208 = 6309, bucket 135, so only the order within one chain decides
  // which is found.
  Enter_hashtable(table, "axb", 9);
  Enter_hashtable(table, "ayb", 9);  // same bucket as "axb"
  EXPECT_TRUE(Found_hashtable_key_by_value(table, &key, 9));
  EXPECT_EQ(key, "ayb") << "within a bucket the newest wins";
}

TEST_F(Hashtables, EnterExistingEntryLinksAtHead) {
  hashtable_type* table = New_hashtable();
  Enter_hashtable(table, "k", 1);
  hashtable_entry_type* entry = New_hashtable_entry("k", 2);
  // A new entry belongs to no table until Enter_hashtable_entry links it, and until then its next
  // pointer is null.
  EXPECT_EQ(entry->next, nullptr);
  Enter_hashtable_entry(table, entry);
  EXPECT_EQ(Hashtable_entries(table), 2);
  hashtable_entry_type* found = nullptr;
  EXPECT_TRUE(Found_hashtable_entry_by_key(table, &found, "k"));
  EXPECT_EQ(found, entry);
}

TEST_F(Hashtables, FreedTablesAndEntriesAreReusedFirst) {
  hashtable_type* table = New_hashtable();
  hashtable_entry_type* a = Enter_hashtable(table, "a", 1);
  hashtable_entry_type* b = Enter_hashtable(table, "b", 2);
  // Free_hashtable clears the caller's pointer, so the address is kept here for the comparison
  // below.
  hashtable_type* freed = table;
  Free_hashtable(&table, true);
  EXPECT_EQ(table, nullptr);

  hashtable_type* again = New_hashtable();
  EXPECT_EQ(again, freed);
  // A recycled table must come back with no chains left from its former use, or it would reach
  // entries that are now in the pool.
  EXPECT_EQ(Hashtable_entries(again), 0);
  for (int b2 = 0; b2 <= kHashBuckets; ++b2) EXPECT_EQ(again->bucket[b2], nullptr);
  // Compared as sets, so either order of handing the two recycled entries out will do.
  std::set<hashtable_entry_type*> reused = {New_hashtable_entry("x", 3), New_hashtable_entry("y", 4)};
  EXPECT_EQ(reused, (std::set<hashtable_entry_type*>{a, b}));
}

TEST_F(Hashtables, FreeingWithoutEntriesLeavesThemToTheCaller) {
  hashtable_type* table = New_hashtable();
  hashtable_entry_type* kept = Enter_hashtable(table, "kept", 1);
  Free_hashtable(&table, false);
  // With false the entries stay out of the pool, so a new entry must not take over the memory of
  // kept, which stays readable until Free_hashtable_entry takes it back.
  hashtable_entry_type* fresh = New_hashtable_entry("fresh", 2);
  EXPECT_NE(fresh, kept);
  EXPECT_EQ(kept->key, "kept");
  EXPECT_EQ(kept->value, 1);

  hashtable_entry_type* none = nullptr;
  Free_hashtable_entry(&none);
  EXPECT_EQ(none, nullptr);
  Free_hashtable_entry(&kept);
  EXPECT_EQ(kept, nullptr);
}

TEST_F(Hashtables, ManyTablesAndEntriesSpanBlocks) {
  std::set<hashtable_type*> tables;
  std::set<hashtable_entry_type*> entries;
  hashtable_type* table = nullptr;
  // One table more than three blocks hold; the set drops repeated addresses, so its size shows
  // that no table was handed out twice. The last one made stays in table for the entries below.
  for (int t = 0; t < 3 * kTablesPerBlock + 1; ++t) tables.insert(table = New_hashtable());
  EXPECT_EQ(tables.size(), size_t(3 * kTablesPerBlock + 1));
  for (int e = 0; e < 3 * kEntriesPerBlock + 5; ++e)
    entries.insert(Enter_hashtable(table, "key" + std::to_string(e), e));
  EXPECT_EQ(entries.size(), size_t(3 * kEntriesPerBlock + 5));
  for (int e = 0; e < 3 * kEntriesPerBlock + 5; ++e) {
    intptr_t value = -1;
    // All these keys start with k, so keys of one length spread over just ten buckets, one for
    // each last digit, and the lookup has to tell them apart along shared chains.
    ASSERT_TRUE(Found_hashtable_value_by_key(table, &value, "key" + std::to_string(e)));
    EXPECT_EQ(value, e);
  }
}

TEST_F(Hashtables, PoolsStartAfreshAfterFreeHashtables) {
  hashtable_type* table = New_hashtable();
  Enter_hashtable(table, "gone", 1);
  Free_hashtables();
  // The old table went with the pools, so table must be set anew before use; no further
  // Init_hashtables is needed.
  table = New_hashtable();
  EXPECT_EQ(Hashtable_entries(table), 0);
  intptr_t value = 0;
  EXPECT_FALSE(Found_hashtable_value_by_key(table, &value, "gone"));
  Enter_hashtable(table, "new", 2);
  EXPECT_TRUE(Found_hashtable_value_by_key(table, &value, "new"));
  EXPECT_EQ(value, 2);
}

TEST_F(Hashtables, ExhaustedHeapIsErrorTypeEight) {
  // The pools are empty at this point, so New_hashtable has to turn to the heap and meets the
  // failure.
  Set_allocation_failures(0, 1);
  ovtest::Clear_alerts();
  EXPECT_EQ(ovtest::Exit_status([] { New_hashtable(); }), -1);
  ASSERT_FALSE(ovtest::Alerts().empty());
  EXPECT_NE(ovtest::Alerts().back().title.find("Out of Memory"), std::string::npos);

  // Armed afresh, so that the entry pool's own path to the heap is tested as well as the table
  // pool's.
  Set_allocation_failures(0, 1);
  EXPECT_EQ(ovtest::Exit_status([] { New_hashtable_entry("k", 1); }), -1);
}

}  // namespace
