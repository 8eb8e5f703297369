#pragma once
// The COM identity of the type library and its eight creatable classes. Each class has a
// dual default interface "_" + name and, where it has events, a source interface
// "__" + name; its ProgID is "Korvane." + name.

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace korvane::shell {

inline constexpr std::string_view kTypeLibName = "Korvane";
inline constexpr std::string_view kLibid = "{BAE06EAF-0211-4C34-B67D-6034340F33D2}";
inline constexpr int kTypeLibLcid = 0x0409;
inline constexpr std::string_view kProgIdPrefix = "Korvane.";

struct ClassIdentity {
  std::string_view name;
  std::string_view clsid;
  std::string_view iid;         // "_" + name
  std::string_view events_iid;  // "__" + name; empty when the class has no events

  std::string ProgId() const { return std::string(kProgIdPrefix) + std::string(name); }
  std::string InterfaceName() const { return "_" + std::string(name); }
  std::string EventInterfaceName() const { return "__" + std::string(name); }
  bool HasEvents() const { return !events_iid.empty(); }
};

inline constexpr std::array<ClassIdentity, 8> kClassIdentities{{
    {"OpenWord", "{BEF77BCD-3003-46DC-B417-350A769C0E91}", "{92DDF4AF-4F0A-4EA9-AAF3-BB109A2E6490}",
     "{6577CFD5-1EAC-42A0-B612-4051D85D03DC}"},
    {"HandleFile", "{DC696812-00D0-4B2A-971F-304921E59465}",
     "{ABC1EFEE-2390-4FC0-AD33-4FD9F0C7B160}", ""},
    {"FileZip", "{BDD3B34C-E3FF-4205-89A0-B7FCBABA326C}", "{628665BF-1BAF-48B5-BB4A-237EE2DC46CA}",
     ""},
    {"ClS_PDF", "{E97DDF51-3140-4B6C-84BB-D1A96FEB7E14}", "{DD1EA4EE-1332-4A9F-950F-ED5B6946D22A}",
     "{9463F081-E93E-46C4-A2C0-44E3BC8B57C4}"},
    {"Cls_InputBS", "{888A0E11-5C52-4938-A60E-02D5B3D1525C}",
     "{6C46A67C-2553-44BD-87E3-60AC7D4EFB05}", "{155B74AE-4B2A-4800-8497-C5CAAF12814E}"},
    {"Cls_mulePdf", "{9AB895CB-BD81-4198-A20D-CD1FD91602F3}",
     "{638CDEDB-4A04-42C7-9796-7C885A508200}", "{AF6B531B-B092-4957-BFA7-0206A27B3712}"},
    {"ClS_FJ", "{A4C61B42-51E6-4F1C-AE34-471851428E76}", "{8816941A-523A-4FB8-8021-078C197CD417}",
     "{AE33031E-035E-4FB3-A184-683D968BD930}"},
    {"Cls_Merge", "{43A456C3-5128-46E8-B0F8-77A4A80AEDBF}",
     "{E09FB94C-7A3D-43D6-A795-F62204F0BF84}", "{114C8DC5-048C-402B-8D25-CD205E1FD6D7}"},
}};

// The identity of a class by its exact name; nullptr for a name that is none of the eight.
inline const ClassIdentity* FindClassIdentity(std::string_view name) {
  for (const auto& c : kClassIdentities) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

}  // namespace korvane::shell
