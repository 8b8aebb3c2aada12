// The tree reader's token layer. The whole text of the current input is taken into memory first, so that
// the reader can measure node counts against it before it allocates anything; tokens are then read in place.
// The text is followed by the end character, as the character stream gives it past its end, and holds no
// other: every scan stops there without a bounds test.
#include "program/assembler_tokens.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "foundation/errors.h"
#include "foundation/memory.h"
#include "program/bytecode_files.h"

const char* const kAsmInvalidDataText =
    "The applet file contains invalid data, possibly because the file is corrupted, or because of an error in the "
    "applet source code.";

namespace {

// The token state of the reader.
struct asm_token_state {
  char* text;            // the input's text and the end character after it (OVRealloc'd); null when empty
  size_t size;           // characters of text before the end character
  size_t capacity;       // bytes allocated for text
  size_t position;       // the next unread character of text
  bool asm_newline;      // at the start of the text, or after white space that ended with a line break
  long asm_line_count;   // CR and LF characters skipped so far
  int64_t charged;       // bytes the reader has allocated for the text's nodes and records
  int64_t memory_limit;  // the most that may be charged
};

// The text of a reader with nothing loaded: the end character alone.
char s_NoText[1] = {char(kBytecodeEndChar)};

asm_token_state s_Asm = {s_NoText, 0, 0, 0, true, 0, 0, kMaxAsmMemory};

// What the allocator adds to each block: its header and the rounding of the size.
constexpr uint64_t kAllocationOverhead = 16;

// The first allocation of a text read from the input; it grows fourfold at a time, so that a large text is
// copied little on its way up.
constexpr size_t kFirstTextCapacity = size_t(1) << 20;
constexpr size_t kTextGrowth = 4;

// The input is read in pieces of this size.
constexpr size_t kInputPiece = size_t(1) << 20;

constexpr char kEnd = char(kBytecodeEndChar);

// The digits a number may have before its value can pass 2^63 - 1.
constexpr int kUncheckedDigits = 18;

// White space as isspace accepts it in the C locale.
bool Is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether a character ends a word: white space or the end. Every such character is at most a blank, which
// settles the common case in one test.
bool Ends_word(char c) { return uint8_t(c) <= uint8_t(' ') && (Is_white(c) || c == kEnd); }

// The current character, which must not be the end; advances past it.
char Take() {
  char c = s_Asm.text[s_Asm.position];
  if (c == kEnd) Asm_error();
  ++s_Asm.position;
  return c;
}

// Three characters, none of them past the end, packed as Asm_key packs a mnemonic.
inline uint32_t Take_three() {
  // The end character stands only after the text: three characters are left when it is at least three on.
  if (s_Asm.size - s_Asm.position < 3) Asm_error();
  // The three and the character after them (at most the end character) are loaded as one little-endian word.
  static_assert(std::endian::native == std::endian::little);
  uint32_t word;
  std::memcpy(&word, s_Asm.text + s_Asm.position, sizeof(word));
  s_Asm.position += 3;
  s_Asm.asm_newline = false;
  return word & 0xffffff;
}

void Free_text() {
  if (s_Asm.text != s_NoText) OVFree(s_Asm.text);
  s_Asm.text = s_NoText;
  s_Asm.size = s_Asm.capacity = s_Asm.position = 0;
}

// Makes room for at least `room` more characters and the end character after them: at least `first` bytes,
// or kTextGrowth times as many as before.
void Reserve_text(size_t room, size_t first) {
  if (s_Asm.size + room < s_Asm.capacity) return;
  size_t capacity = std::max({first, s_Asm.capacity * kTextGrowth, s_Asm.size + room + 1});
  char* old = s_Asm.text == s_NoText ? nullptr : s_Asm.text;
  char* text = static_cast<char*>(OVRealloc(old, capacity));
  Check_allocation(text, __FILE__, __LINE__);
  Advise_huge_pages(text, capacity);  // filled in order, like the node blocks
  s_Asm.text = text;
  s_Asm.capacity = capacity;
}

// Ends the text at its first end character (the stream's end, or one inside it) and starts reading it.
void Start_text() {
  if (s_Asm.text == s_NoText) return;
  const void* end = std::memchr(s_Asm.text, kEnd, s_Asm.size);
  if (end) s_Asm.size = size_t(static_cast<const char*>(end) - s_Asm.text);
  s_Asm.text[s_Asm.size] = kEnd;
  s_Asm.position = 0;
  s_Asm.asm_newline = true;
}

// The blank before a word or name, unless the token starts a line. The end character is no blank.
void Blank_unless_newline() {
  if (s_Asm.asm_newline) return;
  if (s_Asm.text[s_Asm.position] != ' ') Asm_error();
  ++s_Asm.position;
}

// Takes the word that starts at the current character (start), scanning for its end from `from`, a character
// of the word or its end; invalid when the word is empty or cut by the end.
std::string_view Take_word_from(const char* start, const char* from) {
  const char* end = from;
  while (!Ends_word(*end)) ++end;
  if (*end == kEnd || end == start) Asm_error();
  s_Asm.position += size_t(end - start);
  s_Asm.asm_newline = false;
  return std::string_view(start, size_t(end - start));
}

// A word in place: every character up to the next white space; invalid when empty or cut by the end.
std::string_view Word() {
  Blank_unless_newline();
  const char* start = s_Asm.text + s_Asm.position;
  return Take_word_from(start, start);
}

// Skips white space from at, which is white, past every following white character, counting line breaks.
void Skip_white_run(const char* at) {
  bool line_break = false;  // whether the last white character was CR or LF
  for (;; ++at) {
    if (*at == ' ') {
      while (at[1] == ' ') ++at;  // runs of blanks indent the lines
      line_break = false;
    } else if (*at == '\r' || *at == '\n') {
      ++s_Asm.asm_line_count;
      line_break = true;
    } else if (Is_white(*at)) {
      line_break = false;
    } else {
      break;
    }
  }
  s_Asm.position = size_t(at - s_Asm.text);
  s_Asm.asm_newline = line_break;
}

// Match_whitespace, inline for the mnemonics that follow most white space.
inline void Skip_white() {
  const char* at = s_Asm.text + s_Asm.position;
  if (!Is_white(*at)) return;
  // Most white space between tokens is one blank.
  if (*at == ' ' && !Is_white(at[1])) {
    ++s_Asm.position;
    s_Asm.asm_newline = false;
    return;
  }
  Skip_white_run(at);
}

}  // namespace

