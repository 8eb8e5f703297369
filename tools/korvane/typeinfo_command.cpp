// korvane typeinfo PROGID|{CLSID}|--all: a class's identity and type table as one JSON
// line; --all prints the type library first, then every class the registry has for it.

#include <algorithm>
#include <iostream>

#include "platform/com/loader.h"
#include "platform/com/registry.h"
#include "src/shell/class_ids.h"
#include "tools/korvane/command.h"
#include "tools/korvane/library_registration.h"
#include "tools/korvane/type_info_json.h"
#include "tools/korvane/variant_json.h"

namespace korvane::tool {
namespace {

const com::ClassInfo& ClassInfoOf(const std::string& progid_or_clsid) {
  auto clsid = com::CLSIDFromProgIDOrString(progid_or_clsid);
  if (!clsid) {
    com::Fail(com::err::kCannotCreateObject,
              "ActiveX component can't create object: '" + progid_or_clsid + "' is not registered");
  }
  return com::CoGetClassObject(*clsid).GetClassInfo();
}

// The registered classes of Korvane's type library, in the library's own order.
std::vector<com::CLSID> RegisteredClasses() {
  com::Registry registry = com::Registry::Load();
  std::string root = std::string(com::kClassesRoot) + "\\CLSID";
  std::vector<std::pair<std::size_t, com::CLSID>> found;
  for (const auto& name : registry.SubKeys(root)) {
    auto typelib = registry.GetValue(root + "\\" + name + "\\TypeLib");
    auto clsid = com::ParseGuid(name);
    if (!typelib || !clsid || com::ParseGuid(*typelib) != com::ParseGuid(shell::kLibid)) continue;
    std::size_t order = shell::kClassIdentities.size();
    for (std::size_t i = 0; i < shell::kClassIdentities.size(); ++i) {
      if (com::ParseGuid(shell::kClassIdentities[i].clsid) == clsid) order = i;
    }
    found.emplace_back(order, *clsid);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<com::CLSID> out;
  for (const auto& [order, clsid] : found) out.push_back(clsid);
  return out;
}

int RunTypeInfo(const Args& args) {
  if (args.size() != 1) {
    std::cerr << "usage: korvane typeinfo PROGID|{CLSID}|--all\n";
    return 2;
  }
  EnsureKorvaneRegistered();
  if (args[0] != "--all") {
    std::cout << Dump(TypeInfoToJson(ClassInfoOf(args[0]))) << "\n";
    return 0;
  }
  std::cout << Dump({{"typelib", shell::kTypeLibName},
                     {"libid", shell::kLibid},
                     {"lcid", "0x0409"},
                     {"version", "1.0"}})
            << "\n";
  for (const auto& clsid : RegisteredClasses()) {
    std::cout << Dump(TypeInfoToJson(com::CoGetClassObject(clsid).GetClassInfo())) << "\n";
  }
  return 0;
}

[[maybe_unused]] const bool registered = RegisterCommand(
    {"typeinfo", "typeinfo PROGID|{CLSID}|--all   a class's identity, members and events as JSON",
     RunTypeInfo});

}  // namespace
}  // namespace korvane::tool
