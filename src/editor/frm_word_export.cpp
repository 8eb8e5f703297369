// Saving copies and exporting the bid are built with the key-information pages and the
// PDF routes; until they are, these members of the host interface fail with a clear error
// instead of doing half the work.

#include "common/errors/automation_error.h"
#include "src/editor/frm_word.h"

namespace korvane::editor {

namespace {

[[noreturn]] void NotYetAvailable(const char* member) {
  throw AutomationError(445, std::string("Object doesn't support this action: ") + member +
                                 " is not available in this build");
}

}  // namespace

void Frm_Word::SaveAsWord(std::string& /*filename*/) {
  NotYetAvailable("SaveAsWord");
}

void Frm_Word::saveAsPDF(const std::string& /*PdfFilePath*/) {
  NotYetAvailable("saveAsPDF");
}

std::string Frm_Word::OutputBs(const std::string& /*BsFileName*/,
                               const std::string& /*OutPutName*/) {
  NotYetAvailable("OutputBs");
}

void Frm_Word::SetProject_ID(std::int32_t Project_Id) {
  ProjectId = Project_Id;
}

}  // namespace korvane::editor
