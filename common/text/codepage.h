#pragma once
// The system's ANSI code page, through iconv. It is a setting: KORVANE_CODEPAGE in the
// environment (default 936, GBK) or SetAnsiCodePage.
//
// Conversion follows WideCharToMultiByte / MultiByteToWideChar: a character the code page
// lacks becomes '?', and a byte sequence the code page cannot read becomes U+FFFD.

#include <string>
#include <string_view>

namespace korvane::text {

int AnsiCodePage();
void SetAnsiCodePage(int codepage);  // 0 returns to the environment's setting

// Codepage 65001 is UTF-8; 936 GBK; 1252, 437 and others by their iconv names ("CP1252").
// A code page iconv does not know raises error 5.
std::string Utf8ToCodePage(std::string_view utf8, int codepage);
std::string CodePageToUtf8(std::string_view bytes, int codepage);

inline std::string ToAnsi(std::string_view utf8) {
  return Utf8ToCodePage(utf8, AnsiCodePage());
}
inline std::string FromAnsi(std::string_view bytes) {
  return CodePageToUtf8(bytes, AnsiCodePage());
}

}  // namespace korvane::text
