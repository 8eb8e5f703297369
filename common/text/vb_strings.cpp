#include "common/text/vb_strings.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "common/errors/automation_error.h"
#include "common/text/case_mapping.h"
#include "common/text/utf16.h"

namespace korvane::vb {

namespace {

using text::AppendUtf8;
using text::DecodeUtf8;

[[noreturn]] void InvalidCall() {
  throw AutomationError(vberr::kInvalidProcedureCall, "Invalid procedure call or argument");
}
[[noreturn]] void Overflow() {
  throw AutomationError(vberr::kOverflow, "Overflow");
}

// The UTF-16 code units [begin, end) of `s`, as UTF-8. Half of a surrogate pair at either
// edge becomes U+FFFD, as the lone surrogate it would be.
std::string Units(std::string_view s, std::size_t begin, std::size_t end) {
  std::string out;
  if (begin >= end) return out;
  std::size_t unit = 0;
  std::size_t pos = 0;
  while (pos < s.size() && unit < end) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      if (unit >= begin) out.push_back(static_cast<char>(b));
      ++pos;
      ++unit;
      continue;
    }
    const char32_t cp = DecodeUtf8(s, pos);
    const std::size_t width = cp >= 0x10000 ? 2 : 1;
    const std::size_t first = unit;
    unit += width;
    if (unit <= begin) continue;
    if (first >= begin && unit <= end) {
      AppendUtf8(out, cp);
    } else {
      AppendUtf8(out, 0xFFFD);  // one half of the pair falls inside
    }
  }
  return out;
}

std::u16string Upper16(std::u16string s) {
  for (auto& u : s) {
    if (u < 0xD800 || u > 0xDFFF) u = static_cast<char16_t>(text::SimpleUpper(u));
  }
  return s;
}

std::string MapCase(std::string_view s, char32_t (*map)(char32_t)) {
  std::string out;
  out.reserve(s.size());
  std::size_t pos = 0;
  while (pos < s.size()) {
    const auto b = static_cast<unsigned char>(s[pos]);
    if (b < 0x80) {
      out.push_back(static_cast<char>(map(b)));
      ++pos;
      continue;
    }
    AppendUtf8(out, map(DecodeUtf8(s, pos)));
  }
  return out;
}

bool IsValBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

// "&H" / "&O" numbers: up to 16 bits they are an Integer and 32 bits a Long, each read
// as signed, so Val("&HFFFF") is -1.
double RadixVal(std::string_view s, std::size_t pos, unsigned radix) {
  std::uint64_t value = 0;
  for (; pos < s.size(); ++pos) {
    const char c = s[pos];
    if (IsValBlank(c)) continue;
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (radix == 16 && c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (radix == 16 && c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      break;
    }
    if (d >= radix) break;
    if (value == 0 && d == 0) continue;  // leading zeros do not count
    value = value * radix + d;
    if (value > 0xFFFFFFFFull) Overflow();
  }
  if (value <= 0xFFFF) return static_cast<double>(static_cast<std::int16_t>(value));
  return static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(value)));
}

template <typename Int>
Int RoundToInt(double v) {
  if (std::isnan(v)) Overflow();
  double r = std::floor(v);
  const double frac = v - r;
  if (frac > 0.5 || (frac == 0.5 && std::fmod(r, 2.0) != 0.0)) r += 1.0;
  if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
      r > static_cast<double>(std::numeric_limits<Int>::max())) {
    Overflow();
  }
  return static_cast<Int>(r);
}

}  // namespace

long Len(std::string_view s) {
  return static_cast<long>(text::Utf16Length(s));
}

std::string Left(std::string_view s, long n) {
  if (n < 0) InvalidCall();
  return Units(s, 0, static_cast<std::size_t>(n));
}

std::string Right(std::string_view s, long n) {
  if (n < 0) InvalidCall();
  const auto len = text::Utf16Length(s);
  const auto count = static_cast<std::size_t>(n);
  if (count >= len) return Units(s, 0, len);
  return Units(s, len - count, len);
}

std::string Mid(std::string_view s, long start) {
  if (start < 1) InvalidCall();
  return Units(s, static_cast<std::size_t>(start - 1), text::Utf16Length(s));
}

std::string Mid(std::string_view s, long start, long length) {
  if (start < 1 || length < 0) InvalidCall();
  const auto begin = static_cast<std::size_t>(start - 1);
  return Units(s, begin, begin + static_cast<std::size_t>(length));
}

long InStr(std::string_view s, std::string_view find, Compare cmp) {
  return InStr(1, s, find, cmp);
}

long InStr(long start, std::string_view s, std::string_view find, Compare cmp) {
  if (start < 1) InvalidCall();
  std::u16string hay = text::Utf8ToUtf16(s);
  const auto from = static_cast<std::size_t>(start - 1);
  if (hay.empty() || from > hay.size()) return 0;
  if (find.empty()) return start;
  std::u16string needle = text::Utf8ToUtf16(find);
  if (cmp == Compare::Text) {
    hay = Upper16(std::move(hay));
    needle = Upper16(std::move(needle));
  }
  const auto at = hay.find(needle, from);
  return at == std::u16string::npos ? 0 : static_cast<long>(at + 1);
}

