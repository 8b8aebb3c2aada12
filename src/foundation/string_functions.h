// Text helpers: trimming, upper case, line reading, tokens, hexadecimal, URL escapes and printf into strings.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

// Removes blanks, tabs, newlines, vertical tabs, form feeds and carriage returns at the chosen ends, in
// place. Trailing alone leaves a text of nothing but whitespace unchanged.
void TrimWhitespace(std::string* s, bool leading, bool trailing);

// A copy of s trimmed as above.
std::string TrimWhitespace(const std::string& s, bool leading, bool trailing);

// Trims a zero-terminated buffer in place (isspace): leading moves the text to the start, trailing
// overwrites the trailing whitespace with terminators.
void TrimWhitespace(char* s, bool leading, bool trailing);

// Upper-cases s in place, toupper per byte.
void ToUpper(std::string* s);

// An upper-cased copy of s.
std::string ToUpper(const std::string& s);

// Reads one line without its break (LF, CR, CR LF or LF CR); false when the end of the file was met, in
// which case line holds what was read before it, or when the line runs past longest bytes, after which
// nothing more is read.
bool FReadLine(std::string& line, FILE* f, size_t longest = SIZE_MAX);

// Cuts source at its first delimiter: token gets the text before it, source the text after it. Without a
// delimiter the whole source becomes the token. False only for an empty source without a delimiter.
bool Next_token(std::string& source, std::string& token, const char* delimiters);

// 0 to 15 for a hexadecimal digit, -1 otherwise.
int HexCharToBinary(char c);

// The bytes spelled by pairs of hexadecimal digits, high half first; stops at the terminator. A character
// that is not a digit counts as 255.
std::string HexToBinary(const char* hex);

// Whether c is one of A-Z, a-z, 0-9 and ".-_*", which percent escaping keeps.
bool Is_percent_safe(char c);

// s with A-Z, a-z, 0-9 and ".-_*" kept and every other byte written as %XX, except that blanks become
// '+' when blank_as_plus is set.
std::string Percent_escape(const std::string& s, bool blank_as_plus);

// s with %XX turned into its byte (strtol in base 16 reads the pair) and, when plus_as_blank is set, '+'
// into a blank; a '%' with fewer than two characters after it ends the text there.
std::string Percent_unescape(const std::string& s, bool plus_as_blank);

// s with A-Z, a-z, 0-9 and ".-_*" kept, blanks turned into '+' and every other byte written as %XX.
std::string URLEscape(const std::string& s);
void URLEscape(std::string* s);

// s with '+' turned into a blank and %XX into its byte; a '%' with fewer than two characters after it
// ends the text there.
std::string URLUnescape(const std::string& s);
void URLUnescape(std::string* s);

// printf into a string; texts longer than 65534 characters are cut there. Leaves args unconsumed.
std::string string_vprintf(const char* format, va_list args);

// printf into a string, as string_vprintf.
std::string string_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
