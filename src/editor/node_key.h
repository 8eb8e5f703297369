#pragma once
// The node key the host passes: fields separated by "-". Field 1 is the node's depth,
// field 2 its NODE_ID, field 3 its PROJECT_ID; field 0 is not read.

#include <cstdint>
#include <string>
#include <vector>

namespace korvane::editor {

// VB's Split(key, "-"): an empty text gives no field at all.
std::vector<std::string> NodeKeyFields(const std::string& key);
// Field `index` as CLng reads a text: 9 when the key has no such field, 13 when it is not
// a number, 6 when it does not fit.
std::int32_t NodeKeyLong(const std::vector<std::string>& fields, std::size_t index);
// Field `index` as Val reads it (0 when it does not begin with a number); 9 when the key
// has no such field.
double NodeKeyVal(const std::vector<std::string>& fields, std::size_t index);

}  // namespace korvane::editor
