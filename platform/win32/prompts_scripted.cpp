#include "platform/win32/prompts_scripted.h"

#include "common/errors/automation_error.h"

namespace korvane {

void ScriptedPrompts::Queue(const std::vector<std::string>& answers) {
  answers_.insert(answers_.end(), answers.begin(), answers.end());
}

std::optional<std::string> ScriptedPrompts::Next() {
  if (answers_.empty()) return std::nullopt;
  std::string answer = std::move(answers_.front());
  answers_.pop_front();
  return answer;
}

void ScriptedPrompts::Record(PromptRecord record) {
  records_.push_back(record);
  if (listener_) listener_(records_.back());
}

int ScriptedPrompts::MsgBox(const std::string& prompt, int buttons, const std::string& title) {
  PromptRecord record{"msgbox", title, prompt, buttons, "", false};
  int answer = DefaultAnswer(buttons);
  if (auto given = Next()) {
    int named = AnswerFromName(*given);
    MsgBoxButtons offered = ButtonsOf(buttons);
    bool fits = false;
    for (int i = 0; i < offered.count; ++i) fits = fits || offered.answers[i] == named;
    if (!fits) {
      record.answer = *given;
      Record(record);
      throw AutomationError(vberr::kInvalidProcedureCall,
                            "the answer \"" + *given + "\" is not a button of message box " +
                                std::to_string(buttons) + " \"" + title + "\"");
    }
    answer = named;
    record.from_queue = true;
  }
  record.answer = AnswerName(answer);
  Record(record);
  return answer;
}

std::string ScriptedPrompts::InputBox(const std::string& prompt, const std::string& title,
                                      const std::string& default_text) {
  PromptRecord record{"inputbox", title, prompt, std::nullopt, default_text, false};
  if (auto given = Next()) {
    record.answer = AnswerFromName(*given) == vbCancel ? "" : *given;
    record.from_queue = true;
  }
  Record(record);
  return record.answer;
}

std::string ScriptedPrompts::ShowOpen(const FileDialogRequest& request) {
  PromptRecord record{"filedialog",
                      request.title.empty() ? "打开" : request.title,
                      request.filter,
                      std::nullopt,
                      "",
                      false};
  if (auto given = Next()) {
    record.answer = AnswerFromName(*given) == vbCancel ? "" : *given;
    record.from_queue = true;
  }
  Record(record);
  return record.answer;
}

}  // namespace korvane
