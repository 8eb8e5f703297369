#include <atomic>

#include "src/shell/ports/infozip.h"

namespace infozip {
namespace {
std::atomic<bool> available{true};
}  // namespace

bool LibrariesAvailable() {
  return available.load();
}
void SetLibrariesAvailable(bool value) {
  available.store(value);
}

}  // namespace infozip
