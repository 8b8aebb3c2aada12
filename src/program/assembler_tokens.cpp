// The tree reader's token layer. The whole text of the current input is taken into memory first, so that
// the reader can measure node counts against it before it allocates anything; tokens are then read in place.
// The text is followed by the end character, as the character stream gives it past its end, and holds no
// other: every scan stops there without a bounds test. More end characters pad it, so that a scan may load
// eight characters at a time from any place up to the end.
#include "program/assembler_tokens.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "foundation/errors.h"
#include "foundation/job_thread.h"
#include "foundation/memory.h"
#include "program/bytecode_files.h"

const char* const kAsmInvalidDataText =
    "The applet file contains invalid data, possibly because the file is corrupted, or because of an error in the "
    "applet source code.";

using namespace asm_scan;

namespace {

constexpr char kEnd = char(kBytecodeEndChar);

// The end character and the padding after the text: a word loaded from the end character stays inside.
constexpr size_t kTextTail = 16;

// The text of a reader with nothing loaded: the tail alone.
constexpr std::array<char, kTextTail> End_tail() {
  std::array<char, kTextTail> tail{};
  tail.fill(kEnd);
  return tail;
}
std::array<char, kTextTail> s_NoText = End_tail();

}  // namespace

asm_token_state asm_tokens = {nullptr, s_NoText.data(), 0, 0, 0, true, 0, 0, kMaxAsmMemory};

