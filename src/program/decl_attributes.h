// Declaration attributes: the name, type and marks that a tree builder or the debug file gives a declaration.
#pragma once

#include "program/forward.h"

// The kinds of declaration attributes.
enum decl_attributes_kind_type : int32_t {
  data_decl_attributes = 0,   // a variable, parameter or subprogram
  type_decl_attributes = 1,   // a type; its name ends in " type"
  field_decl_attributes = 2,  // a field of a struct or class
};
constexpr int kDeclAttributesKinds = 3;

// What is known about one declaration.
struct decl_attributes_type {
  decl_attributes_type* prev;           // the previous record of the active list
  decl_attributes_type* next;           // the next record of the active list
  decl_type* decl;                      // the declaration; null while detached
  type_attributes_type* declared_type;  // the type as written (possibly an alias)
  type_attributes_type* type;           // the type of the data
  int32_t dims;                         // absolute array dimensions of the data
  hashtable_entry_type* id;             // the name; its value is the address of this record
  bool is_static;                       // the declaration is static
  bool spare_true;                      // true at creation; not used by the player
  bool is_native;                       // bound to an engine-side global
  bool spare_flags[7];                  // cleared at creation; not used by the player
  bool used;                            // the mark of the marking walks
  bool spare_flag;                      // cleared at creation; not used by the player
  int32_t spare_words[2];               // cleared at creation; not used by the player
  decl_attributes_type* refers_to;      // the attributes this declaration stands for
  decl_attributes_kind_type kind;       // the kind
  int32_t spare_one;                    // 1 at creation; not used by the player
  int32_t scope_level;                  // nesting level; a data declaration of level 1 is static
};

// The active list of all declaration attributes, in creation order.
extern decl_attributes_type* active_decl_attributes_list;
extern decl_attributes_type* last_active_decl_attributes_ptr;

// Empties the active list and the counter; the records stay with their owners.
void Init_decls_attributes();

// Frees every record of the active list (their name entries belong to the hash-table pools) and empties it.
void Free_decls_attributes();

// New attributes on the active list; with only declared_type given it is the type as well. A kind outside
// 0-2 is error type 17.
decl_attributes_type* New_decl_attributes(decl_attributes_kind_type kind, type_attributes_type* declared_type,
                                          type_attributes_type* type);

// A copy on the active list with every field copied.
decl_attributes_type* Copy_decl_attributes(const decl_attributes_type* attributes);

// Unlinks and frees attributes with their name entry; clears the caller's pointer.
void Free_decl_attributes(decl_attributes_type** attributes);

// The number of declaration attributes alive.
int32_t Decl_attributes_count();

// Makes attributes the value of a name entry.
void Set_id_decl_attributes(hashtable_entry_type* entry, decl_attributes_type* attributes);

// The attributes that a name entry holds; null for a null entry.
decl_attributes_type* Get_id_decl_attributes(const hashtable_entry_type* entry);

// Prints every active record as its 1-based position, ") " and its name.
void Write_active_decl_attributes();

// Prints the kind's name; another value is error type 17.
void Write_decl_attributes_kind(decl_attributes_kind_type kind);
