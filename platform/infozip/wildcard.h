#pragma once
// Names with "*" or "?" in their last component, matched the way Windows matches them:
// without case, "*" any run of characters, "?" one character.

#include <filesystem>
#include <string_view>
#include <vector>

namespace infozip {

bool WildcardMatch(std::string_view pattern, std::string_view name);
// The entries of pattern's folder whose names match its last component, sorted by name.
std::vector<std::filesystem::path> ExpandWildcard(const std::filesystem::path& pattern);

}  // namespace infozip
