#pragma once
// A class's type table as `korvane typeinfo` prints it.

#include <nlohmann/json.hpp>

#include "platform/com/type_info.h"

namespace korvane::tool {

// {"name","progid","clsid","interface":{"name","iid"},"events":{...}|null,"members":[...],
//  "event_members":[...]}; DISPIDs as "0x" and eight hex digits.
nlohmann::ordered_json TypeInfoToJson(const com::ClassInfo& info);
std::string DispidText(com::DISPID dispid);

}  // namespace korvane::tool
