// Symbol tables: names mapped to pointer-sized values, a short list up to seven ids, hashed from the eighth.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "program/forward.h"

// The number of ids at which a table moves them from its short list into a hash table.
constexpr int32_t kSymbolTableHashSize = 8;

// A table of ids; each id is a hash-table entry whose value is the address of its declaration attributes.
struct symbol_table_type {
  bool locked;                // a locked table refuses new ids and finds nothing
  int32_t size;               // the number of ids entered
  hashtable_entry_type* head; // the newest id of the short list (newest first), while the table has up to 7
  hashtable_type* table;      // the hash table, made when the eighth id is entered
};

// Nothing to set up: tables live in their own blocks.
void Init_symbol_tables();

// Nothing to release: tables are freed one by one.
void Free_symbol_tables();

// An empty, unlocked table.
symbol_table_type* New_symbol_table();

// Frees the table and, with free_entries, its ids; clears the caller's pointer.
void Free_symbol_table(symbol_table_type** table, bool free_entries);

// Locks or unlocks a table.
void Lock_symbol_table(symbol_table_type* table);
void Unlock_symbol_table(symbol_table_type* table);

// Adds an id and returns its entry; a locked table refuses with error type 9 and stays unchanged.
hashtable_entry_type* Enter_id(symbol_table_type* table, std::string_view name, intptr_t value);

// Whether an id of that name (exact) is present; the entry is returned through *entry (null when absent).
bool Found_id_by_name(const symbol_table_type* table, hashtable_entry_type** entry, std::string_view name);

// Whether an id of that value is present; the entry is returned through *entry (null when absent).
bool Found_id_by_value(const symbol_table_type* table, hashtable_entry_type** entry, intptr_t value);

// The value of an id, or sets it.
void Set_id_value(hashtable_entry_type* entry, intptr_t value);
intptr_t Get_id_value(const hashtable_entry_type* entry);

// The name of an id ("(NULL)" for a null entry), or sets it.
void Set_id_name(hashtable_entry_type* entry, std::string_view name);
void Get_id_name(std::string* name, const hashtable_entry_type* entry);

// The number of ids entered.
int32_t Symbol_table_size(const symbol_table_type* table);

// Equal sizes and, while the ids are in short lists, equal names pairwise in list order. A null table
// counts as an empty one.
bool Equal_symbol_tables(const symbol_table_type* a, const symbol_table_type* b);
