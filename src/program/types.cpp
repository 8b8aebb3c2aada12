// Type nodes, dispatch tables, interface references and the class queries of the interpreter.
#include "program/types.h"

#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "program/codes.h"
#include "program/decls.h"
#include "program/model_support.h"

namespace {

// Manages type nodes and answers the class questions asked at run time: which code a method index
// selects, where an interface's methods start and whether a class belongs to another. Type nodes
// are counted, while dispatch tables and interface references are recycled through free lists.
// Method indices start at 1 and slots at 0. Add_virtual_method hands out the indices, which
// Override_virtual_method later reuses. For an interface method, the offset from
// Find_method_offset plus the method's index gives the index to look up in the class's table.
int32_t s_TypeCount = 0;                             // types alive
dispatch_table_type* s_DispatchTableFree = nullptr;  // recycled dispatch tables
type_reference_type* s_TypeRefFree = nullptr;        // recycled interface references

const char* const kTypeDeclNames[] = {"enum_type", "alias_type", "struct_type", "class_type"};
static_assert(std::size(kTypeDeclNames) == kTypeDeclKinds, "one name per type kind");

const char* const kClassNames[] = {"normal_class", "abstract_class", "final_class", "interface_class", "alias_class"};
static_assert(std::size(kClassNames) == kClassKinds, "one name per class kind");

// Makes the table on first use, so a class without methods can keep a null one, which
// Get_virtual_method accepts.
dispatch_table_type* Table_of(type_type* type) {
  if (!type->dispatch_table) type->dispatch_table = New_dispatch_table();
  return type->dispatch_table;
}

// Refuses a method index outside the slots a table holds: the applet's data is invalid (error type 9).
bool Check_method_index(const dispatch_table_type* table, int32_t index) {
  // The range check alone is not enough: a table from the tree reader may hold fewer than 256
  // slots, and index 41 in a table of 40 would lie past its end.
  if (Valid_method_index(index) && index <= table->capacity) return true;
  OVError(kErrApplication, 0, __FILE__, __LINE__, "method index %d outside the dispatch table", index);
  return false;
}

// Looks at this class's own list and compares by address; parents are left to the caller.
bool Has_interface(const type_type* type, const type_type* interface) {
  for (const type_reference_type* ref = type->interfaces; ref; ref = ref->next)
    if (ref->type == interface) return true;
  return false;
}

// The classes that one search for an interface has been through without finding it. The same class met
// again through another interface is passed over: the search stays linear in the classes even when many
// paths lead to one. The first few are kept without allocating, since most searches meet none or a few.
class Searched_classes {
 public:
  bool Contains(const type_type* type) const {
    // Searches just the filled part of the array, then the set, which stays empty until a ninth
    // class is added.
    return std::find(first_, first_ + count_, type) != first_ + count_ || more_.count(type) != 0;
  }
  void Add(const type_type* type) {
    if (count_ < kFirst) {
      first_[count_++] = type;
    } else {
      more_.insert(type);
    }
  }

 private:
  static constexpr int kFirst = 8;
  const type_type* first_[kFirst] = {};
  int count_ = 0;
  std::unordered_set<const type_type*> more_;
};

// Find_method_offset, passing over the classes searched already.
int32_t Search_method_offset(const type_type* type, const type_type* interface, bool* found,
                             Searched_classes* searched) {
  *found = type == interface;
  // The interface itself needs no shift. Since 0 is also returned on failure, callers must test
  // *found and not the offset.
  if (*found) return 0;
  for (; type; type = type->parent) {
    for (const type_reference_type* ref = type->interfaces; ref; ref = ref->next) {
      // Skipping is sound because a class is added after its parents and interfaces were searched
      // in vain.
      if (searched->Contains(ref->type)) continue;
      int32_t below = Search_method_offset(ref->type, interface, found, searched);
      // Offsets add up along the path: a class that implements A at 10, where A lists B at 3,
      // gives 13, so B's method 2 has index 15 in the class's table. Moving up to a parent adds
      // nothing.
      if (*found) return int32_t(uint32_t(ref->method_offset) + uint32_t(below));  // file offsets: wrap, never overflow
      searched->Add(ref->type);
    }
  }
  return 0;
}

}  // namespace

// Releases the records waiting in the free lists; type nodes still alive are not freed, the count
// just restarts.
void Init_types() {
  s_TypeCount = 0;
  Release_records(&s_DispatchTableFree, &dispatch_table_type::next);
  Release_records(&s_TypeRefFree, &type_reference_type::next);
}

type_type* New_type(type_decl_kind_type kind, decl_type* decl) {
  // Checked before allocating, so a bad kind neither makes a node nor changes the count.
  if (!Valid_type_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return nullptr;
  }
  auto* type = New_counted<type_type>(&s_TypeCount);
  // Has to come before the declaration is linked, because it clears the whole record.
  Init_type(type, kind);
  if (decl) {
    type->decl = decl;
    decl->type = type;
  }
  return type;
}

void Init_type(type_type* type, type_decl_kind_type kind) {
  // With an invalid kind the record keeps its contents, and Init_zeroed_type reports the error.
  if (Valid_type_kind(kind)) Clear_record(type);
  Init_zeroed_type(type, kind);
}

type_type* Copy_type(const type_type* type) { return Copy_counted(type, &s_TypeCount); }

type_type* Copy_types(const type_type* list) { return Copy_list(list, Copy_type); }

