#include "src/editor/open_word.h"

namespace korvane::editor {

namespace {

// The editor's surface: hiding closes the document, with the save prompt, first.
class EditorSurface final : public shell::WindowClassSurface {
 public:
  explicit EditorSurface(Frm_Word& form) : WindowClassSurface(form), form_(form) {}

 protected:
  void BeforeHide() override { form_.CloseDoc(); }

 private:
  Frm_Word& form_;
};

}  // namespace

OpenWord::OpenWord()
    : FrmWord_(std::make_unique<Frm_Word>()), surface_(std::make_unique<EditorSurface>(*FrmWord_)) {
  FrmWord_->Load();
}

OpenWord::~OpenWord() {
  surface_.reset();
  FrmWord_->Unload();
}

void OpenWord::Init(std::int32_t /*Project_Id*/, std::int16_t /*ORI_MODE*/) {}

void OpenWord::FrmInit(const std::string& NodeKey, std::int16_t ORI_MODE,
                       const std::string& Bs_Name, std::int16_t Bs_Type) {
  FrmWord_->FrmInit(NodeKey, ORI_MODE, Bs_Name, Bs_Type);
}

void OpenWord::CloseFrm() {
  FrmWord_->Unload();
}

}  // namespace korvane::editor