namespace {

// What the allocator adds to each block: its header and the rounding of the size.
constexpr uint64_t kAllocationOverhead = 16;

// The first allocation of a text read from the input: room for a large text, so that it is seldom copied to
// grow (fourfold at a time); the pages a small text never touches cost no memory.
constexpr size_t kFirstTextCapacity = size_t(16) << 20;
constexpr size_t kTextGrowth = 4;

// Texts from this size on are released beside the reader (Free_text).
constexpr size_t kLeastReleasedBeside = size_t(2) << 20;
Job_thread s_TextRelease;

// The input is read in pieces of this size.
constexpr size_t kInputPiece = size_t(1) << 20;

// The digits a number may have before its value can pass 2^63 - 1.
constexpr int kUncheckedDigits = 18;

// White space as isspace accepts it in the C locale.
bool Is_white(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Whether a character ends a word: white space or the end. Every such character is at most a blank, which
// settles the common case in one test.
bool Ends_word(char c) { return uint8_t(c) <= uint8_t(' ') && (Is_white(c) || c == kEnd); }

// The current character, which must not be the end; advances past it.
char Take() {
  char c = asm_tokens.text[asm_tokens.position];
  if (c == kEnd) Asm_error();
  ++asm_tokens.position;
  return c;
}

// Three characters, none of them past the end, packed as Asm_key packs a mnemonic.
inline uint32_t Take_three() {
  // The end character stands only after the text: three characters are left when it is at least three on.
  if (asm_tokens.size - asm_tokens.position < 3) Asm_error();
  // The three and the character after them (at most the end character) are loaded as one little-endian word.
  static_assert(std::endian::native == std::endian::little);
  uint32_t word;
  std::memcpy(&word, asm_tokens.text + asm_tokens.position, sizeof(word));
  asm_tokens.position += 3;
  asm_tokens.asm_newline = false;
  return word & 0xffffff;
}

void Free_text() {
  // A large text is released on a thread of its own: unmapping it would hold the reader's thread up.
  char* block = std::exchange(asm_tokens.block, nullptr);
  if (block && (asm_tokens.capacity < kLeastReleasedBeside || !s_TextRelease.Start([block] { OVFree_huge(block); }))) {
    OVFree_huge(block);
  }
  asm_tokens.text = s_NoText.data();
  asm_tokens.size = asm_tokens.capacity = asm_tokens.position = 0;
}

// Makes room for at least `room` more characters and the tail after them: at least `first` bytes, or
// kTextGrowth times as many as before.
void Reserve_text(size_t room, size_t first) {
  if (asm_tokens.size + room + kTextTail <= asm_tokens.capacity) return;
  size_t capacity = std::max({first, asm_tokens.capacity * kTextGrowth, asm_tokens.size + room + kTextTail});
  // Filled in order, like the node blocks; the text so far is the start of its block.
  char* text = static_cast<char*>(OVGrow_huge(asm_tokens.block, asm_tokens.size, capacity));
  Check_allocation(text, __FILE__, __LINE__);
  asm_tokens.block = asm_tokens.text = text;
  asm_tokens.capacity = capacity;
}

// Ends the text at its first end character (the stream's end, or one inside it) and starts reading it.
void Start_text() {
  if (asm_tokens.text == s_NoText.data()) return;
  const void* end = std::memchr(asm_tokens.text, kEnd, asm_tokens.size);
  if (end) asm_tokens.size = size_t(static_cast<const char*>(end) - asm_tokens.text);
  std::memset(asm_tokens.text + asm_tokens.size, kEnd, kTextTail);
  asm_tokens.position = 0;
  asm_tokens.asm_newline = true;
}

// The blank before a word or name, unless the token starts a line. The end character is no blank.
void Blank_unless_newline() {
  if (asm_tokens.asm_newline) return;
  if (asm_tokens.text[asm_tokens.position] != ' ') Asm_error();
  ++asm_tokens.position;
}

// Takes the word that starts at the current character (start), scanning for its end from `from`, a character
// of the word or its end; invalid when the word is empty or cut by the end.
std::string_view Take_word_from(const char* start, const char* from) {
  const char* end = from;
  while (!Ends_word(*end)) ++end;
  if (*end == kEnd || end == start) Asm_error();
  asm_tokens.position += size_t(end - start);
  asm_tokens.asm_newline = false;
  return std::string_view(start, size_t(end - start));
}

// A word in place: every character up to the next white space; invalid when empty or cut by the end.
std::string_view Word() {
  Blank_unless_newline();
  const char* start = asm_tokens.text + asm_tokens.position;
  return Take_word_from(start, start);
}

// The count of digits that start a word of eight characters (8 when all are).
int Leading_digits(uint64_t word) {
  // A byte is a digit when its high half is 3 both before and after adding 6. A carry out of a byte above
  // 0xF9 changes only later bytes, which follow a non-digit.
  constexpr uint64_t kHigh = Bytes_of(0xF0);
  uint64_t non_digits = ((word & kHigh) ^ Bytes_of('0')) | (((word + Bytes_of(6)) & kHigh) ^ Bytes_of('0'));
  return std::countr_zero(non_digits) / 8;
}

// The value of the first count (1 to 8) characters of a word, all digits.
int64_t Digits_value(uint64_t word, int count) {
  // The digits move to the high bytes, below them zeros lead; a borrow past the digits only leaves the word.
  uint64_t value = (word - Bytes_of('0')) << (8 * (8 - count));
  value = (value * 10 + (value >> 8)) & 0x00FF00FF00FF00FF;          // pairs of digits
  value = (value * 100 + (value >> 16)) & 0x0000FFFF0000FFFF;        // fours
  return int64_t((value * 10000 + (value >> 32)) & 0xFFFFFFFF);      // all eight
}

// Skips white space from at, which is white, past every following white character, counting line breaks.
void Skip_white_run(const char* at) {
  bool line_break = false;  // whether the last white character was CR or LF
  for (;; ++at) {
    if (*at == ' ') {
      at = Past_blanks(at + 1) - 1;  // runs of blanks indent the lines
      line_break = false;
    } else if (*at == '\r' || *at == '\n') {
      ++asm_tokens.asm_line_count;
      line_break = true;
    } else if (Is_white(*at)) {
      line_break = false;
    } else {
      break;
    }
  }
  asm_tokens.position = size_t(at - asm_tokens.text);
  asm_tokens.asm_newline = line_break;
}

// Match_whitespace, inline for the mnemonics that follow most white space.
inline void Skip_white() {
  const char* at = asm_tokens.text + asm_tokens.position;
  if (!Is_white(*at)) return;
  // Most white space between tokens is one blank.
  if (*at == ' ' && !Is_white(at[1])) {
    ++asm_tokens.position;
    asm_tokens.asm_newline = false;
    return;
  }
  Skip_white_run(at);
}

// Assemble_number past the blank, for the numbers its short paths leave: the number is read where the word
// starts (start), then the word is taken whole, as Word takes it. The end character is no digit: the digits
// need no bounds test. Kept out of line, so that the short paths save no registers.
[[gnu::noinline]] int64_t Number_at(const char* start) {
  const char* at = start;
  bool negative = *at == '-';
  if (*at == '-' || *at == '+') ++at;
  constexpr int64_t kLargest = std::numeric_limits<int64_t>::max();
  int64_t value = 0;
  // Fewer than eight digits are read as one word.
  uint64_t word = Word_at(at);
  int digits = Leading_digits(word);
  if (digits < 8) {
    if (digits > 0) value = Digits_value(word, digits);
    at += digits;
  } else {
    // Eighteen digits cannot overflow; only longer numbers test each step.
    for (digits = 0; digits < kUncheckedDigits && uint8_t(*at - '0') < 10; ++digits, ++at) {
      value = value * 10 + (*at - '0');
    }
    for (; uint8_t(*at - '0') < 10; ++at) {
      if (__builtin_mul_overflow(value, 10, &value) || __builtin_add_overflow(value, *at - '0', &value)) {
        value = kLargest;
      }
    }
  }
  if (at != start && Is_white(*at)) {  // the sign and the digits are all of the word
    asm_tokens.position += size_t(at - start);
    asm_tokens.asm_newline = false;
  } else {
    Take_word_from(start, at);
  }
  return negative ? -value : value;
}

}  // namespace

void Asm_error() {
  OVError(kErrApplication, 0, nullptr, 0, "%s", kAsmInvalidDataText);
  std::abort();  // OVError does not return for error type 9
}

void Init_asms() {
  Free_text();
  asm_tokens.asm_newline = true;
  asm_tokens.asm_line_count = 0;
  Asm_nesting::Reset();
  asm_tokens.charged = 0;
}

void Load_asm_input() {
  Free_text();
  // An input inflated whole is taken as it stands.
  if (Bytecode_Take_rest(kTextTail, &asm_tokens.block, &asm_tokens.text, &asm_tokens.size)) {
    asm_tokens.capacity = asm_tokens.size + kTextTail;
    Start_text();
    return;
  }
  for (;;) {
    if (asm_tokens.size + kTextTail >= asm_tokens.capacity) Reserve_text(kInputPiece, kFirstTextCapacity);
    char* chunk = asm_tokens.text + asm_tokens.size;
    size_t got = Bytecode_Get_chars(chunk, std::min(kInputPiece, asm_tokens.capacity - asm_tokens.size - kTextTail));
    asm_tokens.size += got;
    if (got == 0 || std::memchr(chunk, kEnd, got)) break;  // nothing after an end character is read
  }
  Start_text();
}

void Load_asm_text(std::string_view text) {
  Free_text();
  Reserve_text(text.size(), 0);
  std::memcpy(asm_tokens.text, text.data(), text.size());
  asm_tokens.size = text.size();
  Start_text();
}

int64_t Asm_remaining() { return int64_t(asm_tokens.size - asm_tokens.position); }

void Charge_asm_memory(uint64_t size) {
  uint64_t room = uint64_t(asm_tokens.memory_limit - std::min(asm_tokens.charged, asm_tokens.memory_limit));
  if (size > room || room - size < kAllocationOverhead) Asm_error();
  asm_tokens.charged += int64_t(size + kAllocationOverhead);
}

void Set_asm_memory_limit(int64_t limit) { asm_tokens.memory_limit = limit; }

long Get_asm_line_number() { return asm_tokens.asm_line_count; }

void Match_whitespace() { Skip_white(); }

uint32_t Assemble_mnemonic_key_slowly() {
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
  asm_tokens.asm_newline = false;
}

void Match_space() { Match_char(' '); }

void Assemble_string(std::string* word) { word->assign(Word()); }

bool Assemble_name(std::string* name) {
  Blank_unless_newline();
  name->clear();
  asm_tokens.asm_newline = false;
  const char* start = asm_tokens.text + asm_tokens.position;
  if (*start != '"') return false;
  const char* end = start + 1;
  while (*end != '"' && *end != kEnd) ++end;
  if (*end == kEnd) Asm_error();
  name->assign(start + 1, end);
  asm_tokens.position += size_t(end + 1 - start);
  return true;
}

bool Assemble_boolean() {
  Match_space();
  return Take() == '1';
}

int64_t Assemble_number() {
  Blank_unless_newline();
  const char* start = asm_tokens.text + asm_tokens.position;
  // Counts, flags and small indices are one digit, which white space ends.
  if (uint8_t(start[0] - '0') < 10 && Is_white(start[1])) {
    ++asm_tokens.position;
    asm_tokens.asm_newline = false;
    return start[0] - '0';
  }
  // Most other numbers are up to seven digits without a sign, which white space ends: read as one word.
  uint64_t word = Word_at(start);
  int digits = Leading_digits(word);
  if (digits > 0 && digits < 8 && Is_white(start[digits])) {
    asm_tokens.position += size_t(digits);
    asm_tokens.asm_newline = false;
    return Digits_value(word, digits);
  }
  return Number_at(start);
}

double Assemble_double() {
  // The word ends at white space or the end character, where strtod stops too.
  return std::strtod(Word().data(), nullptr);
}

float Assemble_scalar() { return float(Assemble_double()); }
