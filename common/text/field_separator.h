#pragma once
// The separator of the field lists that cross the host interface: the character that
// code 255 stands for. Both sides use this one character, U+00FF, whatever the code page.

#include <string_view>

namespace korvane::text {
inline constexpr std::string_view kFieldSeparator = "\xC3\xBF";  // U+00FF in UTF-8
}  // namespace korvane::text
