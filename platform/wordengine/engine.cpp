#include "platform/wordengine/engine.h"

#include <algorithm>

#include "platform/wordengine/encryption_package.h"
#include "platform/wordengine/html_import.h"
#include "platform/wordengine/numbering.h"
#include "platform/wordengine/pdfmaker.h"
#include "platform/wordengine/printers.h"

namespace wordengine {
namespace {

// Pages end only at explicit page breaks and new-page section breaks; a line is a
// paragraph. Good enough for the automation layer until real layout exists.
class BreakLayout : public Layout {
 public:
  long PageOf(const Model& m, Pos p) override {
    long page = 1;
    p = std::clamp<Pos>(p, 0, m.Length());
    for (Pos i = 0; i < p && i < m.Length(); ++i)
      if (m.text[i] == kPageBreak) ++page;
    return page;
  }
  long Pages(const Model& m) override { return PageOf(m, m.Length()); }
  double TopOf(const Model& m, Pos p) override { return m.SectionAt(p).top; }
  Pos LineUp(const Model& m, Pos p) override {
    const auto& ps = m.Paragraphs();
    std::size_t i = m.ParagraphIndexAt(p);
    if (i == 0) return ps[0].start;
    Pos column = p - ps[i].start;
    const auto& up = ps[i - 1];
    return up.start + std::min(column, up.mark - up.start);
  }
  Pos LineDown(const Model& m, Pos p) override {
    const auto& ps = m.Paragraphs();
    std::size_t i = m.ParagraphIndexAt(p);
    if (i + 1 >= ps.size()) return ps.back().mark;
    Pos column = p - ps[i].start;
    const auto& down = ps[i + 1];
    return down.start + std::min(column, down.mark - down.start);
  }
  std::string ListString(const Model& m, const ParagraphSpan& paragraph) override {
    return ListStringOf(m, paragraph);
  }
};

bool available = true;

}  // namespace

std::shared_ptr<WindowHost> DesktopWindowHost();
std::shared_ptr<Layout> MakePageLayout();  // layout_engine.h

EngineHooks& Hooks() {
  static EngineHooks hooks{MakePageLayout(),
                           DesktopWindowHost(),
                           PrintDocument,
                           ConvertWithPdfMaker,
                           ImportHtml,
                           [](const std::string& package, const std::string& password) {
                             return EncryptPackage(package, password);
                           }};
  return hooks;
}

void SetWordAvailable(bool a) {
  available = a;
}
bool WordAvailable() {
  return available;
}

std::vector<std::string>& InstalledPrinters() {
  static std::vector<std::string> printers = DefaultInstalledPrinters();
  return printers;
}

}  // namespace wordengine
