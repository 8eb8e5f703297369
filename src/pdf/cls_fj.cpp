#include "src/pdf/cls_fj.h"

namespace korvane::pdf {

namespace {
// The handler is copied first: the host may replace it, or release this object, from
// inside the event.
void Raise(const std::function<void()>& event) {
  if (!event) return;
  auto handler = event;
  handler();
}
}  // namespace

ClS_FJ::ClS_FJ() : FrmFj_(std::make_unique<Frm_FJ>()) {
  FrmFj_->OpenSelectFj = [this] { Raise(OpenSelectFj); };
  FrmFj_->AddOneFj = [this] { Raise(AddOneFj); };
  FrmFj_->DeleteSelectFj = [this] { Raise(DeleteSelectFj); };
  FrmFj_->Load();
}

ClS_FJ::~ClS_FJ() {
  FrmFj_->Unload();
}

void ClS_FJ::Init(bool& IsRooNode) {
  FrmFj_->Init(IsRooNode);
}

void ClS_FJ::CloseFrm() {
  FrmFj_->Unload();
}

}  // namespace korvane::pdf
