#pragma once
// Modu_Unzip: the unzip side of the archive drivers.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::files {

struct UnzipEntries {
  std::vector<std::string> extracted;  // bare names of the files written, in order
  std::vector<std::string> refused;    // entries not extracted: unsafe names, links
};

// windll_unzip of every entry into `folder`, folders junked, existing files overwritten.
// Returns the library's status; when the library cannot be loaded, 0 and nothing written.
int32_t RunUnzip(const std::string& archive, const std::string& folder, UnzipEntries& entries);

}  // namespace korvane::files
