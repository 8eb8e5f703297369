#pragma once
// The seams of the word processor: what the automation layer asks of layout, printing,
// file import and the desktop window system. The defaults here are honest stand-ins:
// a layout that knows only explicit page breaks, no printer driver, no HTML import, no
// windows. The layout and output work replaces them.

#include <functional>
#include <memory>
#include <string>

#include "platform/wordengine/model.h"
#include "src/shell/ports/word/application.h"

namespace wordengine {

class Layout {
 public:
  virtual ~Layout() = default;
  virtual long PageOf(const Model& m, Pos p) = 0;  // from 1
  virtual long Pages(const Model& m) = 0;
  virtual double TopOf(const Model& m, Pos p) = 0;  // points from the page's top edge
  // The position one line above / below p, keeping the column where it can.
  virtual Pos LineUp(const Model& m, Pos p) = 0;
  virtual Pos LineDown(const Model& m, Pos p) = 0;
  virtual std::string ListString(const Model& m, const ParagraphSpan& paragraph) = 0;
};

// Top-level windows of class "OpusApp" in the desktop window system.
class WindowHost {
 public:
  virtual ~WindowHost() = default;
  virtual long Create(const std::string& caption, bool visible) = 0;  // a window handle
  virtual void SetCaption(long hwnd, const std::string& caption) = 0;
  virtual void Show(long hwnd, bool visible) = 0;
  virtual void Destroy(long hwnd) = 0;
};

struct EngineHooks {
  std::shared_ptr<Layout> layout;       // never empty
  std::shared_ptr<WindowHost> windows;  // may be empty
  // PrintOut on the printer selected: model, document's full name, printer name, and
  // PrintOut's named arguments.
  std::function<void(const Model&, const std::string&, const std::string&,
                     const korvane::word::PrintOutOptions&)>
      print;
  // The "PDFMaker 7.0" bar's first button: model, document's full name.
  std::function<void(const Model&, const std::string&)> pdf_maker;
  // InsertFile for a file that is not a .docx package (an HTML fragment).
  std::function<Fragment(const std::string& bytes, const Model& into)> import_other;
  // Writes a package with an open password (an encrypted package); empty: refused.
  std::function<std::string(const std::string& package, const std::string& password)> encrypt;
};

EngineHooks& Hooks();
// Whether "Word is installed": CreateWordApplication fails with 429 when it is not.
void SetWordAvailable(bool available);
bool WordAvailable();
// The printers FilePrintSetup accepts; "Fax Printer" by default.
std::vector<std::string>& InstalledPrinters();

}  // namespace wordengine
