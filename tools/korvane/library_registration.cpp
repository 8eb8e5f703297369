#include "tools/korvane/library_registration.h"

#include <stdlib.h>

#include "platform/com/errors.h"
#include "platform/com/loader.h"
#include "platform/com/registry.h"
#include "platform/win32/drives.h"
#include "src/shell/class_ids.h"

namespace korvane::tool {
namespace fs = std::filesystem;

fs::path KorvaneLibraryPath() {
  if (const char* env = getenv("KORVANE_LIBRARY"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return exe.parent_path().parent_path() / "lib" / "libKorvane.so";
}

void EnsureKorvaneRegistered() {
  // A fresh prefix is laid out first, as installing the library would leave it.
  win32::SetupPrefix();
  std::error_code ec;
  fs::path library = fs::canonical(KorvaneLibraryPath(), ec);
  if (ec) {
    com::Fail(com::err::kCannotCreateObject, "ActiveX component can't create object: the library " +
                                                 KorvaneLibraryPath().string() + " is missing");
  }
  fs::path file = com::Registry::DefaultFile();
  com::Registry registry = com::Registry::Load(file);
  std::string key = std::string(com::kClassesRoot) + "\\TypeLib\\" + std::string(shell::kLibid) +
                    "\\1.0\\409\\win32";
  auto registered = registry.GetValue(key);
  bool current = registered && fs::path(*registered) == library &&
                 fs::last_write_time(file, ec) >= fs::last_write_time(library, ec) && !ec;
  // The loader opens whatever library a class key names: a Korvane class or ProgID that
  // points anywhere else is written again by registering.
  for (const auto& id : shell::kClassIdentities) {
    std::string clsid_key = std::string(com::kClassesRoot) + "\\CLSID\\" + std::string(id.clsid);
    auto server = registry.GetValue(clsid_key + "\\InprocServer32");
    auto progid =
        registry.GetValue(std::string(com::kClassesRoot) + "\\" + id.ProgId() + "\\CLSID");
    if ((server && fs::path(*server) != library) || (progid && *progid != id.clsid)) {
      current = false;
    }
  }
  if (current) return;
  com::HRESULT hr = com::CallServerEntryPoint(library.string(), "DllRegisterServer");
  if (hr != com::S_OK) {
    com::Fail(hr, "DllRegisterServer of " + library.string() + " failed");
  }
}

}  // namespace korvane::tool
