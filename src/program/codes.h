// Code nodes: every subprogram of an applet, with its declaration lists, body and frame numbers.
#pragma once

#include "program/bitset.h"
#include "program/forward.h"
#include "program/model_support.h"

// The kinds of code; part of the applet format.
enum code_kind_type : int32_t {
  verb = 0,         // a procedure
  question = 1,     // a function: an answer statement leaves its value
  constructor = 2,  // a class's constructor
  destructor = 3,   // a class's destructor
  shader = 4,       // answers a colour while a renderer shades
  shape = 5,        // describes geometry
  picture = 6,      // draws a window's frame
  anim = 7,         // runs an animation
};
constexpr int kCodeKinds = 8;

// A subprogram. Method kinds: 0 and 1 static; 2, 3 and 4 dynamic (through the dispatch table), of which 2 and
// 3 may be overridden. Implementation kinds: 0 a body; 1 no body; 2 a prototype (the signature of a
// subprogram variable); 3 native (the row of its declaration's native_index).
struct code_type {
  code_kind_type kind;                 // the kind
  int32_t implementation;              // implementation kind, as above
  int32_t method_kind;                 // method kind, as above
  bool receiver_by_reference;          // the receiver of a dynamic or interface call is read through a reference
  int32_t static_link;                 // data-stack index of the enclosing frame, set in the static pass
  int32_t frame_level;                 // 1 for a code of the program's level, one more per enclosing code; set
                                       // with static_link (not in the file; 0 until then)
  int32_t scope_level;                 // nesting level; not in the applet file
  int32_t frame_size;                  // data-stack entries pushed for the frame of each call
  int32_t params_size;                 // data entries the parameters occupy
  int32_t method_index;                // the slot in the class's dispatch table; 0 when none
  type_type* type;                     // the class of a method; null otherwise
  decl_type* decl;                     // the declaration that owns the code
  int32_t spare[2];                    // cleared at creation; not used by the player
  decl_type* receiver_decls;           // at most one declaration: the receiver of a method
  decl_type* param_decls;              // the parameters
  decl_type* optional_param_decls;     // the optional parameters
  stmt_type* optional_param_stmts;     // default values, run after the optional parameters are made
  decl_type* return_decls;             // the return values
  stmt_type* implicit_free_stmts;      // frees of block-local data, run after each call; not in the file
  decl_type* local_decls;              // implementation 0: the local declarations
  stmt_type* body_stmts;               // implementation 0: the body
  code_data_type* code_data;           // shapes and pictures: the interpreter's run-time record
  int32_t asm_index;                   // 1-based node number in the textual tree; 0 for nodes made at run time
  code_type* next;                     // link of code lists and of the free list
};

// Code kind sets, built by Init_code_types.
extern OVBitSet special_code_kinds;     // 2, 3
extern OVBitSet procedural_code_kinds;  // 0, 5, 6, 7
extern OVBitSet functional_code_kinds;  // 1, 4: the kinds that answer a value

// Method kind sets, built by Init_codes.
extern OVBitSet static_method_set;        // 0, 1
extern OVBitSet dynamic_method_set;       // 2, 3, 4
extern OVBitSet overrideable_method_set;  // 2, 3

// Builds the code kind sets.
void Init_code_types();

// Builds the method sets; clears the code counter and free list.
void Init_codes();

// A new zeroed code of a kind; when decl is given, the code and the declaration point at each other.
code_type* New_code(code_kind_type kind, decl_type* decl);

// Whether a kind is one of the family's.
inline bool Valid_code_kind(code_kind_type kind) { return kind >= 0 && kind < kCodeKinds; }
// Sets the kind and clears every other field; a kind outside 0-7 is error type 17.
void Init_code(code_type* code, code_kind_type kind);
// Init_code for a record that is all zero already (a node of a zero-filled block): sets the kind alone.
inline void Init_zeroed_code(code_type* code, code_kind_type kind) {
  if (!Valid_code_kind(kind)) {
    Bad_case(__FILE__, __LINE__);
    return;
  }
  code->kind = kind;
}

// A copy with next cleared (lists shared), or copies of every code of a list.
code_type* Copy_code(const code_type* code);
code_type* Copy_codes(const code_type* list);

// Recycles one code node, or every node of a list, and clears the caller's pointer.
void Free_code(code_type** code);
void Free_codes(code_type** list);

// The number of code nodes alive.
int32_t Code_count();

// Prints the kind's name; another value is error type 17.
void Write_code_kind(code_kind_type kind);

// The kind's name as Write_code_kind prints it; null for a value outside the enumeration.
const char* Code_kind_name(code_kind_type kind);

// Whether declaration attributes describe a code type whose kind is in the set (false for null).
bool Found_code_attributes(const decl_attributes_type* attributes, const OVBitSet& set);

// The same, and the declaration's code is not a prototype.
bool Found_method_attributes(const decl_attributes_type* attributes, const OVBitSet& set);

// The same, and the declaration's code is a prototype.
bool Found_proto_attributes(const decl_attributes_type* attributes, const OVBitSet& set);
