// korvane call PROGID MEMBER [ARG...]: creates one object, calls one member and prints
// {"result":...,"byref":[...]}. An argument that reads as JSON is that value, any other a
// text ("C:\a\b.doc" needs no quotes).

#include <iostream>

#include <nlohmann/json.hpp>

#include "tools/korvane/command.h"
#include "tools/korvane/script_session.h"
#include "tools/korvane/variant_json.h"

namespace korvane::tool {
namespace {

int RunCall(const Args& args) {
  if (args.size() < 2) {
    std::cerr << "usage: korvane call PROGID MEMBER [ARG...]\n";
    return 2;
  }
  json values = json::array();
  for (std::size_t i = 2; i < args.size(); ++i) {
    bool too_deep = false;
    json value = ParseJson(args[i], &too_deep);
    if (too_deep) {
      std::cerr << "korvane: argument " << i - 1 << " nests deeper than " << kMaxJsonDepth
                << " levels\n";
      return 2;
    }
    values.push_back(value.is_discarded() ? json(args[i]) : value);
  }
  ScriptSession session(std::cout);
  // The object's creation prints nothing unless it fails.
  if (!session.Run({{"op", "new"}, {"progid", args[0]}, {"as", "object"}}, false)) return 1;
  return session.Run({{"op", "call"}, {"obj", "object"}, {"member", args[1]}, {"args", values}})
             ? 0
             : 1;
}

[[maybe_unused]] const bool registered = RegisterCommand(
    {"call", "call PROGID MEMBER [ARG...]   create an object, call one member, print the result",
     RunCall});

}  // namespace
}  // namespace korvane::tool
