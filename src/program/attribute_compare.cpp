// Comparison of attributes records: declarations, expressions, types, codes, id lists and signatures.
#include "program/attribute_compare.h"

#include <vector>

#include "foundation/hashtable.h"
#include "program/codes.h"
#include "program/decl_attributes.h"
#include "program/expr_attributes.h"
#include "program/model_support.h"
#include "program/symbol_tables.h"
#include "program/type_attributes.h"

namespace {

using Type_match = bool (*)(type_attributes_type* a, type_attributes_type* b);

// The parent class of a class, without aliases.
type_attributes_type* Parent_class(const type_attributes_type* type) {
  // Reads detail.parent without looking at the kind, so type must be a non-null class record. A
  // null result ends the ancestor walks below.
  return Unalias_type_attributes(type->detail.parent);
}

// Whether a is b or one of b's ancestors.
bool Ancestor_or_self(const type_attributes_type* a, type_attributes_type* b) {
  // Only b moves up, so the order of the arguments matters: with B derived from A, (A, B) is true
  // and (B, A) is false. Comparing pointers is enough because a arrives without aliases and
  // Parent_class strips them from each parent.
  for (; b; b = Parent_class(b))
    if (a == b) return true;
  return false;
}

// Whether, walking b and its parents, a is reached or a is the same as an interface of a class reached.
bool Same_class(type_attributes_type* a, type_attributes_type* b) {
  for (; b; b = Parent_class(b)) {
    if (a == b) return true;
    // Each interface goes back through Compare_types, which strips its aliases and, for a class,
    // walks its own parents and interfaces too. An interface that a reaches only indirectly
    // therefore still counts.
    for (const type_attributes_list_type* item = b->element.interfaces; item; item = item->next)
      if (Same_type_attributes(a, item->type)) return true;
  }
  return false;
}

bool Same_arrays(type_attributes_type* a, type_attributes_type* b) {
  // Only the number of absolute dimensions is compared, not their extents. A null base or element
  // type on either side matches whatever the other has.
  return a->abs_dims.count == b->abs_dims.count && a->detail.rel_dims == b->detail.rel_dims &&
         Same_type_attributes(a->base, b->base) && Same_type_attributes(a->element.type, b->element.type);
}

// The comparison shared by Equal_ and Same_type_attributes: match compares inner types, same selects the
// rules for arrays and classes.
bool Compare_types(type_attributes_type* a, type_attributes_type* b, bool same) {
  // Aliases go first, so that two different aliases of one record meet in the identity test below.
  a = Unalias_type_attributes(a);
  b = Unalias_type_attributes(b);
  // A missing type matches every type. The result is therefore not transitive: two different types
  // can each match null without matching each other.
  if (a == b || !a || !b) return true;
  if (a->kind != b->kind) return false;
  // Used for references only, so that the referenced type is judged by the same rules as the
  // reference. Arrays and classes choose theirs by testing same.
  const Type_match match = same ? Same_type_attributes : Equal_type_attributes;
  switch (a->kind) {
    case type_boolean:
    case type_char:
    case type_byte:
    case type_short:
    case type_integer:
    case type_long:
    case type_scalar:
    case type_double:
    case type_complex:
    case type_vector:
      return true;
    case type_enum:
      return Equal_symbol_tables(a->detail.values, b->detail.values);
    case type_array:
      if (same) return Same_arrays(a, b);
      return a->abs_dims.count == b->abs_dims.count && Equal_type_attributes(a->base, b->base);
    case type_class:
      return same ? Same_class(a, b) : Ancestor_or_self(a, b);
    case type_code:
      // Code types are compared this way in both modes; same makes no difference here.
      return Equal_code_attributes(a->detail.code, b->detail.code);
    case type_reference:
      return match(a->detail.referenced, b->detail.referenced);
    case type_error:
    case type_struct:
      // Two distinct records of these kinds never match; one record compared with itself has
      // already returned true above.
      return false;
    case type_alias:
    case type_class_alias:
      break;
  }
  Bad_case(__FILE__, __LINE__);
  return false;
}

// The ids of a table in list order: the short list, or the hash table's buckets in index order.
std::vector<const hashtable_entry_type*> Ids(const symbol_table_type* table) {
  // The vector borrows the entries: they still belong to the table, which must outlive the result.
  std::vector<const hashtable_entry_type*> ids;
  if (!table) return ids;
  for (const hashtable_entry_type* id = table->head; id; id = id->next) ids.push_back(id);
  if (!table->table) return ids;
  for (const hashtable_entry_type* bucket : table->table->bucket)
    for (const hashtable_entry_type* id = bucket; id; id = id->next) ids.push_back(id);
  return ids;
}

// Position decides and names are ignored: the ids pair up by index and only their declaration
// attributes are compared.
bool Same_ids(const std::vector<const hashtable_entry_type*>& a, const std::vector<const hashtable_entry_type*>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same_decl_attributes(Get_id_decl_attributes(a[i]), Get_id_decl_attributes(b[i]))) return false;
  return true;
}

