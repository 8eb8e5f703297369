#pragma once
// The VB string functions the library is written with, on UTF-8 text, counting and
// indexing in UTF-16 code units (1-based where VB is 1-based).
//
// Cutting inside a surrogate pair leaves a lone surrogate, which UTF-8 cannot carry:
// it comes back as U+FFFD.

#include <cstdint>
#include <string>
#include <string_view>

namespace korvane::vb {

enum class Compare { Binary, Text };

long Len(std::string_view s);
std::string Left(std::string_view s, long n);   // n < 0: error 5
std::string Right(std::string_view s, long n);  // n < 0: error 5
// Mid(s, start[, length]); start < 1 or length < 0: error 5; start past the end: "".
std::string Mid(std::string_view s, long start);
std::string Mid(std::string_view s, long start, long length);
// InStr([start,] s, find): 1-based position of `find` at or after `start`, 0 when absent;
// an empty `find` gives `start` (when start <= Len(s) + 1); an empty `s` gives 0.
// start < 1: error 5. Compare::Text matches without case, as EqualsNoCase does.
long InStr(std::string_view s, std::string_view find, Compare cmp = Compare::Binary);
long InStr(long start, std::string_view s, std::string_view find, Compare cmp = Compare::Binary);
// InStrRev(s, find[, start = -1]): the last match lying wholly within the first `start`
// units (-1: the whole text). start 0 or below -1: error 5.
long InStrRev(std::string_view s, std::string_view find, long start = -1,
              Compare cmp = Compare::Binary);
// Replace(s, find, with): every non-overlapping occurrence, left to right; empty `find`
// returns `s`.
std::string Replace(std::string_view s, std::string_view find, std::string_view with,
                    Compare cmp = Compare::Binary);
std::string UCase(std::string_view s);
std::string LCase(std::string_view s);
// VB's Trim family removes spaces (U+0020) only, not tabs or other blanks.
std::string Trim(std::string_view s);
std::string LTrim(std::string_view s);
std::string RTrim(std::string_view s);

// Val: leading blanks (space, tab, LF) skipped, then the longest prefix that reads as a
// number (sign, digits, one point, exponent, "&H"/"&O" prefixes); blanks inside the digits
// are skipped as VB does. No number at all gives 0.
double Val(std::string_view s);
// CInt / CLng: round half to even; out of range: error 6 (Overflow).
int16_t CInt(double v);
int32_t CLng(double v);

// Windows' case-insensitive comparison (ordinal after upper-casing, as CompareStringOrdinal
// with ignore-case).
bool EqualsNoCase(std::string_view a, std::string_view b);
// Upper-cases one code point the way Windows' ordinal ignore-case does.
char32_t UpperChar(char32_t c);

}  // namespace korvane::vb
