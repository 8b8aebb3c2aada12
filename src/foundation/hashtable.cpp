// String hash tables. Tables and entries are cut from blocks and recycled through free lists; the pools
// are plain globals of the engine thread, reset by Init_hashtables and released by Free_hashtables.
#include "foundation/hashtable.h"

#include <new>

#include "foundation/errors.h"
#include "foundation/memory.h"

namespace {

// A block of tables: 17 slots, of which 16 are handed out.
struct hashtable_block_type {
  hashtable_type tables[kTablesPerBlock + 1];  // the tables, zero-filled when the block is made
  hashtable_block_type* next;                  // the next (older) block
};

hashtable_type* s_TableFreeList = nullptr;                // tables returned by Free_hashtable
hashtable_block_type* s_TableBlocks = nullptr;            // newest block first
int s_TablesCut = 0;                                      // tables handed out from the newest block
hashtable_entry_type* s_EntryFreeList = nullptr;          // entries returned by Free_hashtable_entry
hashtable_entry_block_type* s_EntryBlocks = nullptr;      // newest block first
int s_EntriesCut = 0;                                     // entries handed out from the newest block

// Callers write to the block without testing it, so the check has to come before the return.
void* Allocate_block(size_t size) {
  void* block = OVMalloc(size);
  Check_allocation(block, __FILE__, __LINE__);
  return block;
}

hashtable_type* Cut_table() {
  // The cut count describes the newest block alone; older blocks were used up before a newer one
  // was made. With 16 tables cut, the next call makes a block and hands out its slot 0, so index
  // 16 is never reached.
  if (!s_TableBlocks || s_TablesCut == kTablesPerBlock) {
    auto* block = static_cast<hashtable_block_type*>(Allocate_block(sizeof(hashtable_block_type)));
    block->next = s_TableBlocks;
    s_TableBlocks = block;
    s_TablesCut = 0;
  }
  return &s_TableBlocks->tables[s_TablesCut++];
}

hashtable_entry_type* Cut_entry() {
  if (!s_EntryBlocks || s_EntriesCut == kEntriesPerBlock) {
    auto* block = static_cast<hashtable_entry_block_type*>(Allocate_block(sizeof(hashtable_entry_block_type)));
    // The block arrives as raw bytes, so each entry, the spare one included, is constructed here
    // before any key string is assigned to.
    for (hashtable_entry_type& entry : block->entries) new (&entry) hashtable_entry_type{};
    block->next = s_EntryBlocks;
    s_EntryBlocks = block;
    s_EntriesCut = 0;
  }
  return &s_EntryBlocks->entries[s_EntriesCut++];
}

// The first entry of a chain whose key equals key, or null.
hashtable_entry_type* Find_in_chain(hashtable_entry_type* entry, std::string_view key) {
  // Enter_hashtable_entry links at the head, so among duplicate keys the one entered last is met
  // first and hides the older ones.
  for (; entry; entry = entry->next)
    if (entry->key == key) return entry;
  return nullptr;
}

hashtable_entry_type* Find_by_value(const hashtable_type* table, intptr_t value) {
  // An empty table is answered without walking its 147 buckets.
  if (table->count <= 0) return nullptr;
  for (int b = 0; b < kHashBuckets; ++b)
    for (hashtable_entry_type* entry = table->bucket[b]; entry; entry = entry->next)
      if (entry->value == value) return entry;
  return nullptr;
}

}  // namespace

int Hash_function(std::string_view key) {
  // front() and back() need at least one character, so the empty key is settled first.
  if (key.empty()) return 0;
  uint64_t first = static_cast<unsigned char>(key.front());
  uint64_t last = static_cast<unsigned char>(key.back());
  // For "cat" this is 3 + 116 + 64 * 99 = 6455, and 6455 mod 147 gives bucket 134. Middle
  // characters don't count, so "cut" shares that bucket and the chain search has to compare whole
  // keys.
  return static_cast<int>((key.size() + last + 64 * first) % kHashBuckets);
}

void Init_hashtables() {
  // Only the pointers are dropped: a block still listed at this point is out of reach of
  // Free_hashtables afterwards.
  s_TableFreeList = nullptr;
  s_TableBlocks = nullptr;
  s_TablesCut = 0;
  s_EntryFreeList = nullptr;
  s_EntryBlocks = nullptr;
  s_EntriesCut = 0;
}

