#include "platform/wordengine/engine.h"

#include "platform/wordengine/encryption_package.h"
#include "platform/wordengine/html_import.h"
#include "platform/wordengine/pdfmaker.h"
#include "platform/wordengine/printers.h"

namespace wordengine {
namespace {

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
