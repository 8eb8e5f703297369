// Demo step: the attachment toolbar as a host uses it. A host window, Korvane.ClS_FJ
// created through the registry, its form shown inside the host window, its three buttons
// clicked as a person clicks them, the events printed as the host receives them; then
// Init(True) for the root node and the same clicks again, of which only "增加附件" still
// raises an event.

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/korvane/command.h"
#include "tools/korvane/script_session.h"

namespace korvane::tool {
namespace {

using json = nlohmann::ordered_json;

struct Step {
  const char* says;  // what the host or the person does
  json op;
};

json Click(const char* caption) {
  return {{"op", "click"}, {"window", "host"}, {"caption", caption}};
}

void RunAttachmentsDemo(DemoContext& context) {
  const json is_root = true;
  const Step steps[] = {
      {"the host opens its window",
       {{"op", "window"}, {"as", "host"}, {"width", 480}, {"height", 120}}},
      {"the host creates Korvane.ClS_FJ",
       {{"op", "new"}, {"progid", "Korvane.ClS_FJ"}, {"as", "fj"}}},
      {"the host connects to its events", {{"op", "advise"}, {"obj", "fj"}}},
      {"the host shows the toolbar inside its window",
       {{"op", "call"}, {"obj", "fj"}, {"member", "Show"}, {"args", {false, {{"hwnd", "host"}}}}}},
      {"a person clicks 打开附件", Click("打开附件")},
      {"a person clicks 增加附件", Click("增加附件")},
      {"a person clicks 删除附件", Click("删除附件")},
      {"the host selects the root node: Init(True)",
       {{"op", "call"}, {"obj", "fj"}, {"member", "Init"}, {"args", {is_root}}}},
      {"a person clicks 打开附件 (disabled: no event)", Click("打开附件")},
      {"a person clicks 增加附件", Click("增加附件")},
      {"a person clicks 删除附件 (disabled: no event)", Click("删除附件")},
      {"the host hides the toolbar", {{"op", "call"}, {"obj", "fj"}, {"member", "Hide"}}},
  };
  ScriptSession session(context.out);
  for (const auto& step : steps) {
    context.out << "-- " << step.says << "\n";
    if (!session.Run(step.op)) throw std::runtime_error(std::string("failed: ") + step.says);
  }
}

[[maybe_unused]] const bool registered =
    RegisterDemoStep({30, "Attachment toolbar in a host window", RunAttachmentsDemo});

}  // namespace
}  // namespace korvane::tool