void Free_type(type_type** type) { Free_counted(type, &s_TypeCount); }

void Free_types(type_type** list) { Free_list(list, Free_type); }

int32_t Type_count() { return s_TypeCount; }

dispatch_table_type* New_dispatch_table() {
  dispatch_table_type* table = Take_counted(&s_DispatchTableFree, nullptr);
  // With a capacity of 0, Check_method_index would refuse every index and Get_virtual_method would
  // find nothing.
  table->capacity = kDispatchTableSize;
  return table;
}

void Copy_dispatch_table(dispatch_table_type* table, const dispatch_table_type* source) {
  table->count = source->count;
  // Runs over the target's slots, since the source may hold fewer: from a table of 40 into one of
  // 256, slots 41 to 256 become null. Reading through Get_virtual_method avoids going past the
  // source's end.
  for (int32_t slot = 0; slot < table->capacity; ++slot) table->slots[slot] = Get_virtual_method(source, slot + 1);
}

void Free_dispatch_table(dispatch_table_type** table) { Recycle(table, &s_DispatchTableFree, nullptr); }

type_reference_type* New_type_ref(type_type* type) {
  type_reference_type* ref = Take_counted(&s_TypeRefFree, nullptr);
  ref->type = type;
  return ref;
}

void Free_type_ref(type_reference_type** ref) { Recycle(ref, &s_TypeRefFree, nullptr); }

void Free_type_refs(type_reference_type** list) { Free_list(list, Free_type_ref); }

// The code's method_index must be set beforehand; index 5 goes to slots[4]. The table's count does
// not change.
void Set_virtual_method(type_type* type, code_type* code) {
  dispatch_table_type* table = Table_of(type);
  if (Check_method_index(table, code->method_index)) table->slots[code->method_index - 1] = code;
}

void Add_virtual_method(type_type* type, code_type* code) {
  dispatch_table_type* table = Table_of(type);
  // Tested before anything is written, so a refused code keeps its old index and the count stays.
  if (!Check_method_index(table, table->count + 1)) return;
  table->slots[table->count] = code;
  // The old count is the free slot and the new count the index: with 3 methods, the code goes to
  // slots[3] and gets index 4.
  code->method_index = ++table->count;
}

void Add_virtual_methods(type_type* type, const type_type* other) {
  const dispatch_table_type* source = other->dispatch_table;
  if (!source) return;
  for (int32_t index = 1; index <= source->count && index <= kDispatchTableSize; ++index) {
    if (code_type* code = Get_virtual_method(source, index)) {
      Add_virtual_method(type, code);
    } else {
      // An empty slot still uses up an index, so that other's method n lands at type's old count +
      // n. With 5 methods present, appending a method, a gap and a method fills 6 and 8 and leaves
      // 7 empty.
      dispatch_table_type* table = Table_of(type);
      if (Check_method_index(table, table->count + 1)) ++table->count;
    }
  }
}

void Override_virtual_method(code_type* old_code, code_type* new_code, type_type* type) {
  // Must precede the store, because Set_virtual_method picks the slot by the new code's index.
  new_code->method_index = old_code->method_index;
  Set_virtual_method(type, new_code);
}

bool Member_class(const type_type* type, const type_type* target) {
  if (!target) return false;
  // Interfaces are sought in the lists of the class and its parents, other targets among the
  // classes themselves. Interfaces listed by an interface are not followed here, as they are in
  // Find_method_offset.
  bool interface = target->class_kind == interface_class;
  for (; type; type = type->parent)
    if (interface ? Has_interface(type, target) : type == target) return true;
  return false;
}

int32_t Find_method_offset(const type_type* type, const type_type* interface, bool* found) {
  // Made anew for each query, because its entries mean "does not lead to this interface" and would
  // be wrong for another.
  Searched_classes searched;
  return Search_method_offset(type, interface, found, &searched);
}

// Needs a type that is not null, unlike the constructor and destructor getters below.
bool Root_class(const type_type* type) { return !type->is_static && !type->parent; }

code_type* Get_type_constructor(const type_type* type) { return type ? type->constructor : nullptr; }

code_type* Get_type_destructor(const type_type* type) { return type ? type->destructor : nullptr; }

code_type* Get_abstract_type_destructor(const type_type* type) { return Get_type_destructor(type); }

stmt_type* Get_type_copier(const type_type* type) {
  if (type->kind == struct_type || type->kind == class_type) return type->copier;
  Bad_case(__FILE__, __LINE__);
  return nullptr;
}

void Get_method_name(std::string* name, const code_type* code) {
  Get_decl_attributes_name(name, Get_decl_attributes(code->decl));
  // Code without a class keeps the plain name; a method draw of class point becomes "point's
  // draw".
  if (!code->type) return;
  std::string class_name;
  Get_decl_attributes_name(&class_name, Get_decl_attributes(code->type->decl));
  *name = class_name + "'s " + *name;
}

void Write_type_decl_kind(type_decl_kind_type kind) { Write_kind_name(kTypeDeclNames, kTypeDeclKinds, kind); }

void Write_class_kind(class_kind_type kind) { Write_kind_name(kClassNames, kClassKinds, kind); }

// Checks the range before indexing and returns null, so an unknown kind can be handled without
// raising an error.
const char* Type_decl_kind_name(type_decl_kind_type kind) { return kind >= 0 && kind < kTypeDeclKinds ? kTypeDeclNames[kind] : nullptr; }
