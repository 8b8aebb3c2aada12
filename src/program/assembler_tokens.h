// The tree reader's token layer: mnemonics, words, numbers, names and booleans read from the text of the
// current input, which is taken whole into memory before reading starts and read in place.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The text that reports invalid data (error type 9).
extern const char* const kAsmInvalidDataText;

// Reports invalid data: error type 9 with kAsmInvalidDataText and no source position. Ends the run.
[[noreturn]] void Asm_error();

// Sets asm_newline, clears the line counter and empties the text.
void Init_asms();

// Takes the rest of the current input (up to its end character) as the text to read.
void Load_asm_input();

// Takes the given text as the text to read, from its start.
void Load_asm_text(std::string_view text);

// The number of characters of the text not yet read.
int64_t Asm_remaining();

// The most memory the reader allocates for the nodes and records of one program text. A large real text
// of a few MB needs some tens of MB; a hostile text of small nodes could otherwise ask for many GB.
constexpr int64_t kMaxAsmMemory = int64_t(256) << 20;

// Counts one allocation of size bytes (and the allocator's overhead) that the reader is about to make for
// the text; past the memory limit the text is invalid data. Init_asms clears the count.
void Charge_asm_memory(uint64_t size);

// Sets the memory limit of Charge_asm_memory (kMaxAsmMemory until set; Init_assembler restores it); for tests.
void Set_asm_memory_limit(int64_t limit);

// The number of CR and LF characters skipped so far.
long Get_asm_line_number();

// Skips white space; asm_newline then tells whether the last character skipped was a line break.
void Match_whitespace();

// A mnemonic's three characters packed into one number (the first in the low byte), so that mnemonics
// compare as numbers.
constexpr uint32_t Asm_key(const char* mnemonic) {
  return uint32_t(uint8_t(mnemonic[0])) | uint32_t(uint8_t(mnemonic[1])) << 8 | uint32_t(uint8_t(mnemonic[2])) << 16;
}

// The reader's token state: the inline paths below read and advance it, assembler_tokens.cpp keeps the rest.
struct asm_token_state {
  char* block;           // the allocation that holds text (OVMalloc_huge), or null
  char* text;            // the input's text and its tail of end characters, or s_NoText
  size_t size;           // characters of text before the end character
  size_t capacity;       // bytes allocated for text
  size_t position;       // the next unread character of text
  bool asm_newline;      // at the start of the text, or after white space that ended with a line break
  long asm_line_count;   // CR and LF characters skipped so far
  int64_t charged;       // bytes the reader has allocated for the text's nodes and records
  int64_t memory_limit;  // the most that may be charged
};
extern asm_token_state asm_tokens;

// The scanning steps the token layer's inline paths share with assembler_tokens.cpp.
namespace asm_scan {

// Eight characters from at, as one little-endian word (the first in the low byte); at is at most the end.
inline uint64_t Word_at(const char* at) {
  static_assert(std::endian::native == std::endian::little);
  uint64_t word;
  std::memcpy(&word, at, sizeof(word));
  return word;
}

// Each byte of a word set to c.
constexpr uint64_t Bytes_of(uint8_t c) { return uint64_t(c) * 0x0101010101010101; }

// The first character from at that is not a blank, found eight characters at a time.
inline const char* Past_blanks(const char* at) {
  for (;; at += sizeof(uint64_t)) {
    uint64_t other = Word_at(at) ^ Bytes_of(' ');  // zero bytes for blanks
    if (other) return at + std::countr_zero(other) / 8;
  }
}

// Whether the three characters of a packed key are all from '!' to 0x7f: none of them is white space or the
// end. Adding 0x5f sets a byte's high bit from '!' up; a byte of 0x80 or more fails by its own high bit.
constexpr bool Printable_three(uint32_t key) {
  constexpr uint32_t kHigh = 0x808080;
  return ((key + 0x5f5f5f) & ~key & kHigh) == kHigh;
}
static_assert(Printable_three(Asm_key("nil")) && Printable_three(Asm_key("!~\x7f")));
static_assert(!Printable_three(Asm_key("ab ")) && !Printable_three(Asm_key("a\x04" "b")) &&
              !Printable_three(Asm_key("\x80" "bc")) && !Printable_three(Asm_key("ab\xff")));

}  // namespace asm_scan