// Joining hides where the split lies: tables of one and two ids can match tables of two and one.
std::vector<const hashtable_entry_type*> Joined_ids(const symbol_table_type* first, const symbol_table_type* second) {
  std::vector<const hashtable_entry_type*> ids = Ids(first);
  std::vector<const hashtable_entry_type*> more = Ids(second);
  ids.insert(ids.end(), more.begin(), more.end());
  return ids;
}

bool Same_names(const hashtable_entry_type* a, const hashtable_entry_type* b) {
  for (; a && b; a = a->next, b = b->next)
    if (a->key != b->key) return false;
  // Catches lists of different length: with two names against three, the loop stops with b still
  // set and the result is false.
  return !a && !b;
}

}  // namespace

bool Same_decl_attributes(const decl_attributes_type* a, const decl_attributes_type* b) {
  if (a == b) return true;
  if (!a || !b) return false;
  // The null rule differs by level: a null record fails against a real one above, but a null type
  // inside a record matches any type.
  return a->dims == b->dims && Same_type_attributes(a->type, b->type);
}

bool Equal_expr_attributes(const expr_attributes_type* a, const expr_attributes_type* b) {
  if (!a || !b) return true;
  // The alias is removed before the base is taken, and again the order matters: b's base may be a
  // descendant of a's base class, not the reverse.
  return a->dims == b->dims && Equal_type_attributes(Base_type_attributes(Unalias_type_attributes(a->type)),
                                                     Base_type_attributes(Unalias_type_attributes(b->type)));
}

bool Same_expr_attributes(const expr_attributes_type* a, const expr_attributes_type* b) {
  // A missing type settles the result before dims are looked at, so differing dims pass in that
  // case.
  if (!a || !b || !a->type || !b->type) return true;
  return a->dims == b->dims && Same_type_attributes(a->type, b->type);
}

bool Equal_type_attributes(type_attributes_type* a, type_attributes_type* b) { return Compare_types(a, b, false); }

bool Same_type_attributes(type_attributes_type* a, type_attributes_type* b) { return Compare_types(a, b, true); }

bool Same_id_lists(const symbol_table_type* a, const symbol_table_type* b) { return Same_ids(Ids(a), Ids(b)); }

bool Same_param_id_lists(const symbol_table_type* a1, const symbol_table_type* a2, const symbol_table_type* b1,
                         const symbol_table_type* b2) {
  return Same_ids(Joined_ids(a1, a2), Joined_ids(b1, b2));
}

bool Equal_code_attributes(const code_attributes_type* a, const code_attributes_type* b) {
  if (a == b || !a || !b) return true;
  if (a->kind != b->kind) return false;
  // The answer is compared for questions only; for other kinds it is not read.
  if (a->kind == question && !Equal_expr_attributes(a->answer, b->answer)) return false;
  // Indices count from 0, so tables 0 and 1 form one list and 2 and 3 another, while 4 stands
  // alone.
  return Same_param_id_lists(a->id_tables[0], a->id_tables[1], b->id_tables[0], b->id_tables[1]) &&
         Same_param_id_lists(a->id_tables[2], a->id_tables[3], b->id_tables[2], b->id_tables[3]) &&
         Same_id_lists(a->id_tables[4], b->id_tables[4]);
}

bool Same_code_attributes(const code_attributes_type* a, const code_attributes_type* b) {
  if (a == b || !a || !b) return true;
  if (a->kind != b->kind) return false;
  if (a->kind == question && !Same_expr_attributes(a->answer, b->answer)) return false;
  // Tables 0, 2 and 4 take no part here. Unlike a null code record, a signature missing on one
  // side only makes the codes differ.
  return Same_signatures(a->signatures[1], b->signatures[1]) && Same_id_lists(a->id_tables[1], b->id_tables[1]) &&
         Same_signatures(a->signatures[2], b->signatures[2]) && Same_id_lists(a->id_tables[3], b->id_tables[3]) &&
         Same_signatures(a->signatures[0], b->signatures[0]);
}

bool Same_signatures(const signature_type* a, const signature_type* b) {
  if (!a || !b) return a == b;
  if (a->kind != b->kind || !Same_names(a->names, b->names)) return false;
  // Past this line both ids are set; two signatures without ids are already the same by kind and
  // names.
  if (!a->id || !b->id) return !a->id && !b->id;
  return Same_decl_attributes(Get_id_decl_attributes(a->id), Get_id_decl_attributes(b->id));
}
