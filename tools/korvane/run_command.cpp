// korvane run SCRIPT|-: a script of JSON lines, one operation each, against the classes
// the registry knows; one JSON line out per operation, plus one per event and prompt.

#include <fstream>
#include <iostream>

#include "tools/korvane/command.h"
#include "tools/korvane/script_session.h"

namespace korvane::tool {
namespace {

int RunScript(const Args& args) {
  if (args.size() != 1) {
    std::cerr << "usage: korvane run SCRIPT|-\n";
    return 2;
  }
  std::ifstream file;
  if (args[0] != "-") {
    file.open(args[0]);
    if (!file) {
      std::cerr << "korvane: cannot read " << args[0] << "\n";
      return 2;
    }
  }
  std::istream& in = args[0] == "-" ? std::cin : file;
  ScriptSession session(std::cout);
  return session.RunScript(in) ? 0 : 1;
}

[[maybe_unused]] const bool registered = RegisterCommand(
    {"run", "run SCRIPT|-   run JSON-lines operations (new, call, get, put, advise, ...)",
     RunScript});

}  // namespace
}  // namespace korvane::tool
