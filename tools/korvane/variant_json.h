#pragma once
// Automation values as the korvane host prints and reads them in JSON:
//   Empty null; Null {"null":true}; Boolean true/false; Integer, Long, Single, Double
//   numbers; String a string; an object {"object":ID} (Nothing {"object":null}); an
//   optional argument left out {"missing":true}.
// Read back, a whole number that fits 32 bits is a Long, any other number a Double;
// {"obj":NAME} is a named object, {"hwnd":NAME} a named host window's handle.

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/com/variant.h"

namespace korvane::tool {

using json = nlohmann::ordered_json;

// `name_object` names an object for the output (registers it when new).
json VariantToJson(const com::Variant& value,
                   const std::function<std::string(const com::DispatchPtr&)>& name_object);

struct JsonNames {
  std::function<com::DispatchPtr(const std::string&)> object;  // throws for an unknown name
  std::function<std::int32_t(const std::string&)> window;      // throws for an unknown name
};
com::Variant JsonToVariant(const json& value, const JsonNames& names);

// Parses one JSON text, discarded (is_discarded) when malformed or nested deeper than
// kMaxJsonDepth, which then sets `too_deep`: copying and printing a value recurse once per
// level, and a script line of a million brackets must not exhaust the stack.
inline constexpr int kMaxJsonDepth = 64;
json ParseJson(const std::string& text, bool* too_deep = nullptr);

// A line of output: UTF-8 kept as it is, bytes that are not UTF-8 replaced.
std::string Dump(const json& value);

}  // namespace korvane::tool
