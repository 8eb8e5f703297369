// The prompts in force, and the non-interactive default: it prints each message box and
// takes its default button, so that nothing is asked and nothing is hidden.

#include "src/shell/ports/prompts.h"

#include <iostream>

namespace korvane {
namespace {

class DefaultPrompts final : public Prompts {
 public:
  int MsgBox(const std::string& prompt, int buttons, const std::string& title) override {
    int answer = DefaultAnswer(buttons);
    std::cerr << "[msgbox " << buttons << "] " << title << ": " << prompt << " -> "
              << AnswerName(answer) << "\n";
    return answer;
  }

 private:
  static int DefaultAnswer(int buttons) {
    switch (buttons & 0x0F) {
      case 1: return vbOK;      // OK / Cancel
      case 2: return 3;         // Abort / Retry / Ignore: Abort
      case 3: return vbYes;     // Yes / No / Cancel
      case 4: return vbYes;     // Yes / No
      case 5: return 4;         // Retry / Cancel: Retry
      default: return vbOK;
    }
  }
  static const char* AnswerName(int answer) {
    switch (answer) {
      case vbOK: return "OK";
      case vbCancel: return "Cancel";
      case vbYes: return "Yes";
      case vbNo: return "No";
      default: return "other";
    }
  }
};

Prompts* current = nullptr;

}  // namespace

Prompts& CurrentPrompts() {
  static DefaultPrompts fallback;
  return current ? *current : fallback;
}

void SetPrompts(Prompts* prompts) { current = prompts; }

}  // namespace korvane
