// Text helpers over byte strings. Every function works on its caller's storage only, so all are reentrant.
#include "foundation/string_functions.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Trims, splits, escapes and formats byte strings. The in-place trimming and upper-casing
// functions do the work and their value forms run them on a copy, while the URL functions go the
// other way and assign the value form's result. Those URL functions are the percent functions with
// '+' standing for a blank.
const char kWhitespace[] = " \t\n\v\f\r";

// Formatting starts with this buffer and doubles it up to kLargestFormatBuffer bytes.
constexpr size_t kFirstFormatBuffer = 1024;
constexpr size_t kLargestFormatBuffer = 65536;

// The byte that strtol in base 16 makes of two characters.
char Hex_pair_byte(char high, char low) {
  const char pair[3] = {high, low, '\0'};
  // strtol stops at the first character it cannot use, so "4G" gives 4 and "GG" gives 0.
  return static_cast<char>(std::strtol(pair, nullptr, 16));
}

}  // namespace

void TrimWhitespace(std::string* s, bool leading, bool trailing) {
  if (leading) {
    size_t first = s->find_first_not_of(kWhitespace);
    // Text of nothing but whitespace has no first character to keep, so all of it is erased.
    s->erase(0, first == std::string::npos ? s->size() : first);
  }
  if (trailing) {
    size_t last = s->find_last_not_of(kWhitespace);
    if (last != std::string::npos) s->erase(last + 1);
  }
}

std::string TrimWhitespace(const std::string& s, bool leading, bool trailing) {
  std::string copy = s;
  TrimWhitespace(&copy, leading, trailing);
  return copy;
}

void TrimWhitespace(char* s, bool leading, bool trailing) {
  if (leading) {
    char* first = s;
    while (*first && std::isspace(static_cast<unsigned char>(*first))) ++first;
    // Source and target overlap, which memmove allows; the extra byte carries the terminator
    // along.
    if (first != s) std::memmove(s, first, std::strlen(first) + 1);
  }
  if (trailing) {
    char* end = s + std::strlen(s);
    while (end > s && std::isspace(static_cast<unsigned char>(end[-1]))) *--end = '\0';
  }
}

void ToUpper(std::string* s) {
  // toupper is undefined for negative values other than EOF, which bytes above 127 would be where
  // char is signed.
  for (char& c : *s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

std::string ToUpper(const std::string& s) {
  std::string copy = s;
  ToUpper(&copy);
  return copy;
}

bool FReadLine(std::string& line, FILE* f, size_t longest) {
  line.clear();
  for (int c = std::getc(f); c != EOF; c = std::getc(f)) {
    if (c != '\n' && c != '\r') {
      // Tested before storing, so a line of exactly longest bytes still succeeds when its break
      // follows. The byte that did not fit has already been consumed.
      if (line.size() == longest) return false;
      line += static_cast<char>(c);
      continue;
    }
    // One byte of look-ahead joins CR LF or LF CR into a single break. Any other byte is pushed
    // back, so two LFs in a row still yield an empty line.
    int next = std::getc(f);
    bool pair = (c == '\n' && next == '\r') || (c == '\r' && next == '\n');
    if (!pair && next != EOF) std::ungetc(next, f);
    return true;
  }
  return false;
}

bool Next_token(std::string& source, std::string& token, const char* delimiters) {
  size_t at = source.find_first_of(delimiters);
  if (at == std::string::npos) {
    if (source.empty()) return false;
    token = source;
    source.clear();
    return true;
  }
  token = source.substr(0, at);
  // The delimiter goes too: "a,b" cut at ',' leaves "b". After "a," the source is empty, so the
  // next call returns false and no empty last token is reported.
  source.erase(0, at + 1);
  return true;
}

int HexCharToBinary(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

std::string HexToBinary(const char* hex) {
  std::string bytes;
  // A lone last digit is dropped: "4A7" gives the single byte 0x4A.
  for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
    int high = HexCharToBinary(hex[0]);
    int low = HexCharToBinary(hex[1]);
    if (high < 0) high = 255;
    if (low < 0) low = 255;
    // The cast keeps the low eight bits, so "G5" gives 0xF5, while a bad low half, as in "5G",
    // gives 0xFF.
    bytes += static_cast<char>((high << 4) | low);
  }
  return bytes;
}

bool Is_percent_safe(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == '*';
}

std::string Percent_escape(const std::string& s, bool blank_as_plus) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : s) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (Is_percent_safe(c)) {
      escaped += c;
    } else if (c == ' ' && blank_as_plus) {
      escaped += '+';
    } else {
      escaped += '%';
      // The unsigned byte keeps both indexes within 0 to 15; 0xE9 picks digits 14 and 9 and
      // becomes "%E9".
      escaped += kDigits[byte >> 4];
      escaped += kDigits[byte & 15];
    }
  }
  return escaped;
}

std::string Percent_unescape(const std::string& s, bool plus_as_blank) {
  std::string text;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '+' && plus_as_blank) {
      text += ' ';
    } else if (s[i] != '%') {
      text += s[i];
    } else if (s.size() - i - 1 < 2) {
      break;
    } else {
      text += Hex_pair_byte(s[i + 1], s[i + 2]);
      // With the loop's own step this passes the whole escape, so a decoded '%' is not read again:
      // "%2541" becomes "%41".
      i += 2;
    }
  }
  return text;
}

std::string URLEscape(const std::string& s) { return Percent_escape(s, true); }

void URLEscape(std::string* s) { *s = URLEscape(*s); }

std::string URLUnescape(const std::string& s) { return Percent_unescape(s, true); }

void URLUnescape(std::string* s) { *s = URLUnescape(*s); }

std::string string_vprintf(const char* format, va_list args) {
  std::vector<char> buffer(kFirstFormatBuffer);
  for (;;) {
    va_list attempt;
    // vsnprintf uses up the list it is given, so each attempt needs a fresh copy of args.
    va_copy(attempt, args);
    int length = std::vsnprintf(buffer.data(), buffer.size() - 1, format, attempt);
    va_end(attempt);
    if (length < 0) return std::string();
    // One byte is withheld from vsnprintf and one holds the terminator, so the first buffer fits
    // 1022 characters; a longer text doubles it and formats again.
    size_t room = buffer.size() - 2;
    if (size_t(length) <= room || buffer.size() >= kLargestFormatBuffer)
      return std::string(buffer.data(), std::min(size_t(length), room));
    buffer.resize(buffer.size() * 2);
  }
}

std::string string_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = string_vprintf(format, args);
  va_end(args);
  return text;
}
