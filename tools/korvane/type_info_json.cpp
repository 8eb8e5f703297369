#include "tools/korvane/type_info_json.h"

#include <cstdio>

#include "tools/korvane/variant_json.h"

namespace korvane::tool {
namespace {

json TypeName(com::VARTYPE type) {
  if (type == com::VT_EMPTY) return nullptr;
  return com::TypeName(type);
}

json Params(const std::vector<com::ParamInfo>& params) {
  json out = json::array();
  for (const auto& p : params) {
    json default_value = nullptr;
    if (p.default_value) {
      default_value =
          VariantToJson(*p.default_value, [](const com::DispatchPtr&) { return std::string(); });
    }
    out.push_back({{"name", p.name},
                   {"type", com::TypeName(p.type)},
                   {"byref", p.byref},
                   {"optional", p.optional},
                   {"default", default_value}});
  }
  return out;
}

json Interface(const com::InterfaceInfo& iface) {
  return {{"name", iface.name}, {"iid", com::ToString(iface.iid)}};
}

}  // namespace

std::string DispidText(com::DISPID dispid) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(dispid));
  return buffer;
}

nlohmann::ordered_json TypeInfoToJson(const com::ClassInfo& info) {
  json members = json::array();
  for (const auto& m : info.members) {
    members.push_back({{"name", m.name},
                       {"dispid", DispidText(m.dispid)},
                       {"kind", com::KindName(m.kind)},
                       {"params", Params(m.params)},
                       {"returns", TypeName(m.returns)}});
  }
  json events = json::array();
  for (const auto& e : info.event_members) {
    events.push_back(
        {{"name", e.name}, {"dispid", DispidText(e.dispid)}, {"params", Params(e.params)}});
  }
  json out;
  out["name"] = info.name;
  out["progid"] = info.progid;
  out["clsid"] = com::ToString(info.clsid);
  out["interface"] = Interface(info.interface);
  out["events"] = info.events ? Interface(*info.events) : json(nullptr);
  out["members"] = members;
  out["event_members"] = events;
  return out;
}

}  // namespace korvane::tool