long InStrRev(std::string_view s, std::string_view find, long start, Compare cmp) {
  if (start == 0 || start < -1) InvalidCall();
  std::u16string hay = text::Utf8ToUtf16(s);
  const long len = static_cast<long>(hay.size());
  if (start == -1) start = len;
  if (start > len || len == 0) return 0;
  if (find.empty()) return start;
  std::u16string needle = text::Utf8ToUtf16(find);
  if (needle.size() > static_cast<std::size_t>(start)) return 0;
  if (cmp == Compare::Text) {
    hay = Upper16(std::move(hay));
    needle = Upper16(std::move(needle));
  }
  // The match must lie wholly within the first `start` units.
  const auto at = hay.rfind(needle, static_cast<std::size_t>(start) - needle.size());
  return at == std::u16string::npos ? 0 : static_cast<long>(at + 1);
}

std::string Replace(std::string_view s, std::string_view find, std::string_view with, Compare cmp) {
  if (s.empty()) return {};
  if (find.empty()) return std::string(s);
  if (cmp == Compare::Binary) {
    std::string out;
    std::size_t pos = 0;
    for (;;) {
      const auto at = s.find(find, pos);
      if (at == std::string_view::npos) break;
      out.append(s.substr(pos, at - pos));
      out.append(with);
      pos = at + find.size();
    }
    out.append(s.substr(pos));
    return out;
  }
  const std::u16string hay = text::Utf8ToUtf16(s);
  const std::u16string upper = Upper16(hay);
  const std::u16string needle = Upper16(text::Utf8ToUtf16(find));
  std::u16string out;
  const std::u16string replacement = text::Utf8ToUtf16(with);
  std::size_t pos = 0;
  for (;;) {
    const auto at = upper.find(needle, pos);
    if (at == std::u16string::npos) break;
    out.append(hay, pos, at - pos);
    out.append(replacement);
    pos = at + needle.size();
  }
  out.append(hay, pos);
  return text::Utf16ToUtf8(out);
}

std::string UCase(std::string_view s) {
  return MapCase(s, text::SimpleUpper);
}
std::string LCase(std::string_view s) {
  return MapCase(s, text::SimpleLower);
}

std::string LTrim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(s.substr(first));
}

std::string RTrim(std::string_view s) {
  const auto last = s.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(s.substr(0, last + 1));
}

std::string Trim(std::string_view s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = s.find_last_not_of(' ');
  return std::string(s.substr(first, last - first + 1));
}

double Val(std::string_view s) {
  std::size_t pos = 0;
  while (pos < s.size() && IsValBlank(s[pos])) ++pos;
  if (pos + 1 < s.size() && s[pos] == '&') {
    const char r = s[pos + 1];
    if (r == 'H' || r == 'h') return RadixVal(s, pos + 2, 16);
    if (r == 'O' || r == 'o') return RadixVal(s, pos + 2, 8);
    return 0;
  }
  // Gather the number without its blanks, then read it in one go.
  std::string number;
  bool negative = false;
  if (pos < s.size() && (s[pos] == '-' || s[pos] == '+')) {
    negative = s[pos] == '-';
    ++pos;
  }
  bool point = false;
  bool digits = false;
  long magnitude = 0;  // rough decimal exponent of the mantissa, to tell underflow apart
  bool nonzero = false;
  for (; pos < s.size(); ++pos) {
    const char c = s[pos];
    if (IsValBlank(c)) continue;
    if (c >= '0' && c <= '9') {
      digits = true;
      if (c != '0') nonzero = true;
      if (!point && nonzero) ++magnitude;
      if (point && !nonzero) --magnitude;
      number.push_back(c);
    } else if (c == '.' && !point) {
      point = true;
      number.push_back(c);
    } else {
      break;
    }
  }
  if (!digits) return 0;
  long exponent = 0;
  if (pos < s.size() && (s[pos] == 'E' || s[pos] == 'e' || s[pos] == 'D' || s[pos] == 'd')) {
    std::size_t p = pos + 1;
    while (p < s.size() && IsValBlank(s[p])) ++p;
    bool exp_negative = false;
    if (p < s.size() && (s[p] == '-' || s[p] == '+')) {
      exp_negative = s[p] == '-';
      ++p;
    }
    std::string exp_digits;
    bool any = false;
    for (; p < s.size(); ++p) {
      if (IsValBlank(s[p])) continue;
      if (s[p] < '0' || s[p] > '9') break;
      any = true;
      if (exp_digits.empty() && s[p] == '0') continue;
      if (exp_digits.size() < 9) exp_digits.push_back(s[p]);  // far past any double
    }
    if (any) {
      exponent = exp_digits.empty() ? 0 : std::stol(exp_digits);
      if (exp_negative) exponent = -exponent;
      char digits_buffer[24] = {'e'};
      const auto end = std::to_chars(digits_buffer + 1, std::end(digits_buffer), exponent).ptr;
      number.append(digits_buffer, end);
    }
  }
  double value = 0;
  const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    if (!nonzero || magnitude + exponent < 0) return negative ? -0.0 : 0.0;
    Overflow();
  }
  if (std::isinf(value)) Overflow();
  return negative ? -value : value;
}

int16_t CInt(double v) {
  return RoundToInt<int16_t>(v);
}
int32_t CLng(double v) {
  return RoundToInt<int32_t>(v);
}

char32_t UpperChar(char32_t c) {
  return text::SimpleUpper(c);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    const auto ca = static_cast<unsigned char>(a[i]);
    const auto cb = static_cast<unsigned char>(b[j]);
    if (ca < 0x80 && cb < 0x80) {
      if (ca != cb && text::SimpleUpper(ca) != text::SimpleUpper(cb)) return false;
      ++i;
      ++j;
      continue;
    }
    if (text::SimpleUpper(DecodeUtf8(a, i)) != text::SimpleUpper(DecodeUtf8(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace korvane::vb
