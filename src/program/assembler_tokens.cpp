// The tree reader's token layer. The whole text of the current input is taken into memory first, so that
// the reader can measure node counts against it before it allocates anything; past its end the current
// character is the end character, as the character stream gives it.
#include "program/assembler_tokens.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <limits>
#include <utility>

#include "foundation/errors.h"
#include "program/bytecode_files.h"

const char* const kAsmInvalidDataText =
    "The applet file contains invalid data, possibly because the file is corrupted, or because of an error in the "
    "applet source code.";

namespace {

// The token state of the reader.
struct asm_token_state {
  std::string text;      // the input's text, up to its end character
  size_t position;       // the next unread character of text
  bool asm_newline;      // at the start of the text, or after white space that ended with a line break
  long asm_line_count;   // CR and LF characters skipped so far
  int depth;             // the nesting of the node being read
  int64_t charged;       // bytes the reader has allocated for the text's nodes and records
  int64_t memory_limit;  // the most that may be charged
};

asm_token_state s_Asm = {{}, 0, true, 0, 0, 0, kMaxAsmMemory};

// What the allocator adds to each block: its header and the rounding of the size.
constexpr uint64_t kAllocationOverhead = 16;

bool At_end() { return s_Asm.position >= s_Asm.text.size(); }

// The current character; the end character past the end of the text.
char Current() { return At_end() ? char(kBytecodeEndChar) : s_Asm.text[s_Asm.position]; }

bool Is_white(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// The current character, which must not be the end; advances past it.
char Take() {
  if (At_end()) Asm_error();
  return s_Asm.text[s_Asm.position++];
}

// Three characters, none of them past the end.
void Take_three(std::string* mnemonic) {
  mnemonic->clear();
  for (int i = 0; i < 3; ++i) mnemonic->push_back(Take());
  s_Asm.asm_newline = false;
}

// Makes text the text to read, from its start (moved in: the text of an applet may be large).
void Start_text(std::string text) {
  s_Asm.text = std::move(text);
  s_Asm.position = 0;
  s_Asm.asm_newline = true;
}

// The blank before a word or name, unless the token starts a line.
void Blank_unless_newline() {
  if (!s_Asm.asm_newline) Match_space();
}

}  // namespace

void Asm_error() {
  OVError(kErrApplication, 0, nullptr, 0, "%s", kAsmInvalidDataText);
  std::abort();  // OVError does not return for error type 9
}

void Init_asms() {
  s_Asm.text.clear();
  s_Asm.text.shrink_to_fit();
  s_Asm.position = 0;
  s_Asm.asm_newline = true;
  s_Asm.asm_line_count = 0;
  s_Asm.depth = 0;
  s_Asm.charged = 0;
}

void Load_asm_input() {
  std::string text;
  Bytecode_Get_rest(&text);
  Start_text(std::move(text));
}

void Load_asm_text(std::string_view text) {
  Start_text(std::string(text.substr(0, text.find(char(kBytecodeEndChar)))));
}

int64_t Asm_remaining() { return int64_t(s_Asm.text.size() - std::min(s_Asm.position, s_Asm.text.size())); }

void Charge_asm_memory(uint64_t size) {
  uint64_t room = uint64_t(s_Asm.memory_limit - std::min(s_Asm.charged, s_Asm.memory_limit));
  if (size > room || room - size < kAllocationOverhead) Asm_error();
  s_Asm.charged += int64_t(size + kAllocationOverhead);
}

void Set_asm_memory_limit(int64_t limit) { s_Asm.memory_limit = limit; }

long Get_asm_line_number() { return s_Asm.asm_line_count; }

void Match_whitespace() {
  bool skipped = false;
  bool line_break = false;
  while (Is_white(Current())) {
    char c = Take();
    line_break = c == '\r' || c == '\n';
    if (line_break) ++s_Asm.asm_line_count;
    skipped = true;
  }
  if (skipped) s_Asm.asm_newline = line_break;
}

void Assemble_mnemonic(std::string* mnemonic) {
  Match_whitespace();
  Take_three(mnemonic);
}

void Assemble_pseudo_mnemonic(std::string* mnemonic) { Take_three(mnemonic); }

void Match_mnemonic(const char* mnemonic) {
  std::string read;
  Assemble_mnemonic(&read);
  if (read != mnemonic) Asm_error();
}

void Match_pseudo_mnemonic(const char* mnemonic) {
  std::string read;
  Assemble_pseudo_mnemonic(&read);
  if (read != mnemonic) Asm_error();
}

void Match_string(const char* text) {
  for (const char* c = text; *c; ++c) Match_char(*c);
}

void Match_char(char c) {
  if (Take() != c) Asm_error();
  s_Asm.asm_newline = false;
}

void Match_space() { Match_char(' '); }

void Assemble_string(std::string* word) {
  Blank_unless_newline();
  word->clear();
  while (!Is_white(Current())) word->push_back(Take());
  if (word->empty()) Asm_error();
  s_Asm.asm_newline = false;
}

bool Assemble_name(std::string* name) {
  Blank_unless_newline();
  name->clear();
  s_Asm.asm_newline = false;
  if (Current() != '"') return false;
  Take();
  for (char c = Take(); c != '"'; c = Take()) name->push_back(c);
  return true;
}

bool Assemble_boolean() {
  Match_space();
  return Take() == '1';
}

int64_t Assemble_number() {
  std::string word;
  Assemble_string(&word);
  size_t at = 0;
  bool negative = word[0] == '-';
  if (word[0] == '-' || word[0] == '+') at = 1;
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  for (; at < word.size() && std::isdigit(static_cast<unsigned char>(word[at])); ++at) {
    int digit = word[at] - '0';
    value = value > (kLargest - digit) / 10 ? kLargest : value * 10 + digit;
  }
  return negative ? -value : value;
}

int32_t Assemble_integer() { return int32_t(uint32_t(uint64_t(Assemble_number()))); }

int32_t Assemble_long() { return Assemble_integer(); }

int32_t Assemble_short() { return Assemble_integer(); }

uint8_t Assemble_byte() { return uint8_t(uint64_t(Assemble_number())); }

char Assemble_char() { return char(int8_t(uint8_t(uint64_t(Assemble_number())))); }

double Assemble_double() {
  std::string word;
  Assemble_string(&word);
  return std::strtod(word.c_str(), nullptr);
}

float Assemble_scalar() { return float(Assemble_double()); }

int64_t Assemble_index() {
  int64_t index = Assemble_number();
  if (index == 0) Asm_error();
  return index;
}

Asm_nesting::Asm_nesting(int limit) {
  if (++s_Asm.depth > limit) Asm_error();
}

Asm_nesting::~Asm_nesting() { --s_Asm.depth; }
