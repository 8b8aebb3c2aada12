// Symbol tables: ids in a short newest-first list until the eighth, then in a hash table.
#include "program/symbol_tables.h"

#include "foundation/errors.h"
#include "foundation/hashtable.h"
#include "program/model_support.h"

namespace {

// Keeps ids in one of two forms chosen by size alone: below eight they are linked from head, and
// from eight on they live in the hash table. Enter_id makes the switch once, and the lookups test
// the size to pick the form to search. Nothing here lowers the size, so a table never goes back to
// a list.
bool Hashed(const symbol_table_type* table) { return table->size >= kSymbolTableHashSize; }

// Moves every id of the short list, in list order, into a new hash table.
void Move_ids_to_hashtable(symbol_table_type* table) {
  table->table = New_hashtable();
  hashtable_entry_type* entry = table->head;
  table->head = nullptr;
  while (entry) {
    // The successor is read first because the entry is then handed to the hash table, which may
    // relink it.
    hashtable_entry_type* next = entry->next;
    Enter_hashtable_entry(table->table, entry);
    entry = next;
  }
}

template <class Match>
hashtable_entry_type* Find_in_short_list(const symbol_table_type* table, Match match) {
  // The list runs newest first, so among ids with the same name or value the latest entered is
  // found.
  for (hashtable_entry_type* entry = table->head; entry; entry = entry->next)
    if (match(entry)) return entry;
  return nullptr;
}

}  // namespace

void Init_symbol_tables() {}

void Free_symbol_tables() {}

// No field is set here, so the empty, unlocked state depends on the record arriving zeroed.
symbol_table_type* New_symbol_table() { return Allocate_record<symbol_table_type>(); }

void Free_symbol_table(symbol_table_type** table, bool free_entries) {
  symbol_table_type* freed = *table;
  if (!freed) return;
  // Only one form holds ids at a time, since the move to the hash table clears head.
  if (freed->table) {
    Free_hashtable(&freed->table, free_entries);
  } else if (free_entries) {
    Free_list(&freed->head, Free_hashtable_entry);
  }
  OVFree(freed);
  *table = nullptr;
}

void Lock_symbol_table(symbol_table_type* table) { table->locked = true; }

void Unlock_symbol_table(symbol_table_type* table) { table->locked = false; }

hashtable_entry_type* Enter_id(symbol_table_type* table, std::string_view name, intptr_t value) {
  if (table->locked) {
    OVError(kErrApplication, 0, __FILE__, __LINE__, "Cannot store ids in a locked symbol table");
    return nullptr;
  }
  // The new id is counted before its place is chosen, and a repeated name counts again. The eighth
  // makes size 8, so it still joins the list and then moves with the other seven; the ninth goes
  // straight to the hash table.
  ++table->size;
  if (table->size > kSymbolTableHashSize) return Enter_hashtable(table->table, name, value);
  hashtable_entry_type* entry = New_hashtable_entry(name, value);
  entry->next = table->head;
  table->head = entry;
  if (table->size == kSymbolTableHashSize) Move_ids_to_hashtable(table);
  return entry;
}

bool Found_id_by_name(const symbol_table_type* table, hashtable_entry_type** entry, std::string_view name) {
  *entry = nullptr;
  if (table->locked) return false;
  if (Hashed(table)) return Found_hashtable_entry_by_key(table->table, entry, name);
  *entry = Find_in_short_list(table, [name](const hashtable_entry_type* id) { return id->key == name; });
  return *entry != nullptr;
}

bool Found_id_by_value(const symbol_table_type* table, hashtable_entry_type** entry, intptr_t value) {
  *entry = nullptr;
  if (table->locked) return false;
  if (Hashed(table)) return Found_hashtable_entry_by_value(table->table, entry, value);
  *entry = Find_in_short_list(table, [value](const hashtable_entry_type* id) { return id->value == value; });
  return *entry != nullptr;
}

void Set_id_value(hashtable_entry_type* entry, intptr_t value) { entry->value = value; }

// A null entry gives 0, the same as an id whose value is 0.
intptr_t Get_id_value(const hashtable_entry_type* entry) { return entry ? entry->value : 0; }

void Set_id_name(hashtable_entry_type* entry, std::string_view name) { entry->key.assign(name); }

void Get_id_name(std::string* name, const hashtable_entry_type* entry) { *name = entry ? entry->key : "(NULL)"; }

int32_t Symbol_table_size(const symbol_table_type* table) { return table->size; }

bool Equal_symbol_tables(const symbol_table_type* a, const symbol_table_type* b) {
  int32_t size_a = a ? a->size : 0;
  int32_t size_b = b ? b->size : 0;
  if (size_a != size_b) return false;
  // Sizes match here, so testing one table covers both, and returning on zero keeps a null table
  // from being read below.
  if (size_a == 0 || Hashed(a)) return true;
  const hashtable_entry_type* x = a->head;
  const hashtable_entry_type* y = b->head;
  // Order counts but values do not: the same two names entered in opposite orders compare unequal.
  for (; x && y; x = x->next, y = y->next)
    if (x->key != y->key) return false;
  return !x && !y;
}
