#include "src/shell/ports/forms/image_list.h"

#include <algorithm>

namespace forms {

bool ImageList::Contains(const std::string& key) const {
  return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

}  // namespace forms
