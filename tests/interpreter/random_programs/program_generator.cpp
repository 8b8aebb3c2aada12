// The random program generator: a program is written straight as text, in the order the reader reads it, so
// every node's number is known when it is written and every reference names a node written before it.
#include "program_generator.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// The node families, in the order of the counts after "bgn".
enum family : int {
  decl_family, code_family, type_family, stmt_family, instruct_family, expr_family,
  bounds_family, bounds_list_family, index_family, index_list_family, subrange_family, kFamilies
};

// The text being written, with the number of nodes of each family so far.
class Text {
 public:
  // A node's mnemonic: the node takes the next number of its family.
  int Node(family f, const char* mnemonic) {
    Word(mnemonic);
    return ++counts_[f];
  }
  void Nil() { Word("nil"); }
  void Ref(const char* mnemonic, int number) {
    Word(mnemonic);
    Number(number);
  }
  void Number(int64_t n) { body_ += " " + std::to_string(n); }
  void Flag(bool b) { body_ += b ? " 1" : " 0"; }
  void Real(double value) {
    char word[40];
    std::snprintf(word, sizeof word, " %.9g", value);
    body_ += word;
  }
  // The next mnemonic starts a line; In and Out move its indentation.
  void Line() { line_ = true; }
  void In() { indent_++; }
  void Out() { indent_--; }
  // A node number taken without a mnemonic: the local identifier that a nested identifier makes.
  void Take(family f) { ++counts_[f]; }
  int Count(family f) const { return counts_[f]; }

  std::string Program(int data_size) const {
    std::string text = "Orvantium 0.99\nbgn";
    for (int count : counts_) text += " " + std::to_string(count);
    return text + " " + std::to_string(data_size) + body_ + "\nend\n";
  }

 private:
  void Word(const char* mnemonic) {
    if (line_) {
      body_ += "\n" + std::string(2 * size_t(indent_), ' ');
      line_ = false;
    } else {
      body_ += " ";
    }
    body_ += mnemonic;
  }

  std::string body_;
  std::array<int, kFamilies> counts_{};
  int indent_ = 0;
  bool line_ = true;
};

// The value kinds of variables, expressions and answers.
enum ty : int { t_bool, t_char, t_byte, t_short, t_int, t_long, t_scalar, t_double, kTys };

// The mnemonics of each value kind.
struct ty_mnemonics {
  const char* decl;
  const char* assign;
  const char* write;
  const char* answer;
  const char* literal;
  const char* negate;                // null: none
  std::array<const char*, 5> arith;  // add, subtract, multiply, divide, modulo or exponent; null: none
  std::array<const char*, 6> compare;  // equal, not equal, less, greater, less or equal, greater or equal
  const char* array_dim;
  const char* array_deref;
  const char* array_subrange;
};

const ty_mnemonics kTy[kTys] = {
    {"bld", "bla", "blw", "rtb", nullptr, nullptr, {}, {"beq", "bne"}, "bdm", "bdf", "bas"},
    {"chd", "cha", "chw", "rtc", "cli", nullptr, {}, {"ceq", "cne"}, "cdm", "cdf", "cas"},
    {"byd", "bya", "byw", "rty", "yli", "yng", {"yad", "ysb", "yml", "ydv", "ymd"},
     {"yeq", "yne", "ylt", "ygt", "yle", "yge"}, "ydm", "ydf", "yas"},
    {"shd", "sha", "shw", "rth", "sli", "sng", {"sad", "ssb", "sml", "sdv", "smd"},
     {"seq", "sne", "slt", "sgt", "sle", "sge"}, "hdm", "hdf", "has"},
    {"ind", "ina", "inw", "rti", "ili", "ing", {"iad", "isb", "iml", "idv", "imd"},
     {"ieq", "ine", "ilt", "igt", "ile", "ige"}, "idm", "idf", "ias"},
    {"lnd", "lga", "lnw", "rtl", "lli", "lng", {"lad", "lsb", "lml", "ldv", "lmd"},
     {"leq", "lne", "llt", "lgt", "lle", "lge"}, "ldm", "ldf", "las"},
    {"scd", "sca", "scw", "rts", "fli", "fng", {"fad", "fsb", "fml", "fdv", "fex"},
     {"feq", "fne", "flt", "fgt", "fle", "fge"}, "fdm", "fdf", "fas"},
    {"dbd", "dba", "dbw", "rtd", "dli", "dng", {"dad", "dsb", "dml", "ddv", "dex"},
     {"deq", "dne", "dlt", "dgt", "dle", "dge"}, "ddm", "ddf", "das"},
};

// A widening: the mnemonic that makes a value of kind to from one of kind from.
struct widening {
  ty to;
  ty from;
  const char* mnemonic;
};
const widening kWidenings[] = {
    {t_short, t_byte, "yts"}, {t_int, t_short, "sti"},   {t_long, t_int, "itl"},    {t_scalar, t_int, "itf"},
    {t_scalar, t_long, "ltf"}, {t_double, t_long, "ltd"}, {t_double, t_scalar, "ftd"},
};

// A variable of a number kind.
struct variable {
  ty type;
  int depth;      // 0: a global; else the depth of its code
  int offset;     // the global's stack index or the local's offset
  int decl;       // its declaration's number
  bool ready;     // given a value where it is declared (or a parameter)
  bool reserved;  // a loop guard or a recursion depth: the random statements only read it
};

// An array variable, made where it is declared.
struct array_variable {
  ty type;
  int depth;
  int offset;
  std::vector<std::pair<int, int>> dims;  // the bounds of each dimension
};

// A variable holding a class object or a list node (a struct), or an array of objects.
struct object_variable {
  int depth;
  int offset;
  int decl;
  bool array;     // an array of objects, indexed 1..kObjectArrayLength
  bool node;      // a list node rather than a class object
  bool iterator;  // a list iterator: nil but in the for-each loop that walks with it
};

constexpr int kObjectArrayLength = 3;

// A method of the class hierarchy: the code named by a call and what it takes and answers.
struct method_info {
  int code;        // the code number that calls name
  bool is_virtual;
  bool question;
  ty answer;
  int params;      // integer parameters after the receiver
  long cost;       // the most any override runs
};

// What a question answers: a number of its answer kind, a string (now and then nil) or an object (mostly
// nil); the last two are called as statements only, or written (a string).
enum answer_kind : int { number_answer, string_answer, object_answer };

// A code: a function, a procedure or a method.
struct code_info {
  int number = 0;
  int depth = 1;           // 1 for the program's codes and methods, one more for each enclosing code
  int parent = -1;         // the enclosing code (an index of codes_), or -1
  bool question = false;
  ty answer = t_int;
  answer_kind answers = number_answer;
  bool guarded = false;    // the first parameter bounds its recursion: calls from within pass it less one
  std::vector<ty> params;
  bool done = false;       // written: its cost is known and any code may call it
  long cost = 0;           // statements one call runs, roughly
  int up_calls = 0;        // calls of its enclosing codes (recursion through them)
  int self_offset = 0;     // a method's receiver: local 1; else 0
};

// One frame being written: the globals, or a code's.
struct scope {
  int code = -1;  // index of codes_, -1 for the globals and the main statements
  int depth = 0;
  std::vector<variable> vars;
  std::vector<array_variable> arrays;
  std::vector<object_variable> objects;
  std::vector<variable> guards;    // while guards by nesting; they count the passes of array fills too
  std::vector<int> iterators;      // list iterators by nesting: indexes of objects
  std::vector<object_variable> walking;  // the iterators of the enclosing for-each loops
  std::vector<variable> references;      // reference variables for the for-each loops over arrays, by nesting
  std::vector<variable> elements;        // the references of the enclosing for-each loops over arrays, each
                                         // with its elements' kind as its type
  std::vector<int> block_slots;    // free entries for variables declared in blocks
  // The body being written.
  std::vector<int> loops;          // enclosing loops' statement numbers, innermost last
  int whiles = 0;                  // enclosing while loops
  int each_lists = 0;              // enclosing for-each loops
  int nesting = 0;                 // enclosing blocks
  int dyn = 0;                     // dynamic levels of the identifiers written (call arguments: one more per call)
  long multiplier = 1;             // passes of the enclosing loops
  long cost = 0;                   // statements run, roughly
  int recursion_sites = 0;         // calls that recurse into this code or one that encloses it
  bool base_case = false;          // writing the statements that end a recursion
};

constexpr long kProgramBudget = 20000;  // statements a program may run, roughly
constexpr int kLoopPasses = 5;          // the most passes of a loop
constexpr int kChildObjects = 3;        // the most objects that the root class's object field makes

class Generator {
 public:
  explicit Generator(uint64_t seed) : random_(seed) {}

  std::string Program() {
    scopes_.push_back(scope{});
    text_.Line();
    text_.Nil();  // no header declarations: no argument array
    Globals();
    if (Chance(50)) List_type();
    int early = Between(0, 2);
    for (int i = 0; i < early; i++) Code(-1, New_global(2));
    if (Chance(60)) Class_hierarchy();
    int late = Between(1, 4);
    for (int i = 0; i < late; i++) Code(-1, New_global(2));
    text_.Line();
    text_.Nil();
    Main();
    return text_.Program(next_global_ - 1);
  }

