// Chained string hash tables with pooled tables and entries, released all at once by Free_hashtables.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Buckets in use (0 to 146); a table has one more head slot that stays empty.
constexpr int kHashBuckets = 147;

// One key and its value in a bucket chain.
struct hashtable_entry_type {
  intptr_t value;              // the value; pointer-sized, since some tables map names to records
  std::string key;             // the key, owned by the entry
  hashtable_entry_type* next;  // the next entry of the same bucket (older), or the next free entry
};

// A table: bucket heads and the number of entries entered.
struct hashtable_type {
  int32_t count;                                    // entries entered since the table was handed out
  hashtable_entry_type* bucket[kHashBuckets + 1];   // bucket heads; the last slot stays empty
  hashtable_type* next_free;                        // the link of the table free list
};

// Entries are cut from blocks of 65, of which 64 are handed out.
constexpr int kEntriesPerBlock = 64;

// A block of entries, each with its key string constructed.
struct hashtable_entry_block_type {
  hashtable_entry_type entries[kEntriesPerBlock + 1];  // the entries; the last one is never handed out
  hashtable_entry_block_type* next;                    // the next (older) block
};

// Tables are cut from blocks of 17, of which 16 are handed out.
constexpr int kTablesPerBlock = 16;

// The bucket of a key: 0 for the empty key, else (length + last + 64 * first) mod 147, the characters
// taken as unsigned bytes so that every key lands in 0 to 146.
int Hash_function(std::string_view key);

// Empties both free lists and both block lists and zeroes both counts, freeing nothing.
void Init_hashtables();

// An empty table from the free list or the newest block (error type 8 when the heap is exhausted).
hashtable_type* New_hashtable();

// An entry holding a copy of key and value, with a null next.
hashtable_entry_type* New_hashtable_entry(std::string_view key, intptr_t value);

// Makes an entry and links it at the head of its bucket; duplicates are allowed. Returns the entry.
hashtable_entry_type* Enter_hashtable(hashtable_type* table, std::string_view key, intptr_t value);

// Links an existing entry at the head of its key's bucket.
void Enter_hashtable_entry(hashtable_type* table, hashtable_entry_type* entry);

// The newest entry whose key equals key (case-sensitive); clears *entry first.
bool Found_hashtable_entry_by_key(const hashtable_type* table, hashtable_entry_type** entry,
                                  std::string_view key);

// The value of the newest entry whose key equals key; *value is untouched when absent.
bool Found_hashtable_value_by_key(const hashtable_type* table, intptr_t* value, std::string_view key);

// The first entry with this value, buckets in index order, each from its head; clears *entry first.
bool Found_hashtable_entry_by_value(const hashtable_type* table, hashtable_entry_type** entry, intptr_t value);

// The key of the entry that Found_hashtable_entry_by_value finds; *key is untouched when none does.
bool Found_hashtable_key_by_value(const hashtable_type* table, std::string* key, intptr_t value);

// The number of entries entered.
int32_t Hashtable_entries(const hashtable_type* table);

// Returns an entry to the free list and clears the caller's pointer; a null entry only clears it.
void Free_hashtable_entry(hashtable_entry_type** entry);

// Returns a table to the free list (with its entries when free_entries) and clears the caller's pointer.
void Free_hashtable(hashtable_type** table, bool free_entries);

// Frees every block; every table and entry made before becomes invalid.
void Free_hashtables();
