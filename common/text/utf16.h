#pragma once
// UTF-8 is the text type at every boundary; UTF-16 code units are the unit of every
// count (lengths, positions), as VB and Word count.

#include <cstddef>
#include <string>
#include <string_view>

namespace korvane::text {

// Invalid UTF-8 bytes become U+FFFD, one per byte.
std::u16string Utf8ToUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view utf16);
// Number of UTF-16 code units the text takes, without building it.
std::size_t Utf16Length(std::string_view utf8);

// One code point from UTF-8 at `pos`; advances `pos`. Invalid bytes give U+FFFD and one byte.
char32_t DecodeUtf8(std::string_view utf8, std::size_t& pos);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace korvane::text
