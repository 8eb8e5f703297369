#include "platform/infozip/wildcard.h"

#include <algorithm>
#include <string>
#include <system_error>

#include "common/text/utf16.h"
#include "common/text/vb_strings.h"

namespace infozip {
namespace {

std::u32string Folded(std::string_view utf8) {
  std::u32string out;
  for (std::size_t pos = 0; pos < utf8.size();) {
    out.push_back(korvane::vb::UpperChar(korvane::text::DecodeUtf8(utf8, pos)));
  }
  return out;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  const std::u32string p = Folded(pattern), n = Folded(name);
  // Greedy matching with one backtrack point for the last "*".
  std::size_t pi = 0, ni = 0, star = std::u32string::npos, mark = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == U'?' || p[pi] == n[ni])) {
      ++pi;
      ++ni;
    } else if (pi < p.size() && p[pi] == U'*') {
      star = pi++;
      mark = ni;
    } else if (star != std::u32string::npos) {
      pi = star + 1;
      ni = ++mark;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == U'*') ++pi;
  return pi == p.size();
}

std::vector<std::filesystem::path> ExpandWildcard(const std::filesystem::path& pattern) {
  std::vector<std::filesystem::path> matches;
  const std::string spec = pattern.filename().string();
  std::error_code ec;
  for (std::filesystem::directory_iterator it(pattern.parent_path(), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (WildcardMatch(spec, it->path().filename().string())) matches.push_back(it->path());
  }
  std::sort(matches.begin(), matches.end());
  return matches;
}

}  // namespace infozip
