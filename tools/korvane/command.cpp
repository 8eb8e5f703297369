#include "tools/korvane/command.h"

#include <algorithm>

namespace korvane::tool {

namespace {
std::vector<Command>& CommandTable() {
  static std::vector<Command> table;
  return table;
}
std::vector<DemoStep>& DemoTable() {
  static std::vector<DemoStep> table;
  return table;
}
}  // namespace

bool RegisterCommand(Command command) {
  CommandTable().push_back(std::move(command));
  return true;
}

bool RegisterDemoStep(DemoStep step) {
  auto& table = DemoTable();
  table.push_back(std::move(step));
  std::stable_sort(table.begin(), table.end(),
                   [](const DemoStep& a, const DemoStep& b) { return a.order < b.order; });
  return true;
}

const std::vector<Command>& Commands() { return CommandTable(); }
const std::vector<DemoStep>& DemoSteps() { return DemoTable(); }

}  // namespace korvane::tool
