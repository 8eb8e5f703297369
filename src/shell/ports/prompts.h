#pragma once
// Every question the library asks a person goes through here: a message box now, input
// boxes and the file dialog with the forms. The implementation answers from a script, the
// terminal, or the default button; each prompt is visible in the output.

#include <string>

namespace korvane {

// Button-and-icon codes and answers of MsgBox.
inline constexpr int vbOKOnly = 0;
inline constexpr int vbYesNoCancel = 3;
inline constexpr int vbYesNo = 4;
inline constexpr int vbCritical = 16;
inline constexpr int vbQuestion = 32;
inline constexpr int vbInformation = 64;
inline constexpr int vbOK = 1;
inline constexpr int vbCancel = 2;
inline constexpr int vbYes = 6;
inline constexpr int vbNo = 7;

class Prompts {
 public:
  virtual ~Prompts() = default;
  virtual int MsgBox(const std::string& prompt, int buttons, const std::string& title) = 0;
};

// The prompts in force; by default the non-interactive one, which prints each message
// and takes its default button.
Prompts& CurrentPrompts();
// nullptr returns to the default. The caller keeps `prompts` alive while it is set.
void SetPrompts(Prompts* prompts);

}  // namespace korvane
