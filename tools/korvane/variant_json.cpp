#include "tools/korvane/variant_json.h"

#include <limits>

#include "platform/com/errors.h"

namespace korvane::tool {

json VariantToJson(const com::Variant& input,
                   const std::function<std::string(const com::DispatchPtr&)>& name_object) {
  const com::Variant& v = input.Deref();
  switch (v.vt()) {
    case com::VT_EMPTY:
      return nullptr;
    case com::VT_NULL:
      return json{{"null", true}};
    case com::VT_BOOL:
      return v.AsBool();
    case com::VT_I2:
      return v.AsInteger();
    case com::VT_I4:
      return v.AsLong();
    case com::VT_R4:
      return static_cast<double>(v.AsSingle());
    case com::VT_R8:
      return v.AsDouble();
    case com::VT_BSTR:
      return v.AsString();
    case com::VT_DISPATCH:
      if (!v.AsObject()) return json{{"object", nullptr}};
      return json{{"object", name_object(v.AsObject())}};
    case com::VT_ERROR:
      return json{{"missing", true}};
    default:
      return nullptr;
  }
}

com::Variant JsonToVariant(const json& value, const JsonNames& names) {
  switch (value.type()) {
    case json::value_t::null:
      return com::Variant();
    case json::value_t::boolean:
      return com::Variant(value.get<bool>());
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: {
      if (value.is_number_unsigned() &&
          value.get<std::uint64_t>() >
              static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
        return com::Variant(value.get<double>());
      }
      auto n = value.get<std::int64_t>();
      if (n >= std::numeric_limits<std::int32_t>::min() &&
          n <= std::numeric_limits<std::int32_t>::max()) {
        return com::Variant(static_cast<std::int32_t>(n));
      }
      return com::Variant(static_cast<double>(n));
    }
    case json::value_t::number_float:
      return com::Variant(value.get<double>());
    case json::value_t::string:
      return com::Variant(value.get<std::string>());
    case json::value_t::object:
      if (value.size() == 1) {
        if (value.contains("obj")) {
          const json& name = value["obj"];
          if (name.is_null()) return com::Variant(com::DispatchPtr());
          return com::Variant(
              names.object(name.is_string() ? name.get<std::string>() : name.dump()));
        }
        if (value.contains("hwnd") && value["hwnd"].is_string()) {
          return com::Variant(names.window(value["hwnd"].get<std::string>()));
        }
        if (value.contains("null") && value["null"] == true) return com::Variant::Null();
        if (value.contains("missing") && value["missing"] == true) return com::Variant::Missing();
      }
      break;
    default:
      break;
  }
  com::Fail(com::err::kTypeMismatch, "Type mismatch: no automation value for " + value.dump());
}

json ParseJson(const std::string& text, bool* too_deep) {
  bool deep = false;
  json value = json::parse(
      text,
      [&deep](int depth, json::parse_event_t, json&) {
        if (depth > kMaxJsonDepth) deep = true;
        return !deep;
      },
      false);
  if (too_deep) *too_deep = deep;
  return deep ? json(json::value_t::discarded) : value;
}

std::string Dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace korvane::tool