 private:
  scope& Here() { return scopes_.back(); }

  int Between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }
  bool Chance(int percent) { return Between(1, 100) <= percent; }
  template <class T>
  T Pick(const std::vector<T>& items) {
    return items[size_t(Between(0, int(items.size()) - 1))];
  }

  // ---------------------------------------------------------------------------------------------- identifiers

  // A variable of depth and offset, named from the body being written.
  void Identifier(int depth, int offset) {
    if (depth == 0) {
      text_.Node(expr_family, "gid");
      text_.Number(offset);
      return;
    }
    int static_levels = Here().depth - depth;
    int dynamic_levels = Here().dyn;
    if (static_levels == 0 && dynamic_levels == 0) {
      text_.Node(expr_family, "lid");
      text_.Number(offset);
      return;
    }
    text_.Node(expr_family, "nid");
    text_.Number(static_levels);
    text_.Number(dynamic_levels);
    text_.Take(expr_family);
    text_.Number(offset);
  }

  // The stack index of a new global of entries entries.
  int New_global(int entries) {
    int offset = next_global_;
    next_global_ += entries;
    return offset;
  }

  // Every variable visible from the body being written, by the frames of the enclosing codes.
  template <class Visit>
  void Each_visible(Visit visit) {
    for (scope& s : scopes_) visit(s);
  }

  std::vector<variable> Visible_vars(ty type, bool writable) {
    std::vector<variable> found;
    Each_visible([&](scope& s) {
      for (const variable& v : s.vars) {
        if (v.type != type || (writable && v.reserved)) continue;
        found.push_back(v);
      }
    });
    return found;
  }

  std::vector<array_variable> Visible_arrays(ty type) {
    std::vector<array_variable> found;
    Each_visible([&](scope& s) {
      for (const array_variable& a : s.arrays)
        if (a.type == type) found.push_back(a);
    });
    return found;
  }

  std::vector<object_variable> Visible_objects(bool node, bool array) {
    std::vector<object_variable> found;
    Each_visible([&](scope& s) {
      for (const object_variable& o : s.objects)
        if (o.node == node && o.array == array && !o.iterator) found.push_back(o);
      if (node && !array && &s == &Here()) found.insert(found.end(), s.walking.begin(), s.walking.end());
    });
    return found;
  }

  // ---------------------------------------------------------------------------------------------- declarations

  // A variable declaration of kind type at offset, with an initialiser when ready.
  variable Declare_var(ty type, int depth, int offset, bool ready, bool reserved) {
    text_.Line();
    int decl = text_.Node(decl_family, kTy[type].decl);
    text_.Flag(false);
    text_.Flag(false);
    variable v{type, depth, offset, decl, ready, reserved};
    Identifier(depth, offset);
    if (ready) {
      text_.In();
      Assign_var_stmt(v, [&] { Literal(type); });
      text_.Out();
    } else {
      text_.Nil();
    }
    return v;
  }

  // An array variable with its new array made where it is declared.
  array_variable Declare_array(ty type, int depth, int offset) {
    array_variable a{type, depth, offset, {}};
    int dims = type == t_int && Chance(40) ? 2 : 1;
    for (int d = 0; d < dims; d++) {
      int lo = Pick(std::vector<int>{1, 1, 0, 2, -1});
      a.dims.push_back({lo, lo + Between(0, 4)});
    }
    text_.Line();
    text_.Node(decl_family, "ard");
    text_.Flag(false);
    text_.Flag(false);
    Identifier(depth, offset);
    text_.Node(expr_family, kTy[type].array_dim);
    Bounds_list(a.dims);
    text_.Nil();
    return a;
  }

  void Bounds_list(const std::vector<std::pair<int, int>>& dims) {
    text_.Node(bounds_list_family, "abl");
    text_.Number(int64_t(dims.size()));
    for (const auto& [lo, hi] : dims) {
      text_.Node(bounds_family, "sab");
      text_.Number(lo);
      text_.Number(hi);
    }
    text_.Nil();
  }

  // A class object, list node or object array variable, nil (an array of nil objects) until set.
  object_variable Declare_object(int depth, int offset, bool node, bool array, bool iterator = false) {
    text_.Line();
    int decl = text_.Node(decl_family, array ? "ard" : "std");
    text_.Flag(false);
    text_.Flag(false);
    Identifier(depth, offset);
    if (array) {
      text_.Node(expr_family, "sdm");
      Bounds_list({{1, kObjectArrayLength}});
      text_.Nil();  // no element_new_expr: the elements start nil
    } else {
      text_.Nil();  // no new_expr
    }
    text_.Nil();    // no init_stmt
    return object_variable{depth, offset, decl, array, node, iterator};
  }

  void Globals() {
    scope& g = Here();
    static const ty kinds[] = {t_int, t_int, t_int, t_long, t_scalar, t_char, t_bool, t_byte, t_short, t_double};
    int count = Between(5, 9);
    for (int i = 0; i < count; i++) {
      ty type = i < 3 ? t_int : kinds[Between(0, int(std::size(kinds)) - 1)];
      g.vars.push_back(Declare_var(type, 0, New_global(1), !Chance(3), false));
    }
    int arrays = Between(1, 3);
    for (int i = 0; i < arrays; i++) {
      ty type = Pick(std::vector<ty>{t_int, t_int, t_char, t_scalar, t_long, t_bool, t_double, t_short});
      g.arrays.push_back(Declare_array(type, 0, New_global(1)));
    }
    for (int i = 0; i < 2; i++) g.guards.push_back(Declare_var(t_int, 0, New_global(1), true, true));
    g.references.push_back(Declare_reference(0, New_global(2)));
    creation_guard_ = Declare_counter(New_global(1));
  }

  // A global integer that counts from 0, which the random statements never write.
  variable Declare_counter(int offset) {
    text_.Line();
    int decl = text_.Node(decl_family, "ind");
    text_.Flag(false);
    text_.Flag(false);
    Identifier(0, offset);
    variable v{t_int, 0, offset, decl, true, true};
    text_.In();
    Zero_stmt(v);
    text_.Out();
    return v;
  }

  // A reference variable (two entries), nil until a for-each loop binds it.
  variable Declare_reference(int depth, int offset) {
    text_.Line();
    int decl = text_.Node(decl_family, "rfd");
    text_.Flag(false);
    text_.Flag(false);
    Identifier(depth, offset);
    text_.Nil();
    return variable{t_int, depth, offset, decl, false, true};
  }

  // The list node type (an integer and the next node) and three global nodes linked by the main statements.
  void List_type() {
    text_.Line();
    text_.Node(decl_family, "tyd");
    list_type_ = text_.Node(type_family, "str");
    text_.Flag(false);
    text_.Number(2);
    int base = text_.Node(expr_family, "sbs");
    text_.Ref("trf", list_type_);
    text_.In();
    Field_decl("ind", base, 1, true);
    Field_decl("std", base, 2, false);
    text_.Out();
    text_.Line();
    text_.Nil();
    scope& g = Here();
    for (int i = 0; i < 3; i++) g.objects.push_back(Declare_object(0, New_global(1), true, false));
    list_nodes_ = {g.objects.size() - 3, g.objects.size() - 2, g.objects.size() - 1};
    for (int i = 0; i < 2; i++) {
      g.objects.push_back(Declare_object(0, New_global(1), true, false, true));
      g.iterators.push_back(int(g.objects.size()) - 1);
    }
  }

  // A field declaration of a struct or class whose base expression is base: an integer field with a literal
  // when init, else uninitialised; a struct field (init false) nil.
  void Field_decl(const char* mnemonic, int base, int field, bool init) {
    text_.Line();
    text_.Node(decl_family, mnemonic);
    text_.Flag(false);
    text_.Flag(false);
    Base_field(base, field);
    if (std::string(mnemonic) == "std") text_.Nil();  // new_expr
    if (!init) {
      text_.Nil();
      return;
    }
    text_.In();
    text_.Line();
    text_.Node(stmt_family, "ina");
    Base_field(base, field);
    text_.Node(expr_family, "ili");
    text_.Number(Between(-3, 9));
    text_.Out();
  }

  // The root class's object field: its initialiser makes, for the first few objects made, an object of the
  // root class, now and then carrying a statement, which nests the initialisation of an object of the same
  // class inside this one's.
  void Child_field_decl(int c) {
    const class_info& info = classes_[size_t(c)];
    text_.Line();
    text_.Node(decl_family, "std");
    text_.Flag(false);
    text_.Flag(false);
    Base_field(info.base, info.child_field);
    text_.Nil();  // no new_expr
    text_.In();
    text_.Line();
    text_.Node(stmt_family, "ift");
    text_.Node(expr_family, "ilt");
    Identifier(0, creation_guard_.offset);
    Integer_literal(kChildObjects);
    text_.Nil();
    text_.In();
    Increment_stmt(creation_guard_);
    text_.Line();
    text_.Node(stmt_family, "spa");
    Base_field(info.base, info.child_field);
    New_object_of(c, true);
    text_.Line();
    text_.Nil();
    text_.Nil();
    text_.Nil();
    text_.Out();
    text_.Out();
  }

  // Field number field of the instance that base expression base stands for.
  void Base_field(int base, int field) {
    text_.Node(expr_family, "fdr");
    text_.Ref("erf", base);
    text_.Node(expr_family, "fid");
    text_.Number(field);
  }

  // ---------------------------------------------------------------------------------------------- classes

  // A class with integer fields and virtual and static methods, and subclasses overriding some of them; then
  // object variables and an array of objects.
  void Class_hierarchy() {
    int classes = Between(1, 3);
    for (int c = 0; c < classes; c++) {
      class_info info;
      info.parent = c == 0 ? -1 : Between(0, c - 1);
      info.fields = info.parent < 0 ? 1 : classes_[size_t(info.parent)].fields;
      if (info.parent >= 0) {
        info.ints = classes_[size_t(info.parent)].ints;
        info.child_field = classes_[size_t(info.parent)].child_field;
      }
      info.methods = info.parent < 0 ? std::vector<int>{} : classes_[size_t(info.parent)].methods;
      classes_.push_back(info);
      Class(c);
    }
    scope& g = Here();
    int objects = Between(1, 3);
    for (int i = 0; i < objects; i++) g.objects.push_back(Declare_object(0, New_global(1), false, false));
    if (Chance(60)) g.objects.push_back(Declare_object(0, New_global(1), false, true));
  }

  // An integer field of a class, own or inherited, and the base expression of the class that declares it.
  struct int_field {
    int field;  // its number in the object
    int base;   // the number of the declaring class's base expression
  };

  struct class_info {
    int parent = -1;
    int type = 0;
    int base = 0;                 // the number of its base expression
    int fields = 1;               // entries: the type, then the fields from 2
    std::vector<int_field> ints;  // its integer fields, inherited first; the root's come first in every class
    int child_field = 0;          // the root's object field, made by its initialiser now and then; 0: none
    std::vector<int> methods;     // indexes of methods_ by method index - 1, inherited or overridden
  };

  void Class(int c) {
    class_info& info = classes_[size_t(c)];
    text_.Line();
    text_.Node(decl_family, "tyd");
    info.type = text_.Node(type_family, "cls");
    int own_fields = info.parent < 0 ? Between(1, 2) : Between(0, 1);
    int first_field = info.fields + 1;
    info.fields += own_fields;
    for (int f = first_field; f < first_field + own_fields; f++) info.ints.push_back({f, 0});  // base below
    bool child = info.parent < 0 && Chance(40);
    if (child) info.child_field = ++info.fields;
    text_.Flag(false);
    text_.Number(info.fields);
    text_.Number(0);
    if (info.parent < 0) {
      text_.Nil();
    } else {
      text_.Ref("trf", classes_[size_t(info.parent)].type);
    }
    text_.Nil();  // no interfaces
    text_.In();
    // Methods: new virtual ones in the root, overrides below, and one static method now and then.
    int news = info.parent < 0 ? Between(1, 3) : 0;
    for (int m = 0; m < news; m++) {
      method_info method{0, true, Chance(50), Pick(std::vector<ty>{t_int, t_int, t_long, t_scalar, t_bool}),
                         Between(0, 1), 0};
      info.methods.push_back(int(methods_.size()));
      methods_.push_back(method);
      Method(c, int(info.methods.size()), &methods_.back(), true);
    }
    if (info.parent >= 0) {
      for (size_t slot = 0; slot < info.methods.size(); slot++) {
        if (!Chance(60)) continue;
        method_info& named = methods_[size_t(info.methods[slot])];
        method_info override_info = named;
        Method(c, int(slot) + 1, &override_info, false);
        named.cost = std::max(named.cost, override_info.cost);
      }
    }
    if (Chance(40)) {
      method_info method{0, false, Chance(50), t_int, Between(0, 1), 0};
      methods_.push_back(method);
      Method(c, 0, &methods_.back(), true);
    }
    text_.Out();
    text_.Line();
    text_.Nil();
    int base = text_.Node(expr_family, "sbs");
    info.base = base;
    for (int_field& f : info.ints)
      if (f.base == 0) f.base = base;
    text_.Ref("trf", info.type);
    text_.In();
    for (int f = first_field; f < first_field + own_fields; f++) Field_decl("ind", base, f, Chance(95));
    if (child) Child_field_decl(c);
    text_.Out();
    text_.Line();
    text_.Nil();
    text_.Nil();
    text_.Nil();
    text_.Nil();
    text_.Nil();
    text_.Nil();
  }

  // A method of class c: a virtual one at method_index (a new one when named, else an override of the method
  // the calls name), or a static one (method_index 0).
  void Method(int c, int method_index, method_info* method, bool named) {
    text_.Line();
    text_.Node(decl_family, "cdd");
    text_.Flag(false);
    text_.Flag(false);
    text_.Nil();
    text_.Nil();
    code_info code;
    code.question = method->question;
    code.answer = method->answer;
    code.self_offset = 1;
    for (int p = 0; p < method->params; p++) code.params.push_back(t_int);
    Code_body(&code, [&](int frame_size, int params_size) {
      int number = text_.Node(code_family, method->question ? "fun" : "pro");
      text_.Number(0);
      text_.Number(method->is_virtual ? 2 : 1);
      text_.Flag(false);
      text_.Number(frame_size);
      text_.Number(params_size);
      text_.Number(method_index);
      text_.Ref("trf", classes_[size_t(c)].type);
      return number;
    }, c);
    if (named) method->code = code.number;
    method->cost = code.cost;
  }

  // ---------------------------------------------------------------------------------------------- codes

  // A function or procedure of the program (parent -1) or nested in the code being written.
  void Code(int parent, int var_offset) {
    code_info code;
    code.depth = parent < 0 ? 1 : codes_[size_t(parent)].depth + 1;
    code.parent = parent;
    code.question = Chance(60);
    code.answer = Pick(std::vector<ty>{t_int, t_int, t_int, t_long, t_scalar, t_char, t_bool, t_byte, t_double});
    if (code.question && Chance(15)) code.answers = Chance(50) ? string_answer : object_answer;
    code.guarded = Chance(50);
    if (code.guarded) code.params.push_back(t_int);
    int extra = Between(0, 2);
    for (int p = 0; p < extra; p++) code.params.push_back(Pick(std::vector<ty>{t_int, t_int, t_long, t_scalar, t_char}));
    text_.Line();
    text_.Node(decl_family, "cdd");
    text_.Flag(false);
    text_.Flag(false);
    Identifier(parent < 0 ? 0 : Here().depth, var_offset);
    text_.Nil();
    Code_body(&code, [&](int frame_size, int params_size) {
      int number = text_.Node(code_family, code.question ? "fun" : "pro");
      text_.Number(0);
      text_.Number(0);
      text_.Flag(false);
      text_.Number(frame_size);
      text_.Number(params_size);
      text_.Number(0);
      text_.Nil();
      return number;
    }, -1);
  }

  // Where a code's frame keeps what the code declares (offsets; 0: none).
  struct frame_plan {
    int receiver = 0;
    std::vector<int> params;
    int params_size = 0;
    std::vector<ty> locals;
    int local_first = 0;
    int array = 0;
    int guard_first = 0;       // two while guards
    int iterator = 0;
    int reference = 0;         // two entries
    int nested = 0;            // nested codes, two entries each
    int nested_first = 0;
    int block_first = 0;       // three entries for variables declared in blocks
    int frame_size = 0;
  };

  frame_plan Plan_frame(const code_info& code, int cls) {
    frame_plan plan;
    int next = 1;
    if (code.self_offset) plan.receiver = next++;
    for (size_t p = 0; p < code.params.size(); p++) plan.params.push_back(next++);
    plan.params_size = next - 1;
    int locals = Between(0, 3);
    for (int l = 0; l < locals; l++)
      plan.locals.push_back(Pick(std::vector<ty>{t_int, t_int, t_long, t_scalar, t_char, t_bool, t_short, t_double}));
    plan.local_first = next;
    next += locals;
    if (Chance(25)) plan.array = next++;
    plan.guard_first = next;
    next += 2;
    if (list_type_ != 0 && Chance(50)) plan.iterator = next++;
    if (Chance(50)) {
      plan.reference = next;
      next += 2;
    }
    if (code.depth < 3 && cls < 0 && Chance(60)) plan.nested = Between(0, 2);
    plan.nested_first = next;
    next += 2 * plan.nested;
    plan.block_first = next;
    next += 3;
    plan.frame_size = next - 1;
    return plan;
  }

  // Writes a code: its header (through header(frame_size, params_size), which gives its number), its
  // receiver, parameters and locals, its nested codes and its body. cls is the class of a method, or -1.
  template <class Header>
  void Code_body(code_info* code, Header header, int cls) {
    frame_plan plan = Plan_frame(*code, cls);
    code->number = header(plan.frame_size, plan.params_size);
    int index = int(codes_.size());
    codes_.push_back(*code);
    scope s;
    s.code = index;
    s.depth = code->depth;
    scopes_.push_back(s);
    self_class_.push_back(plan.receiver ? cls : -1);
    text_.In();
    Receiver_and_params(*code, plan);
    Locals(*code, plan);
    for (int n = 0; n < plan.nested; n++) Code(index, plan.nested_first + 2 * n);
    text_.Line();
    text_.Nil();
    Body(index);
    text_.Out();
    code_info& written = codes_[size_t(index)];
    long factor = 1;
    for (int r = 0; r < 4; r++) factor = factor * std::max(1, Here().recursion_sites) + 1;
    written.cost = (Here().cost + 1) * (written.guarded ? factor : 1);
    written.done = true;
    *code = written;
    scopes_.pop_back();
    self_class_.pop_back();
  }

  // The receiver list, the parameter list and the empty lists of optional parameters, their defaults and
  // return values.
  void Receiver_and_params(const code_info& code, const frame_plan& plan) {
    if (plan.receiver) {
      text_.Line();
      text_.Node(decl_family, "std");
      text_.Flag(false);
      text_.Flag(false);
      text_.Node(expr_family, "lid");
      text_.Number(plan.receiver);
      text_.Nil();
      text_.Nil();
      Here().objects.push_back(object_variable{code.depth, plan.receiver, 0, false, false, false});
    }
    text_.Line();
    text_.Nil();
    for (size_t p = 0; p < code.params.size(); p++) {
      text_.Line();
      int decl = text_.Node(decl_family, kTy[code.params[p]].decl);
      text_.Flag(false);
      text_.Flag(false);
      text_.Node(expr_family, "lid");
      text_.Number(plan.params[p]);
      text_.Nil();
      Here().vars.push_back(variable{code.params[p], code.depth, plan.params[p], decl, true, code.guarded && p == 0});
    }
    text_.Line();
    text_.Nil();
    text_.Nil();  // optional parameters
    text_.Nil();  // their defaults
    text_.Nil();  // return values
  }

  // The local declarations but the nested codes: variables (now and then one uninitialised), an array, the
  // while guards, a list iterator and a reference for the for-each loops.
  void Locals(const code_info& code, const frame_plan& plan) {
    scope& h = Here();
    for (size_t l = 0; l < plan.locals.size(); l++)
      h.vars.push_back(Declare_var(plan.locals[l], code.depth, plan.local_first + int(l), !Chance(5), false));
    if (plan.array) {
      h.arrays.push_back(Declare_array(Pick(std::vector<ty>{t_int, t_char, t_scalar}), code.depth, plan.array));
    }
    for (int w = 0; w < 2; w++) h.guards.push_back(Declare_var(t_int, code.depth, plan.guard_first + w, false, true));
    if (plan.iterator) {
      h.objects.push_back(Declare_object(code.depth, plan.iterator, true, false, true));
      h.iterators.push_back(int(h.objects.size()) - 1);
    }
    if (plan.reference) h.references.push_back(Declare_reference(code.depth, plan.reference));
    for (int b = 0; b < 3; b++) h.block_slots.push_back(plan.block_first + b);
  }

  // The statements of a code's body: a recursive code first ends its recursion at depth 0; a question
  // mostly ends with its answer.
  void Body(int index) {
    const code_info& code = codes_[size_t(index)];
    int count = Between(2, 6);
    for (const array_variable& a : std::vector<array_variable>(Here().arrays)) Fill(a);
    if (code.guarded) {
      text_.Line();
      text_.Node(stmt_family, "ift");
      text_.Node(expr_family, "ile");
      Identifier(code.depth, code.self_offset + 1);
      text_.Node(expr_family, "ili");
      text_.Number(0);
      text_.In();
      text_.Line();
      text_.Nil();
      Here().base_case = true;
      if (Chance(50)) Write_stmt();
      if (code.question) {
        Code_answer_stmt(code);
      } else {
        text_.Line();
        text_.Node(stmt_family, "rtn");
      }
      Here().base_case = false;
      text_.Line();
      text_.Nil();
      text_.Nil();
      text_.Nil();
      text_.Out();
    }
    Stmts(count);
    if (code.question && !Chance(4)) Code_answer_stmt(code);
    text_.Line();
    text_.Nil();
  }

  // ---------------------------------------------------------------------------------------------- statements

  void Stmts(int count) {
    for (int i = 0; i < count; i++) Stmt();
  }

  // A statement list ended by "nil", one step further in.
  void Stmt_list(int count) {
    text_.In();
    Stmts(count);
    text_.Line();
    text_.Nil();
    text_.Out();
  }

  void Stmt() {
    scope& h = Here();
    h.cost += h.multiplier;
    bool deep = h.nesting >= 3;
    int roll = Between(1, 100);
    if (roll <= 18) return Assign_stmt();
    if (roll <= 30) return Write_stmt();
    if (roll <= 36) return Element_assign_stmt();
    if (roll <= 40) return Field_assign_stmt();
    if (roll <= 48 && !deep) return If_stmt();
    if (roll <= 55 && !deep) return While_stmt();
    if (roll <= 62 && !deep) return For_stmt();
    if (roll <= 64 && !deep) return Each_list_stmt();
    if (roll <= 66 && !deep) return Each_element_stmt();
    if (roll <= 69 && !deep) return Case_stmt();
    if (roll <= 80) return Call_stmt();
    if (roll <= 84) return Method_call_stmt();
    if (roll <= 90 && !h.loops.empty()) return Jump_stmt();
    if (roll <= 94) return Leave_stmt();
    if (roll <= 95) return New_object_stmt();
    return Write_stmt();
  }

  // var := value, value written by write_value.
  template <class Value>
  void Assign_var_stmt(const variable& v, Value write_value) {
    text_.Line();
    text_.Node(stmt_family, kTy[v.type].assign);
    Identifier(v.depth, v.offset);
    write_value();
  }

  // var := 0, and var := var + 1.
  void Zero_stmt(const variable& v) {
    Assign_var_stmt(v, [&] { Integer_literal(0); });
  }
  void Increment_stmt(const variable& v) {
    Assign_var_stmt(v, [&] {
      text_.Node(expr_family, "iad");
      Identifier(v.depth, v.offset);
      Integer_literal(1);
    });
  }

  // The integer literal n.
  void Integer_literal(int64_t n) {
    text_.Node(expr_family, "ili");
    text_.Number(n);
  }

  void Assign_stmt() {
    ty type = Random_ty();
    if (!Here().elements.empty() && Chance(40)) {
      type = Here().elements.back().type;
      text_.Line();
      text_.Node(stmt_family, kTy[type].assign);
      Element_through_reference(type);
      return Expr(type, 3);
    }
    std::vector<variable> vars = Visible_vars(type, true);
    if (vars.empty()) return Write_stmt();
    const variable& v = Pick(vars);
    Assign_var_stmt(v, [&] { Expr(type, 3); });
  }

  void Element_assign_stmt() {
    ty type = Random_ty();
    std::vector<array_variable> arrays = Visible_arrays(type);
    if (arrays.empty()) return Assign_stmt();
    const array_variable& a = Pick(arrays);
    text_.Line();
    text_.Node(stmt_family, kTy[type].assign);
    Element(a);
    Expr(type, 3);
  }

  // An integer field of a list node or an object; global 1 (always an integer) when none is visible.
  void Field_assign_stmt() {
    std::vector<object_variable> nodes = Visible_objects(true, false);
    text_.Line();
    text_.Node(stmt_family, "ina");
    if (!nodes.empty() && Chance(50)) {
      Node_value(Pick(nodes));
    } else if (!Object_field()) {
      text_.Node(expr_family, "gid");
      text_.Number(1);
    }
    Expr(t_int, 3);
  }

  void Write_stmt() {
    text_.Line();
    text_.Node(stmt_family, "bis");
    int roll = Between(1, 100);
    if (roll <= 12) {
      text_.Node(instruct_family, "nlw");
      text_.Nil();
      return;
    }
    if (roll <= 16) {
      text_.Node(instruct_family, "stw");
      bool recursive = false;
      int index = Chance(40) ? Callee(true, t_int, &recursive, string_answer) : -1;
      if (index >= 0) {
        text_.Node(expr_family, "ufn");
        return Static_call(index, recursive);
      }
      String(Pick(std::vector<std::string>{" ", ", ", "ab", "x="}));
      return;
    }
    if (roll <= 19) {
      text_.Node(instruct_family, "cmw");
      text_.Node(expr_family, "cmp");
      Expr(t_scalar, 1);
      Expr(t_scalar, 1);
      return;
    }
    if (roll <= 22) {
      text_.Node(instruct_family, "vcw");
      text_.Node(expr_family, Chance(50) ? "vad" : "vsb");
      for (int v = 0; v < 2; v++) {
        text_.Node(expr_family, "vtr");
        for (int c = 0; c < 3; c++) Expr(t_scalar, 1);
      }
      return;
    }
    ty type = Random_ty();
    text_.Node(instruct_family, kTy[type].write);
    Expr(type, 3);
  }

  void String(const std::string& s) {
    text_.Node(expr_family, "cax");
    Bounds_list({{1, int(s.size())}});
    for (char c : s) {
      text_.Node(expr_family, "cli");
      text_.Number(c);
    }
    text_.Nil();
  }

  // A list of declarations of the block about to be written: now and then one variable with its value.
  void Block_decls() {
    scope& h = Here();
    if (h.block_slots.empty() || !Chance(20)) {
      text_.Nil();
      return;
    }
    int offset = h.block_slots.back();
    h.block_slots.pop_back();
    ty type = Random_ty();
    h.vars.push_back(Declare_var(type, h.depth, offset, true, false));
    text_.Line();
    text_.Nil();
  }

  // The body of a block: its statements ended by "nil"; its declarations' variables go out of sight after.
  void Block(int count) {
    scope& h = Here();
    h.nesting++;
    Stmt_list(count);
    Here().nesting--;
  }

  void If_stmt() {
    text_.Line();
    text_.Node(stmt_family, "ift");
    Expr(t_bool, 3);
    text_.In();
    size_t vars = Here().vars.size();
    text_.Line();
    Block_decls();
    Block(Between(1, 3));
    Restore_block(vars);
    text_.Line();
    if (Chance(50)) {
      Block_decls();
      Block(Between(1, 2));
      Restore_block(vars);
    } else {
      text_.Nil();
      text_.Nil();
    }
    text_.Out();
  }

  void Restore_block(size_t vars) {
    scope& h = Here();
    std::vector<int> freed;
    for (size_t v = vars; v < h.vars.size(); v++) freed.push_back(h.vars[v].offset);
    h.vars.resize(vars);
    for (int offset : freed) h.block_slots.push_back(offset);
  }

  // A while loop: its guard counts the passes, first thing in the body, so no continue skips it.
  void While_stmt() {
    scope& h = Here();
    if (size_t(h.whiles) >= h.guards.size()) return For_stmt();
    variable g = h.guards[size_t(h.whiles)];
    Zero_stmt(g);
    int passes = Between(0, kLoopPasses);
    bool labelled = Chance(15);
    if (labelled) {
      text_.Line();
      text_.Node(stmt_family, "lbl");
    }
    text_.Line();
    int loop = text_.Node(stmt_family, "wle");
    int roll = Between(1, 100);
    if (roll > 40) text_.Node(expr_family, roll > 80 ? "aif" : "and");
    text_.Node(expr_family, "ilt");
    Identifier(g.depth, g.offset);
    Integer_literal(passes);
    if (roll > 40) Expr(t_bool, 2);
    text_.In();
    text_.Line();
    text_.Nil();
    Loop_body(loop, passes, [&] { Increment_stmt(g); }, &Here().whiles);
    text_.Out();
  }

  // A loop's body list: first(), then random statements; loop names the loop for its breaks and continues.
  template <class First>
  void Loop_body(int loop, int passes, First first, int* nesting) {
    scope& h = Here();
    long cost = h.cost;
    long multiplier = h.multiplier;
    h.cost = 0;
    h.multiplier = multiplier * std::max(1, passes);
    h.loops.push_back(loop);
    ++*nesting;
    h.nesting++;
    text_.In();
    first();
    Stmts(Between(1, 4));
    text_.Line();
    text_.Nil();
    text_.Out();
    scope& after = Here();
    after.nesting--;
    --*nesting;
    after.loops.pop_back();
    after.multiplier = multiplier;
    after.cost = cost + after.cost;
  }

  void For_stmt() {
    scope& h = Here();
    // The counter: an integer variable of this frame or a global, not a guard.
    std::vector<variable> counters;
    for (const variable& v : scopes_.front().vars)
      if (v.type == t_int && !v.reserved) counters.push_back(v);
    if (h.code >= 0)
      for (const variable& v : h.vars)
        if (v.type == t_int && !v.reserved) counters.push_back(v);
    if (counters.empty()) return Write_stmt();
    const variable& counter = Pick(counters);
    text_.Line();
    int loop = text_.Node(stmt_family, "for");
    text_.Ref("drf", counter.decl);
    int first = Between(-2, 3);
    int passes = Between(0, kLoopPasses);
    if (Chance(70)) {
      text_.Node(expr_family, "ili");
      text_.Number(first);
      text_.Node(expr_family, "ili");
      text_.Number(first + passes - 1);
    } else {  // bounds computed once, kept small by a modulo
      text_.Node(expr_family, "imd");
      Expr(t_int, 2);
      text_.Node(expr_family, "ili");
      text_.Number(3);
      text_.Node(expr_family, "iad");
      text_.Node(expr_family, "imd");
      Expr(t_int, 2);
      text_.Node(expr_family, "ili");
      text_.Number(3);
      text_.Node(expr_family, "ili");
      text_.Number(2);
      passes = kLoopPasses;
    }
    text_.In();
    text_.Line();
    text_.Nil();
    int unused = 0;
    Loop_body(loop, passes, [] {}, &unused);
    text_.Out();
  }

  // A for-each walk of the list from its first node, through an iterator of this frame.
  void Each_list_stmt() {
    scope& h = Here();
    if (list_type_ == 0 || size_t(h.each_lists) >= h.iterators.size()) return For_stmt();
    object_variable iterator = h.objects[size_t(h.iterators[size_t(h.each_lists)])];
    text_.Line();
    int loop = text_.Node(stmt_family, "fel");
    text_.Ref("drf", iterator.decl);
    const object_variable& head = scopes_.front().objects[list_nodes_[size_t(Between(0, 2))]];
    Identifier(0, head.offset);
    text_.Node(expr_family, "sdr");
    Identifier(iterator.depth, iterator.offset);
    text_.Node(expr_family, "fid");
    text_.Number(2);
    text_.In();
    text_.Line();
    text_.Nil();
    Here().walking.push_back(iterator);
    Loop_body(loop, 3, [] {}, &Here().each_lists);
    Here().walking.pop_back();
    text_.Out();
  }

  // A for-each loop over a one-dimensional array, through a reference of this frame bound to each element.
  // Now and then, in a code that may recurse, the first pass calls the code again, which runs the same loop
  // over its own array (or the same one) before this one goes on: a while guard of the frame counts the passes.
  void Each_element_stmt() {
    scope& h = Here();
    std::vector<array_variable> arrays;
    Each_visible([&](scope& s) {
      for (const array_variable& a : s.arrays)
        if (a.dims.size() == 1) arrays.push_back(a);
    });
    if (arrays.empty() || h.elements.size() >= h.references.size()) return For_stmt();
    const array_variable a = Pick(arrays);
    variable element = h.references[h.elements.size()];
    element.type = a.type;
    bool recursing = Self_call_possible() && size_t(h.whiles) < h.guards.size() && Chance(40);
    variable guard = recursing ? h.guards[size_t(h.whiles)] : variable{};
    if (recursing) Zero_stmt(guard);
    text_.Line();
    int loop = text_.Node(stmt_family, "flp");
    text_.In();
    text_.Line();
    text_.Node(stmt_family, "foe");
    Here().elements.push_back(element);
    int unused = 0;
    Loop_body(loop, a.dims[0].second - a.dims[0].first + 1, [&] {
      if (recursing) First_pass_recursion(guard);
    }, recursing ? &Here().whiles : &unused);
    Here().elements.pop_back();
    text_.Ref("drf", element.decl);
    // The element: a subrange whose open index the loop's bounds run through, of the array the loop takes.
    text_.Node(expr_family, kTy[a.type].array_subrange);
    text_.Node(index_list_family, "ail");
    text_.Number(1);
    text_.Node(index_family, "idx");
    text_.Nil();
    text_.Nil();
    text_.Node(bounds_list_family, "abl");
    text_.Number(1);
    int bounds = text_.Node(bounds_family, "sab");
    text_.Number(0);
    text_.Number(0);
    text_.Nil();
    int base = text_.Node(expr_family, "abs");
    text_.Nil();
    text_.Nil();
    text_.Nil();  // no declarations
    text_.Line();
    text_.Nil();  // the end of the inner statements
    text_.Node(subrange_family, "asr");
    text_.Number(0);
    Identifier(a.depth, a.offset);
    text_.Ref("erf", base);
    text_.Ref("brf", bounds);
    text_.Out();
  }

  // The first statements of a loop body that calls the code being written in its first pass only: the guard
  // counts the passes, then the call when it is 1.
  void First_pass_recursion(const variable& guard) {
    Increment_stmt(guard);
    text_.Line();
    text_.Node(stmt_family, "ift");
    text_.Node(expr_family, "ieq");
    Identifier(guard.depth, guard.offset);
    Integer_literal(1);
    text_.Nil();
    text_.In();
    text_.Line();
    Static_call(Here().code, true);
    text_.Line();
    text_.Nil();
    text_.Nil();
    text_.Nil();
    text_.Out();
  }

  void Case_stmt() {
    bool chars = Chance(50);
    text_.Line();
    text_.Node(stmt_family, chars ? "ccs" : "ces");
    std::vector<int> values;
    if (chars) {
      Expr(t_char, 2);
      values = {'a', 'b', 'x', ' ', '0'};
    } else {
      if (Chance(60)) {
        text_.Node(expr_family, "imd");
        Expr(t_int, 2);
        text_.Node(expr_family, "ili");
        text_.Number(5);
      } else {
        Expr(t_int, 2);
      }
      values = {0, 1, 2, 3, 4, 256};
    }
    text_.In();
    int cases = Between(1, 3);
    std::shuffle(values.begin(), values.end(), random_);
    for (int c = 0; c < cases; c++) {
      text_.Line();
      text_.Ref("cse", values[size_t(c)]);
      size_t vars = Here().vars.size();
      Block_decls();
      Block(Between(1, 2));
      Restore_block(vars);
    }
    text_.Line();
    text_.Nil();
    text_.Line();
    text_.Nil();
    Block(Between(0, 2));
    text_.Out();
  }

  void Jump_stmt() {
    const std::vector<int>& loops = Here().loops;
    int loop = Chance(70) ? loops.back() : Pick(loops);
    text_.Line();
    text_.Node(stmt_family, Chance(50) ? "brk" : "ctu");
    text_.Ref("srf", loop);
  }

  // An early answer, a return, or (now and then) a return from a question, which then answers nothing.
  void Leave_stmt() {
    scope& h = Here();
    if (h.code < 0 || h.nesting == 0) return Write_stmt();
    const code_info& code = codes_[size_t(h.code)];
    if (code.question && !Chance(5)) return Code_answer_stmt(code);
    text_.Line();
    text_.Node(stmt_family, "rtn");
  }

  void Answer_stmt(ty type) {
    text_.Line();
    text_.Node(stmt_family, kTy[type].answer);
    Expr(type, 3);
  }

  // The answer of a code: a number, a string (nil now and then) or an object (mostly nil).
  void Code_answer_stmt(const code_info& code) {
    if (code.answers == number_answer) return Answer_stmt(code.answer);
    text_.Line();
    if (code.answers == string_answer) {
      text_.Node(stmt_family, "rta");
      if (Chance(40)) {
        text_.Node(expr_family, "nla");
        return;
      }
      return String(Pick(std::vector<std::string>{"s", "str", "-"}));
    }
    text_.Node(stmt_family, "rtt");
    if (Chance(70) || !Objects_visible()) {
      text_.Node(expr_family, "nls");
      return;
    }
    Object();
  }

  // A new object in an object variable (or an element of an object array). A new in a variable that already
  // holds an object stops the run, so it comes only now and then.
  void New_object_stmt() {
    if (classes_.empty()) return Write_stmt();
    std::vector<object_variable> objects = Visible_objects(false, false);
    std::vector<object_variable> arrays = Visible_objects(false, true);
    objects.erase(std::remove_if(objects.begin(), objects.end(), [](const object_variable& o) { return o.decl == 0; }),
                  objects.end());
    if (!arrays.empty() && (objects.empty() || Chance(80))) {
      text_.Line();
      text_.Node(stmt_family, "spa");
      Object_element(Pick(arrays));
      return New_object();
    }
    if (objects.empty() || Chance(70)) return Write_stmt();
    text_.Line();
    text_.Node(stmt_family, "nss");
    const object_variable& o = Pick(objects);
    Identifier(o.depth, o.offset);
    New_object();
  }

  void New_object() { New_object_of(Between(0, int(classes_.size()) - 1), false); }

  // A new object of class c, now and then carrying a statement that writes one or two of its integer fields
  // through the base expressions of the classes that declare them: literals only, when constant, else any
  // integer expression of the body being written. A class whose methods are being written carries none.
  void New_object_of(int c, bool constant) {
    const class_info& info = classes_[size_t(c)];
    text_.Node(expr_family, "snw");
    text_.Ref("trf", info.type);
    if (info.base == 0 || !Chance(50)) return text_.Nil();  // a class being written has no base yet
    int writes = Between(1, 2);
    text_.In();
    if (writes > 1) {
      text_.Line();
      text_.Node(stmt_family, "ift");
      text_.Node(expr_family, "tru");
      text_.Nil();
    }
    for (int w = 0; w < writes; w++) {
      const int_field& f = info.ints[size_t(Between(0, int(info.ints.size()) - 1))];
      text_.Line();
      text_.Node(stmt_family, "ina");
      Base_field(f.base, f.field);
      if (constant) {
        Literal(t_int);
      } else {
        Expr(t_int, 2);
      }
    }
    if (writes > 1) {
      text_.Line();
      text_.Nil();
      text_.Nil();
      text_.Nil();
    }
    text_.Out();
  }

  // Gives every element of an array a value (new arrays' elements are uninitialised), in for loops over the
  // frame's guards: element i (and j) gets a literal plus i (and j) for integers, a literal for the rest.
  void Fill(const array_variable& a) {
    const std::vector<variable>& guards = Here().guards;
    for (size_t d = 0; d < a.dims.size(); d++) {
      text_.Line();
      text_.Node(stmt_family, "for");
      text_.Ref("drf", guards[d].decl);
      text_.Node(expr_family, "ili");
      text_.Number(a.dims[d].first);
      text_.Node(expr_family, "ili");
      text_.Number(a.dims[d].second);
      text_.In();
      text_.Line();
      text_.Nil();
    }
    text_.Line();
    text_.Node(stmt_family, kTy[a.type].assign);
    text_.Node(expr_family, kTy[a.type].array_deref);
    text_.Node(index_list_family, "ail");
    text_.Number(int64_t(a.dims.size()));
    for (size_t d = 0; d < a.dims.size(); d++) {
      text_.Node(index_family, "idx");
      Identifier(guards[d].depth, guards[d].offset);
    }
    text_.Nil();
    Identifier(a.depth, a.offset);
    text_.Nil();
    if (a.type == t_int) {
      for (size_t d = 0; d < a.dims.size(); d++) {
        text_.Node(expr_family, "iad");
        Identifier(guards[d].depth, guards[d].offset);
      }
    }
    Literal(a.type);
    for (size_t d = 0; d < a.dims.size(); d++) {
      text_.Line();
      text_.Nil();
      text_.Out();
    }
  }

  // ---------------------------------------------------------------------------------------------- calls

  // Whether the code at index is one the body being written may call: a code written before (whose
  // enclosing code, if any, encloses this body too), this code or one enclosing it when guarded.
  bool Callable(int index, bool* recursive) {
    const code_info& code = codes_[size_t(index)];
    *recursive = false;
    for (const scope& s : scopes_) {
      if (s.code == index) {
        *recursive = true;
        return code.guarded && code.self_offset == 0;
      }
    }
    if (!code.done || code.self_offset) return false;
    if (code.parent < 0) return true;
    for (const scope& s : scopes_)
      if (s.code == code.parent) return true;
    return false;
  }

  // A code to call for a value of type (a question answering numbers of type, or strings or objects as
  // answers asks) or as a statement (any); -1 when none fits the budget.
  int Callee(bool question, ty type, bool* recursive, answer_kind answers = number_answer) {
    scope& h = Here();
    std::vector<int> fits;
    for (int i = 0; i < int(codes_.size()); i++) {
      bool r = false;
      const code_info& code = codes_[size_t(i)];
      if (!Callable(i, &r)) continue;
      if (question && (!code.question || code.answers != answers)) continue;
      if (question && answers == number_answer && code.answer != type) continue;
      if (r && (h.multiplier > 1 || Scope_of(i).recursion_sites >= 2)) continue;
      if (r && h.base_case && !Chance(3)) continue;  // now and then a recursion that never ends
      if (!r && code.up_calls > 0 && h.multiplier > 1) continue;
      if (!r && Total_cost() + code.cost * h.multiplier > kProgramBudget) continue;
      fits.push_back(i);
    }
    if (fits.empty()) return -1;
    int i = Pick(fits);
    Callable(i, recursive);
    return i;
  }

  // The statements that the main program's budget has left: those of the bodies being written.
  long Total_cost() {
    long total = 0;
    for (const scope& s : scopes_) total += s.cost;
    return total;
  }

  // The scope of a code being written.
  scope& Scope_of(int index) {
    for (scope& s : scopes_)
      if (s.code == index) return s;
    return Here();
  }

  // Notes a call of code index from the body being written: its cost, or (a call of this code or of one
  // enclosing it) one more branch of that code's recursion.
  void Count_call(int index, bool recursive) {
    scope& h = Here();
    const code_info& code = codes_[size_t(index)];
    if (!recursive) {
      h.cost += code.cost * h.multiplier;
      h.recursion_sites += code.up_calls;
      return;
    }
    Scope_of(index).recursion_sites++;
    if (h.code != index) codes_[size_t(h.code)].up_calls++;
  }

  // A static call statement of code index: its parameters are assigned in the callee's frame.
  void Static_call(int index, bool recursive) {
    Count_call(index, recursive);
    const code_info& code = codes_[size_t(index)];
    text_.Node(stmt_family, "sms");
    text_.Ref("crf", code.number);
    text_.Nil();  // no procedure value
    text_.Nil();  // no receiver
    Arguments(code, recursive, 0);
    text_.Nil();
    text_.Nil();
    text_.Nil();
  }

  // The parameter assignments of a call of code, ended by "nil"; first is the offset of the first parameter.
  void Arguments(const code_info& code, bool recursive, int receiver) {
    Here().dyn++;
    for (size_t p = 0; p < code.params.size(); p++) {
      ty type = code.params[p];
      int offset = receiver + int(p) + 1;
      text_.Node(stmt_family, kTy[type].assign);
      text_.Node(expr_family, "lid");
      text_.Number(offset);
      if (p == 0 && code.guarded) {
        Guard_argument(code, recursive);
      } else {
        Expr(type, 2);
      }
    }
    Here().dyn--;
    text_.Nil();
  }

  // The depth given to a recursive code: its own less one from within it, else 3 at most.
  void Guard_argument(const code_info& code, bool recursive) {
    if (recursive) {
      text_.Node(expr_family, "isb");
      Identifier(code.depth, 1);
      text_.Node(expr_family, "ili");
      text_.Number(Between(1, 2));
      return;
    }
    if (Chance(70)) {
      text_.Node(expr_family, "ili");
      text_.Number(Between(-1, 3));
      return;
    }
    text_.Node(expr_family, "imd");
    Expr(t_int, 1);
    text_.Node(expr_family, "ili");
    text_.Number(4);
  }

  // Whether the body being written may call its own code once more: a guarded code (not a method) outside
  // its base case and outside loops, with fewer than two recursion sites so far.
  bool Self_call_possible() {
    scope& h = Here();
    if (h.code < 0 || h.base_case || h.multiplier > 1 || h.recursion_sites >= 2) return false;
    const code_info& code = codes_[size_t(h.code)];
    return code.guarded && code.self_offset == 0;
  }

  // A call of the question being written for a value of type, when it may recurse; false, with nothing
  // written, when not.
  bool Self_value(ty type) {
    if (!Self_call_possible()) return false;
    const code_info& code = codes_[size_t(Here().code)];
    if (!code.question || code.answers != number_answer || code.answer != type) return false;
    text_.Node(expr_family, "ufn");
    Static_call(Here().code, true);
    return true;
  }

  void Call_stmt() {
    bool recursive = false;
    int index = Callee(false, t_int, &recursive);
    if (index < 0) return Write_stmt();
    text_.Line();
    Static_call(index, recursive);
  }

  // A method call of an object expression: virtual through the class's table, or static.
  void Method_call_stmt() {
    int m = Method_callee(false, t_int);
    if (m < 0) return Write_stmt();
    text_.Line();
    Method_call(m);
  }

  // A method to call (a question answering type when question), or -1 when none fits: methods call no
  // methods (so no method recurses), and an object must be visible.
  int Method_callee(bool question, ty type) {
    scope& h = Here();
    if (h.code >= 0 && codes_[size_t(h.code)].self_offset) return -1;
    if (!Objects_visible()) return -1;
    std::vector<int> fits;
    for (int m = 0; m < int(methods_.size()); m++) {
      const method_info& method = methods_[size_t(m)];
      if (method.code == 0) continue;
      if (question && (!method.question || method.answer != type)) continue;
      if (Total_cost() + method.cost * h.multiplier > kProgramBudget) continue;
      fits.push_back(m);
    }
    return fits.empty() ? -1 : Pick(fits);
  }

  // A call statement of method m: the receiver and the arguments are assigned in the callee's frame.
  void Method_call(int m) {
    scope& h = Here();
    const method_info& method = methods_[size_t(m)];
    h.cost += method.cost * h.multiplier;
    text_.Node(stmt_family, method.is_virtual ? "dms" : "sms");
    text_.Ref("crf", method.code);
    text_.Nil();
    h.dyn++;
    text_.Node(stmt_family, "spa");
    text_.Node(expr_family, "lid");
    text_.Number(1);
    Object();
    h.dyn--;
    text_.Nil();
    code_info callee;
    for (int p = 0; p < method.params; p++) callee.params.push_back(t_int);
    Arguments(callee, false, 1);
    text_.Nil();
    text_.Nil();
    text_.Nil();
  }

  // Whether an object is visible: a variable, an element of an object array, or the receiver.
  bool Objects_visible() {
    return !Visible_objects(false, false).empty() || !Visible_objects(false, true).empty();
  }

  // An object expression; one must be visible.
  void Object() {
    std::vector<object_variable> objects = Visible_objects(false, false);
    std::vector<object_variable> arrays = Visible_objects(false, true);
    if (!arrays.empty() && (objects.empty() || Chance(40))) return Object_element(Pick(arrays));
    const object_variable& o = Pick(objects);
    Identifier(o.depth, o.offset);
  }

  // An integer field of an object, one of the root class's fields (which every object has); false, with
  // nothing written, when no object is visible.
  bool Object_field() {
    if (!Objects_visible()) return false;
    text_.Node(expr_family, "sdr");
    Object();
    text_.Node(expr_family, "fid");
    text_.Number(classes_[0].ints[size_t(Between(0, int(classes_[0].ints.size()) - 1))].field);
    return true;
  }

  void Object_element(const object_variable& array) {
    text_.Node(expr_family, "sdf");
    text_.Node(index_list_family, "ail");
    text_.Number(1);
    text_.Node(index_family, "idx");
    Subscript(1, kObjectArrayLength);
    text_.Nil();
    Identifier(array.depth, array.offset);
    text_.Nil();
  }

  // ---------------------------------------------------------------------------------------------- expressions

  ty Random_ty() {
    static const ty weighted[] = {t_int, t_int, t_int, t_int, t_long, t_long, t_scalar, t_scalar, t_char,
                                  t_bool, t_bool, t_byte, t_short, t_double};
    return weighted[Between(0, int(std::size(weighted)) - 1)];
  }

  void Literal(ty type) {
    switch (type) {
      case t_bool: text_.Node(expr_family, Chance(50) ? "tru" : "fls"); return;
      case t_char:
        text_.Node(expr_family, "cli");
        text_.Number(Pick(std::vector<int>{'a', 'b', 'x', ' ', '0', 'Z', -1, 200}));
        return;
      case t_byte:
        text_.Node(expr_family, "yli");
        text_.Number(Pick(std::vector<int>{0, 1, 7, 100, 200, 255}));
        return;
      case t_short:
        text_.Node(expr_family, "sli");
        text_.Number(Pick(std::vector<int>{0, 1, -3, 300, 32767, -32768, 20000}));
        return;
      case t_int:
      case t_long:
        text_.Node(expr_family, kTy[type].literal);
        text_.Number(Chance(90) ? Between(-5, 20)
                                : Pick(std::vector<int64_t>{INT_MAX, INT_MIN, 65536, -65536, 1000000007, 46341}));
        return;
      case t_scalar:
      case t_double:
        text_.Node(expr_family, kTy[type].literal);
        text_.Real(Chance(80) ? Between(-8, 16) / 4.0 : Pick(std::vector<double>{1e30, -1e-30, 0.1, 3.5e8}));
        return;
      case kTys: break;
    }
  }

  // A value of type, at most depth operators deep.
  void Expr(ty type, int depth) {
    int roll = depth <= 0 ? Between(1, 45) : Between(1, 100);
    if (roll <= 20) return Literal(type);
    if (roll <= 45) return Variable_read(type, depth);
    if (roll <= 52) return Element_read(type);
    if (roll <= 60) return Call_value(type);
    if (type == t_bool) return Boolean(depth);
    if (type == t_int && roll <= 64) return Field_read();
    if ((type == t_int || type == t_long) && roll <= 66) return Array_fn();
    if (roll <= 72) return Widened(type, depth);
    if (roll <= 76 && kTy[type].negate) {
      text_.Node(expr_family, kTy[type].negate);
      return Expr(type, depth - 1);
    }
    if (kTy[type].arith[0]) return Arithmetic(type, depth);
    return Literal(type);
  }

  // The element of the innermost for-each loop over an array of type, read or written through the loop's
  // reference; false, with nothing written, when there is none.
  bool Element_through_reference(ty type) {
    const std::vector<variable>& elements = Here().elements;
    for (auto e = elements.rbegin(); e != elements.rend(); ++e) {
      if (e->type != type) continue;
      text_.Node(expr_family, "dop");
      Identifier(e->depth, e->offset);
      return true;
    }
    return false;
  }

  void Variable_read(ty type, int depth) {
    if (Chance(30) && Element_through_reference(type)) return;
    std::vector<variable> vars = Visible_vars(type, false);
    std::vector<variable> ready;
    for (const variable& v : vars)
      if (v.ready || Chance(2)) ready.push_back(v);
    if (ready.empty()) return depth > 0 ? Element_read(type) : Literal(type);
    const variable& v = Pick(ready);
    Identifier(v.depth, v.offset);
  }

  void Element_read(ty type) {
    std::vector<array_variable> arrays = Visible_arrays(type);
    if (arrays.empty()) return Literal(type);
    Element(Pick(arrays));
  }

  // An element of an array variable, its subscripts mostly within its bounds.
  void Element(const array_variable& a) {
    text_.Node(expr_family, kTy[a.type].array_deref);
    text_.Node(index_list_family, "ail");
    text_.Number(int64_t(a.dims.size()));
    for (const auto& [lo, hi] : a.dims) {
      text_.Node(index_family, "idx");
      Subscript(lo, hi);
    }
    text_.Nil();
    Identifier(a.depth, a.offset);
    text_.Nil();
  }

  void Subscript(int lo, int hi) {
    int roll = Between(1, 100);
    if (roll <= 88) {
      text_.Node(expr_family, "ili");
      text_.Number(Between(lo, hi));
    } else if (roll <= 99) {  // lo + (e mod n): out of range when e is negative
      text_.Node(expr_family, "iad");
      text_.Node(expr_family, "ili");
      text_.Number(lo);
      text_.Node(expr_family, "imd");
      Expr(t_int, 1);
      text_.Node(expr_family, "ili");
      text_.Number(hi - lo + 1);
    } else {
      text_.Node(expr_family, "ili");
      text_.Number(Chance(50) ? lo - 1 : hi + 1);
    }
  }

  void Field_read() {
    std::vector<object_variable> nodes = Visible_objects(true, false);
    if (!nodes.empty() && Chance(50)) return Node_value(Pick(nodes));
    if (!classes_.empty() && classes_[0].child_field && Objects_visible() && Chance(10)) return Child_value();
    if (!Object_field()) Literal(t_int);
  }

  // An integer field of the object in an object's object field (nil but in the first few objects made).
  void Child_value() {
    text_.Node(expr_family, "sdr");
    text_.Node(expr_family, "sdr");
    Object();
    text_.Node(expr_family, "fid");
    text_.Number(classes_[0].child_field);
    text_.Node(expr_family, "fid");
    text_.Number(classes_[0].ints[size_t(Between(0, int(classes_[0].ints.size()) - 1))].field);
  }

  // The integer of a list node, or of the node after it (the first two nodes have one).
  void Node_value(const object_variable& node) {
    text_.Node(expr_family, "sdr");
    bool has_next = list_type_ && node.depth == 0 && !node.iterator &&
                    node.offset != scopes_.front().objects[list_nodes_[2]].offset;
    if (has_next && Chance(30)) {
      text_.Node(expr_family, "sdr");
      Identifier(node.depth, node.offset);
      text_.Node(expr_family, "fid");
      text_.Number(2);
    } else {
      Identifier(node.depth, node.offset);
    }
    text_.Node(expr_family, "fid");
    text_.Number(1);
  }

  // The lower bound, upper bound or element count of an array variable, or of a new array (integer or long).
  void Array_fn() {
    std::vector<array_variable> arrays;
    Each_visible([&](scope& s) { arrays.insert(arrays.end(), s.arrays.begin(), s.arrays.end()); });
    bool made = arrays.empty() || Chance(30);
    text_.Node(expr_family, Pick(std::vector<const char*>{"min", "max", "num"}));
    if (made) return New_small_array();
    const array_variable& a = Pick(arrays);
    Identifier(a.depth, a.offset);
  }

  // A new integer array of one or two dimensions, each lo..lo + (e mod 2) for a literal lo, so of at most two
  // elements (none makes it nil); e is mostly a recursive call of the question being written, when it may
  // recurse, which evaluates the same bounds again.
  void New_small_array() {
    text_.Node(expr_family, "idm");
    int dims = Between(1, 2);
    text_.Node(bounds_list_family, "abl");
    text_.Number(dims);
    for (int d = 0; d < dims; d++) {
      int lo = Between(-1, 2);
      text_.Node(bounds_family, "dab");
      Integer_literal(lo);
      text_.Node(expr_family, "iad");
      Integer_literal(lo);
      text_.Node(expr_family, "imd");
      if (!(Chance(60) && Self_value(t_int))) Expr(t_int, 1);
      Integer_literal(2);
    }
    text_.Nil();
  }

  void Widened(ty type, int depth) {
    std::vector<widening> from;
    for (const widening& w : kWidenings)
      if (w.to == type) from.push_back(w);
    if (from.empty()) return Arithmetic(type, depth);
    const widening& w = Pick(from);
    text_.Node(expr_family, w.mnemonic);
    Expr(w.from, depth - 1);
  }

  void Arithmetic(ty type, int depth) {
    if (!kTy[type].arith[0]) return Literal(type);
    int op = Between(0, 4);
    text_.Node(expr_family, kTy[type].arith[size_t(op)]);
    bool exponent = op == 4 && (type == t_scalar || type == t_double);
    if (exponent && Chance(60)) {  // a base of 0 or more mostly: a negative one with a fraction stops the run
      text_.Node(expr_family, kTy[type].literal);
      text_.Real(Between(0, 12) / 4.0);
    } else {
      Expr(type, depth - 1);
    }
    if (op < 3 || exponent) return Expr(type, depth - 1);
    // A divisor: mostly a literal other than 0.
    int roll = Between(1, 100);
    if (roll <= 80) {
      text_.Node(expr_family, kTy[type].literal);
      if (type == t_scalar || type == t_double) {
        text_.Real(Pick(std::vector<double>{0.5, 2, -4, 3}));
      } else {
        text_.Number(Pick(std::vector<int>{1, 2, 3, 7, -1, -2}));
      }
    } else if (roll <= 96) {
      Expr(type, depth - 1);
    } else {
      Literal(type);
    }
  }

  void Boolean(int depth) {
    int roll = Between(1, 100);
    if (roll <= 55) {
      ty type = Random_ty();
      if (type == t_bool) type = t_int;
      int op = Between(0, kTy[type].compare[2] ? 5 : 1);
      text_.Node(expr_family, kTy[type].compare[size_t(op)]);
      Expr(type, depth - 1);
      return Expr(type, depth - 1);
    }
    if (roll <= 65) {
      text_.Node(expr_family, "not");
      return Expr(t_bool, depth - 1);
    }
    text_.Node(expr_family, Pick(std::vector<const char*>{"and", "orr", "aif", "oif", "beq", "bne"}));
    Expr(t_bool, depth - 1);
    Expr(t_bool, depth - 1);
  }

  // A call of a question answering type, static or a method; a literal when none fits.
  void Call_value(ty type) {
    int m = Chance(25) ? Method_callee(true, type) : -1;
    if (m >= 0) {
      text_.Node(expr_family, "ufn");
      return Method_call(m);
    }
    bool recursive = false;
    int index = Callee(true, type, &recursive);
    if (index < 0) return Literal(type);
    text_.Node(expr_family, "ufn");
    Static_call(index, recursive);
  }

  // ---------------------------------------------------------------------------------------------- main

  void Main() {
    scope& g = Here();
    text_.In();
    // The list: three nodes, each holding a number, linked in order.
    if (list_type_) {
      for (size_t n = 0; n < 3; n++) {
        const object_variable& node = g.objects[list_nodes_[n]];
        text_.Line();
        text_.Node(stmt_family, "nss");
        Identifier(0, node.offset);
        text_.Node(expr_family, "snw");
        text_.Ref("trf", list_type_);
        text_.Nil();
        text_.Line();
        text_.Node(stmt_family, "ina");
        text_.Node(expr_family, "sdr");
        Identifier(0, node.offset);
        text_.Node(expr_family, "fid");
        text_.Number(1);
        text_.Node(expr_family, "ili");
        text_.Number(Between(0, 9));
      }
      for (size_t n = 0; n + 1 < 3; n++) {
        text_.Line();
        text_.Node(stmt_family, "spa");
        text_.Node(expr_family, "sdr");
        Identifier(0, g.objects[list_nodes_[n]].offset);
        text_.Node(expr_family, "fid");
        text_.Number(2);
        Identifier(0, g.objects[list_nodes_[n + 1]].offset);
      }
    }
    // The objects, most of them made.
    for (const object_variable& o : std::vector<object_variable>(g.objects)) {
      if (o.node || !Chance(95)) continue;
      if (o.array) {
        for (int i = 1; i <= kObjectArrayLength; i++) {
          text_.Line();
          text_.Node(stmt_family, "spa");
          text_.Node(expr_family, "sdf");
          text_.Node(index_list_family, "ail");
          text_.Number(1);
          text_.Node(index_family, "idx");
          text_.Node(expr_family, "ili");
          text_.Number(i);
          text_.Nil();
          Identifier(0, o.offset);
          text_.Nil();
          New_object();
        }
        continue;
      }
      text_.Line();
      text_.Node(stmt_family, "nss");
      Identifier(0, o.offset);
      New_object();
    }
    for (const array_variable& a : std::vector<array_variable>(g.arrays)) Fill(a);
    Stmts(Between(6, 16));
    // Every global at the end.
    for (const variable& v : std::vector<variable>(Here().vars)) {
      if (!v.ready) continue;
      text_.Line();
      text_.Node(stmt_family, "bis");
      text_.Node(instruct_family, kTy[v.type].write);
      Identifier(0, v.offset);
    }
    text_.Line();
    text_.Node(stmt_family, "bis");
    text_.Node(instruct_family, "nlw");
    text_.Nil();
    text_.Out();
    text_.Line();
    text_.Nil();
  }

  std::mt19937_64 random_;
  Text text_;
  int next_global_ = 1;                // the stack index of the next global
  std::vector<scope> scopes_;          // the globals, then the codes being written, innermost last
  std::vector<code_info> codes_;       // every code written or being written
  std::vector<class_info> classes_;
  std::vector<method_info> methods_;   // every method the calls may name
  std::vector<int> self_class_;        // the class of each code being written (-1: not a method)
  int list_type_ = 0;                  // the list node type's number; 0: no list
  variable creation_guard_{};          // the global counting the objects that object fields have made
  std::vector<size_t> list_nodes_;     // the global nodes, indexes of the globals' objects
};

}  // namespace

std::string Random_program(uint64_t seed) { return Generator(seed).Program(); }
