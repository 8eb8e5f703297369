#include "platform/win32/prompts_terminal.h"

#include <string>

namespace korvane {

int TerminalPrompts::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  MsgBoxButtons offered = ButtonsOf(buttons);
  int fallback = DefaultAnswer(buttons);
  for (;;) {
    out_ << "== " << title << " ==\n" << prompt << "\n[";
    for (int i = 0; i < offered.count; ++i) {
      out_ << (i ? "/" : "") << AnswerName(offered.answers[i])
           << (offered.answers[i] == fallback ? "*" : "");
    }
    out_ << "] " << std::flush;
    std::string line;
    if (!std::getline(in_, line) || line.empty()) return fallback;
    int named = AnswerFromName(line);
    // A first letter is enough when it names one button.
    if (!named) {
      for (int i = 0; i < offered.count; ++i) {
        char first = AnswerName(offered.answers[i])[0];
        if (line.size() == 1 && (line[0] == first || line[0] == first + ('a' - 'A'))) {
          named = offered.answers[i];
        }
      }
    }
    for (int i = 0; i < offered.count; ++i) {
      if (offered.answers[i] == named) return named;
    }
    out_ << "(not one of the buttons)\n";
  }
}

std::string TerminalPrompts::InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& default_text) {
  out_ << "== " << title << " ==\n" << prompt << "\n[" << default_text << "] " << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return "";
  return line.empty() ? default_text : line;
}

std::string TerminalPrompts::ShowOpen(const FileDialogRequest& request) {
  out_ << "== " << (request.title.empty() ? "打开" : request.title) << " ==\n"
       << request.filter << "\nfile: " << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return "";
  return line;
}

}  // namespace korvane
