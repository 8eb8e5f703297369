// korvane: the command-line host. It drives Korvane's components the way a host program
// or a person would, on the embedded stand-ins.

#include <exception>
#include <iostream>

#include "common/errors/automation_error.h"
#include "tools/korvane/command.h"

int main(int argc, char** argv) {
  using korvane::tool::Commands;
  korvane::tool::Args args(argv + 1, argv + argc);
  if (args.empty() || args[0] == "help" || args[0] == "--help") {
    std::cout << "usage: korvane COMMAND [ARG...]\n";
    for (const auto& c : Commands()) std::cout << "  korvane " << c.usage << "\n";
    return args.empty() ? 2 : 0;
  }
  for (const auto& c : Commands()) {
    if (c.name != args[0]) continue;
    try {
      return c.run(korvane::tool::Args(args.begin() + 1, args.end()));
    } catch (const korvane::AutomationError& e) {
      std::cerr << "korvane: error " << e.number() << ": " << e.description() << "\n";
    } catch (const std::exception& e) {
      std::cerr << "korvane: " << e.what() << "\n";
    }
    return 1;
  }
  std::cerr << "korvane: unknown command '" << args[0] << "' (korvane help lists them)\n";
  return 2;
}
