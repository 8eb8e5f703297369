#include "src/pdf/frm_fj.h"

namespace korvane::pdf {

namespace {
constexpr int kBarHeight = 600;
}

Frm_FJ::Frm_FJ() : forms::Form("Frm_FJ") {
  SetCaption("附件");
  Move(0, 0, 4800, 1200);
  for (int i = 1; i <= 8; ++i) ImageList1.Add("IMG" + std::to_string(i));
  CoolBar1.Move(0, 0, 4800, kBarHeight);
  CoolBar1.AddBand(tlbMain);
  tlbMain.SetImageList(&ImageList1);
  tlbMain.AddButton("OpenFj", "打开附件", forms::tbrDefault, "IMG1");
  tlbMain.AddButton("AddFj", "增加附件", forms::tbrDefault, "IMG2");
  tlbMain.AddButton("DleteFj", "删除附件", forms::tbrDefault, "IMG3");
  tlbMain.OnButtonClick = [this](forms::Button& button) { tlbMain_ButtonClick(button); };
}

void Frm_FJ::Init(bool& IsRooNode) {
  tlbMain.Buttons("OpenFj").SetEnabled(!IsRooNode);
  tlbMain.Buttons("DleteFj").SetEnabled(!IsRooNode);
}

void Frm_FJ::OnResize() {
  // The cool bar is aligned to the top of the form.
  CoolBar1.Move(0, 0, ScaleWidth(), CoolBar1.Height());
}

void Frm_FJ::tlbMain_ButtonClick(forms::Button& button) {
  const std::string& key = button.Key();
  std::function<void()> event;
  if (key == "OpenFj") {
    event = OpenSelectFj;
  } else if (key == "AddFj") {
    event = AddOneFj;
  } else if (key == "DleteFj") {
    event = DeleteSelectFj;
  }
  if (event) event();
}

}  // namespace korvane::pdf