hashtable_type* New_hashtable() {
  // A recycled table still carries its old count, free-list link and possibly bucket heads, which
  // is why the whole table is reset below, whichever source it came from.
  hashtable_type* table = s_TableFreeList;
  if (table)
    s_TableFreeList = table->next_free;
  else
    table = Cut_table();
  *table = hashtable_type{};
  return table;
}

hashtable_entry_type* New_hashtable_entry(std::string_view key, intptr_t value) {
  hashtable_entry_type* entry = s_EntryFreeList;
  if (entry)
    s_EntryFreeList = entry->next;
  else
    entry = Cut_entry();
  entry->key.assign(key);
  entry->value = value;
  // On a recycled entry, next still points into the free list until it is cleared here.
  entry->next = nullptr;
  return entry;
}

hashtable_entry_type* Enter_hashtable(hashtable_type* table, std::string_view key, intptr_t value) {
  hashtable_entry_type* entry = New_hashtable_entry(key, value);
  Enter_hashtable_entry(table, entry);
  return entry;
}

void Enter_hashtable_entry(hashtable_type* table, hashtable_entry_type* entry) {
  // A reference to the bucket slot itself, so that assigning head changes the table. The key must
  // stay unchanged while the entry is linked, since lookups recompute the bucket from it.
  hashtable_entry_type*& head = table->bucket[Hash_function(entry->key)];
  // The entry's previous link is overwritten, so an entry can be in one chain at a time.
  entry->next = head;
  head = entry;
  table->count++;
}

bool Found_hashtable_entry_by_key(const hashtable_type* table, hashtable_entry_type** entry,
                                  std::string_view key) {
  *entry = Find_in_chain(table->bucket[Hash_function(key)], key);
  return *entry != nullptr;
}

bool Found_hashtable_value_by_key(const hashtable_type* table, intptr_t* value, std::string_view key) {
  hashtable_entry_type* entry = Find_in_chain(table->bucket[Hash_function(key)], key);
  if (!entry) return false;
  *value = entry->value;
  return true;
}

bool Found_hashtable_entry_by_value(const hashtable_type* table, hashtable_entry_type** entry, intptr_t value) {
  *entry = Find_by_value(table, value);
  return *entry != nullptr;
}

bool Found_hashtable_key_by_value(const hashtable_type* table, std::string* key, intptr_t value) {
  hashtable_entry_type* entry = Find_by_value(table, value);
  if (!entry) return false;
  *key = entry->key;
  return true;
}

// Duplicates count separately, and freeing a single entry does not lower the number, because
// Free_hashtable_entry knows no table.
int32_t Hashtable_entries(const hashtable_type* table) { return table->count; }

void Free_hashtable_entry(hashtable_entry_type** entry) {
  hashtable_entry_type* freed = *entry;
  *entry = nullptr;
  if (!freed) return;
  freed->key.clear();
  // The link that served the bucket chain now serves the free list. The entry is not taken out of
  // any table here, so a chain that still reaches it would run on into free entries.
  freed->next = s_EntryFreeList;
  s_EntryFreeList = freed;
}

void Free_hashtable(hashtable_type** table, bool free_entries) {
  hashtable_type* freed = *table;
  *table = nullptr;
  if (!freed) return;
  // Without free_entries the entries stay out of the pool and remain valid for whoever holds
  // pointers to them.
  if (free_entries) {
    for (int b = 0; b < kHashBuckets; ++b) {
      hashtable_entry_type* entry = freed->bucket[b];
      while (entry) {
        // Read before the call, which redirects the entry's next to the free list and nulls the
        // local pointer.
        hashtable_entry_type* next = entry->next;
        Free_hashtable_entry(&entry);
        entry = next;
      }
      freed->bucket[b] = nullptr;
    }
  }
  freed->next_free = s_TableFreeList;
  s_TableFreeList = freed;
}

void Free_hashtables() {
  while (s_TableBlocks) {
    // The link lies inside the block, so it is saved before the block is released.
    hashtable_block_type* next = s_TableBlocks->next;
    OVFree(s_TableBlocks);
    s_TableBlocks = next;
  }
  while (s_EntryBlocks) {
    hashtable_entry_block_type* next = s_EntryBlocks->next;
    // Matches the construction in Cut_entry, all 65 entries, and releases the memory held by their
    // keys. Tables hold only plain data and need no such step.
    for (hashtable_entry_type& entry : s_EntryBlocks->entries) entry.~hashtable_entry_type();
    OVFree(s_EntryBlocks);
    s_EntryBlocks = next;
  }
  // Both free lists still point into the released blocks, and the cut counts refer to them, so
  // everything is reset before the next allocation.
  Init_hashtables();
}