void Asm_error() {
  OVError(kErrApplication, 0, nullptr, 0, "%s", kAsmInvalidDataText);
  std::abort();  // OVError does not return for error type 9
}

void Init_asms() {
  Free_text();
  s_Asm.asm_newline = true;
  s_Asm.asm_line_count = 0;
  Asm_nesting::Reset();
  s_Asm.charged = 0;
}

void Load_asm_input() {
  Free_text();
  for (;;) {
    if (s_Asm.size + 1 >= s_Asm.capacity) Reserve_text(kInputPiece, kFirstTextCapacity);
    char* chunk = s_Asm.text + s_Asm.size;
    size_t got = Bytecode_Get_chars(chunk, std::min(kInputPiece, s_Asm.capacity - s_Asm.size - 1));
    s_Asm.size += got;
    if (got == 0 || std::memchr(chunk, kEnd, got)) break;  // nothing after an end character is read
  }
  Start_text();
}

void Load_asm_text(std::string_view text) {
  Free_text();
  Reserve_text(text.size(), 0);
  std::memcpy(s_Asm.text, text.data(), text.size());
  s_Asm.size = text.size();
  Start_text();
}

int64_t Asm_remaining() { return int64_t(s_Asm.size - s_Asm.position); }

void Charge_asm_memory(uint64_t size) {
  uint64_t room = uint64_t(s_Asm.memory_limit - std::min(s_Asm.charged, s_Asm.memory_limit));
  if (size > room || room - size < kAllocationOverhead) Asm_error();
  s_Asm.charged += int64_t(size + kAllocationOverhead);
}

