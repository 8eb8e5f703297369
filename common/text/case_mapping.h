#pragma once
// Simple (one-to-one) case mappings of the Basic Multilingual Plane, as Windows applies
// them per UTF-16 code unit: characters outside the plane keep their case, and the
// dotless i (U+0131) and the long s (U+017F) do not upper-case to ASCII.

namespace korvane::text {

char32_t SimpleUpper(char32_t c);
char32_t SimpleLower(char32_t c);

}  // namespace korvane::text