// Assemble_mnemonic_key past white space other than its short paths take, or before characters that are not
// three printable ones.
uint32_t Assemble_mnemonic_key_slowly();

// Any white space, then exactly three characters.
void Assemble_mnemonic(std::string* mnemonic);
// The same, packed as Asm_key packs it.
inline uint32_t Assemble_mnemonic_key() {
  // Most mnemonics follow one blank, a line feed and the blanks that indent the line, or nothing to skip, and
  // are three printable characters, none of them the end: such a one is taken at once. Any other goes the long
  // way, which the short one has changed nothing for.
  const char* at = asm_tokens.text + asm_tokens.position;
  const char* from = at;
  if (*at == ' ') {
    from = at + 1;
  } else if (*at == '\n') {
    from = asm_scan::Past_blanks(at + 1);
  }
  uint32_t key = uint32_t(asm_scan::Word_at(from)) & 0xffffff;
  if (!asm_scan::Printable_three(key)) return Assemble_mnemonic_key_slowly();
  asm_tokens.asm_line_count += *at == '\n';
  asm_tokens.position = size_t(from + 3 - asm_tokens.text);
  asm_tokens.asm_newline = false;
  return key;
}

// Exactly three characters, with no white space skipped first.
void Assemble_pseudo_mnemonic(std::string* mnemonic);

// Read a token and report invalid data when it is not the one given.
void Match_mnemonic(const char* mnemonic);
void Match_pseudo_mnemonic(const char* mnemonic);
void Match_string(const char* text);
void Match_char(char c);
void Match_space();

// A word: one blank first unless asm_newline is set, then every character up to the next white space.
// An empty word, or one that reaches the end of the text, is invalid data.
void Assemble_string(std::string* word);

// A name: one blank first unless asm_newline is set; then the characters between two double quotes, or the
// empty name when no quote follows. A name that reaches the end of the text is invalid data. Returns whether
// the name was quoted.
bool Assemble_name(std::string* name);

// Exactly one blank, then one character: true for "1", false for any other (the end is invalid data).
bool Assemble_boolean();

// A word read as atol reads it (sign and leading digits; no digits give 0), saturated to 64 bits.
int64_t Assemble_number();

// Numbers for the model's fields: integer, long and short keep the low 32 bits, byte the low 8 bits, char
// the low 8 bits as a signed character.
inline int32_t Assemble_integer() { return int32_t(uint32_t(uint64_t(Assemble_number()))); }
inline int32_t Assemble_long() { return Assemble_integer(); }
inline int32_t Assemble_short() { return Assemble_integer(); }
inline uint8_t Assemble_byte() { return uint8_t(uint64_t(Assemble_number())); }
inline char Assemble_char() { return char(int8_t(uint8_t(uint64_t(Assemble_number())))); }

// A word read as atof reads it: rounded to single precision, or kept as a double.
float Assemble_scalar();
double Assemble_double();

// A node number after a reference mnemonic; 0 is invalid data.
inline int64_t Assemble_index() {
  int64_t index = Assemble_number();
  if (index == 0) Asm_error();
  return index;
}

// Counts one level of node nesting while it lives; a nesting deeper than the reader accepts is invalid data.
class Asm_nesting {
 public:
  explicit Asm_nesting(int limit) {
    if (++depth_ > limit) Asm_error();
  }
  ~Asm_nesting() { --depth_; }
  Asm_nesting(const Asm_nesting&) = delete;
  Asm_nesting& operator=(const Asm_nesting&) = delete;

  // Forgets every level counted (Init_asms).
  static void Reset() { depth_ = 0; }

 private:
  static inline int depth_ = 0;  // the nesting of the node being read
};
