// Symbol tables: the short list, the move into a hash table at the eighth id, locking and comparison.
#include "program/symbol_tables.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/hashtable.h"
#include "model_test_support.h"

namespace {

using modeltest::Error_text;
using modeltest::ModelTest;

using SymbolTables = ModelTest;

std::string Id_name(int n) { return "id" + std::to_string(n); }

// A table of ids id1..idN whose values are 100 + n.
symbol_table_type* Table_of(int count) {
  // Ids go in by ascending number, so the highest is the newest: a count of 3 enters id1=101,
  // id2=102 and id3=103, in that order.
  symbol_table_type* table = New_symbol_table();
  for (int n = 1; n <= count; ++n) Enter_id(table, Id_name(n), 100 + n);
  return table;
}

// Checks every id in both directions, name to value and value to name. The ASSERT lines return
// from this helper only, so a calling test carries on to its own next line after such a failure.
void Expect_all_found(const symbol_table_type* table, int count) {
  for (int n = 1; n <= count; ++n) {
    // Reset on each pass, so that an entry left from the previous id cannot satisfy the null
    // checks below.
    hashtable_entry_type* entry = nullptr;
    EXPECT_TRUE(Found_id_by_name(table, &entry, Id_name(n))) << n;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Get_id_value(entry), 100 + n);
    EXPECT_TRUE(Found_id_by_value(table, &entry, 100 + n)) << n;
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->key, Id_name(n));
  }
}

// Seven is the largest count that still leaves the hash table pointer null, which makes this the
// lower side of the boundary.
TEST_F(SymbolTables, SevenIdsStayInTheShortListNewestFirst) {
  symbol_table_type* table = Table_of(7);
  EXPECT_EQ(Symbol_table_size(table), 7);
  EXPECT_EQ(table->table, nullptr);
  ASSERT_NE(table->head, nullptr);
  EXPECT_EQ(table->head->key, "id7");
  Expect_all_found(table, 7);
  Free_symbol_table(&table, true);
  EXPECT_EQ(table, nullptr);
}

TEST_F(SymbolTables, TheEighthIdMovesEveryIdIntoAHashTable) {
  symbol_table_type* table = Table_of(8);
  EXPECT_EQ(Symbol_table_size(table), 8);
  ASSERT_NE(table->table, nullptr);
  EXPECT_EQ(table->head, nullptr);
  EXPECT_EQ(Hashtable_entries(table->table), 8);
  Expect_all_found(table, 8);
  Enter_id(table, Id_name(9), 109);
  EXPECT_EQ(Hashtable_entries(table->table), 9);
  Expect_all_found(table, 9);
  // Starts as null, so the last check also shows that a failed lookup hands back no entry.
  hashtable_entry_type* entry = nullptr;
  EXPECT_FALSE(Found_id_by_name(table, &entry, "id10"));
  EXPECT_EQ(entry, nullptr);
  Free_symbol_table(&table, true);
}

TEST_F(SymbolTables, TheNewestOfTwoEqualNamesIsFoundInTheShortList) {
  symbol_table_type* table = New_symbol_table();
  Enter_id(table, "x", 1);
  Enter_id(table, "x", 2);
  hashtable_entry_type* entry = nullptr;
  ASSERT_TRUE(Found_id_by_name(table, &entry, "x"));
  EXPECT_EQ(Get_id_value(entry), 2);
  // Lookup is case sensitive: "X" does not match either "x".
  EXPECT_FALSE(Found_id_by_name(table, &entry, "X"));
  Free_symbol_table(&table, true);
}

TEST_F(SymbolTables, ALockedTableRefusesIdsAndFindsNothing) {
  symbol_table_type* table = Table_of(2);
  Lock_symbol_table(table);
  hashtable_entry_type* entry = nullptr;
  EXPECT_FALSE(Found_id_by_name(table, &entry, "id1"));
  EXPECT_FALSE(Found_id_by_value(table, &entry, 101));
  // The refused id must leave no trace, so the size is still 2 afterwards.
  std::string text = Error_text([table] { Enter_id(table, "id3", 103); });
  EXPECT_NE(text.find("application error"), std::string::npos) << text;
  EXPECT_NE(text.find("Cannot store ids in a locked symbol table"), std::string::npos) << text;
  EXPECT_EQ(Symbol_table_size(table), 2);
  // A locked table hides even the ids it holds, so it has to be unlocked before they can be looked
  // up again.
  Unlock_symbol_table(table);
  Expect_all_found(table, 2);
  Free_symbol_table(&table, true);
}

TEST_F(SymbolTables, IdsCarryPointerSizedValuesAndNames) {
  symbol_table_type* table = New_symbol_table();
  // The address serves only as a number as wide as a pointer; a value cut to fewer bits on the way
  // would fail the comparisons.
  intptr_t address = reinterpret_cast<intptr_t>(table);
  hashtable_entry_type* entry = Enter_id(table, "self", address);
  EXPECT_EQ(Get_id_value(entry), address);
  Set_id_value(entry, address + 8);
  Set_id_name(entry, "other");
  std::string name;
  Get_id_name(&name, entry);
  EXPECT_EQ(name, "other");
  // With no entry the name is overwritten by a placeholder, so the earlier "other" does not
  // linger.
  Get_id_name(&name, nullptr);
  EXPECT_EQ(name, "(NULL)");
  EXPECT_TRUE(Found_id_by_value(table, &entry, address + 8));
  Free_symbol_table(&table, true);
}

TEST_F(SymbolTables, TablesCompareByShortListNamesOrOnlyBySizeOnceHashed) {
  symbol_table_type* a = Table_of(3);
  symbol_table_type* b = Table_of(3);
  symbol_table_type* reversed = New_symbol_table();
  // Enters id3, id2, id1, so the newest entry is id1 here but id3 in the other two short tables.
  for (int n = 3; n >= 1; --n) Enter_id(reversed, Id_name(n), n);
  symbol_table_type* shorter = Table_of(2);
  symbol_table_type* big = Table_of(8);
  symbol_table_type* other_big = New_symbol_table();
  // These eight names and values all differ from those in big, yet the two tables compare as equal
  // because both are hashed and hold 8 ids.
  for (int n = 1; n <= 8; ++n) Enter_id(other_big, "other" + std::to_string(n), n);
  EXPECT_TRUE(Equal_symbol_tables(a, b));
  EXPECT_FALSE(Equal_symbol_tables(a, reversed));
  EXPECT_FALSE(Equal_symbol_tables(a, shorter));
  EXPECT_TRUE(Equal_symbol_tables(big, other_big));
  // One null table is unequal to a real one, while two nulls count as equal.
  EXPECT_FALSE(Equal_symbol_tables(a, nullptr));
  EXPECT_TRUE(Equal_symbol_tables(nullptr, nullptr));
  for (symbol_table_type* table : {a, b, reversed, shorter, big, other_big}) Free_symbol_table(&table, true);
}

}  // namespace
