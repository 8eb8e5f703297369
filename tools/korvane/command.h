#pragma once
// The korvane host's sub-commands and demo steps. Each lives in a file of its own and
// registers itself, so that a new subsystem adds a file and touches nothing else.

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace korvane::tool {

using Args = std::vector<std::string>;

struct Command {
  std::string name;   // "demo", "doc", "run"
  std::string usage;  // one line for the help text
  std::function<int(const Args&)> run;
};

struct DemoContext {
  std::filesystem::path output;  // native folder that keeps the demo's outputs
  std::ostream& out;
};

struct DemoStep {
  int order;          // steps run in ascending order
  std::string title;
  std::function<void(DemoContext&)> run;  // throws on failure
};

bool RegisterCommand(Command command);
bool RegisterDemoStep(DemoStep step);
const std::vector<Command>& Commands();
const std::vector<DemoStep>& DemoSteps();

}  // namespace korvane::tool