void Set_asm_memory_limit(int64_t limit) { s_Asm.memory_limit = limit; }

long Get_asm_line_number() { return s_Asm.asm_line_count; }

void Match_whitespace() { Skip_white(); }

uint32_t Assemble_mnemonic_key() {
  Skip_white();
  return Take_three();
}

void Assemble_mnemonic(std::string* mnemonic) {
  Match_whitespace();
  Assemble_pseudo_mnemonic(mnemonic);
}

void Assemble_pseudo_mnemonic(std::string* mnemonic) {
  uint32_t key = Take_three();
  mnemonic->assign({char(key), char(key >> 8), char(key >> 16)});
}

void Match_mnemonic(const char* mnemonic) {
  if (Assemble_mnemonic_key() != Asm_key(mnemonic)) Asm_error();
}

void Match_pseudo_mnemonic(const char* mnemonic) {
  if (Take_three() != Asm_key(mnemonic)) Asm_error();
}

void Match_string(const char* text) {
  for (const char* c = text; *c; ++c) Match_char(*c);
}

void Match_char(char c) {
  if (Take() != c) Asm_error();
  s_Asm.asm_newline = false;
}

void Match_space() { Match_char(' '); }

void Assemble_string(std::string* word) { word->assign(Word()); }

bool Assemble_name(std::string* name) {
  Blank_unless_newline();
  name->clear();
  s_Asm.asm_newline = false;
  const char* start = s_Asm.text + s_Asm.position;
  if (*start != '"') return false;
  const char* end = start + 1;
  while (*end != '"' && *end != kEnd) ++end;
  if (*end == kEnd) Asm_error();
  name->assign(start + 1, end);
  s_Asm.position += size_t(end + 1 - start);
  return true;
}

bool Assemble_boolean() {
  Match_space();
  return Take() == '1';
}

int64_t Assemble_number() {
  // The number is read where the word starts, then the word is taken whole, as Word takes it. The end
  // character is no digit: the digits need no bounds test.
  Blank_unless_newline();
  const char* start = s_Asm.text + s_Asm.position;
  const char* at = start;
  bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  // Eighteen digits cannot overflow; only longer numbers test each step.
  int64_t value = 0;
  for (int digits = 0; digits < kUncheckedDigits && uint8_t(*at - '0') < 10; ++digits, ++at) {
    value = value * 10 + (*at - '0');
  }
  for (; uint8_t(*at - '0') < 10; ++at) {
    if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, *at - '0', &value)) {
      value = kLargest;
    }
  }
  if (at != start && Is_white(*at)) {  // the sign and the digits are all of the word, as they mostly are
    s_Asm.position += size_t(at - start);
    s_Asm.asm_newline = false;
  } else {
    Take_word_from(start, at);
  }
  return negative ? -value : value;
}

int32_t Assemble_integer() { return int32_t(uint32_t(uint64_t(Assemble_number()))); }

int32_t Assemble_long() { return Assemble_integer(); }

int32_t Assemble_short() { return Assemble_integer(); }

uint8_t Assemble_byte() { return uint8_t(uint64_t(Assemble_number())); }

char Assemble_char() { return char(int8_t(uint8_t(uint64_t(Assemble_number())))); }

double Assemble_double() {
  // The word ends at white space or the end character, where strtod stops too.
  return std::strtod(Word().data(), nullptr);
}

float Assemble_scalar() { return float(Assemble_double()); }

int64_t Assemble_index() {
  int64_t index = Assemble_number();
  if (index == 0) Asm_error();
  return index;
}
