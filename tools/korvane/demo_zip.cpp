// Demo step: the sample files of samples/zip packed with FileZip.ZipfileEx and unpacked
// with FileZip.UnzipFileEx, with the names each reports.

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/text/field_separator.h"
#include "common/text/vb_strings.h"
#include "platform/win32/drives.h"
#include "src/files/file_zip.h"
#include "tools/korvane/command.h"

namespace korvane::tool {
namespace {

namespace fs = std::filesystem;

fs::path SampleFolder() {
  const char* source = getenv("KORVANE_SOURCE_DIR");
  return fs::path(source && *source ? source : KORVANE_SOURCE_DIR) / "samples" / "zip";
}

fs::path NativeOf(const std::string& windows_path) {
  const auto native = win32::ToNative(windows_path);
  if (native.error != 0) throw std::runtime_error("path does not map: " + windows_path);
  return native.path;
}

std::string Shown(const std::string& list) {
  return vb::Replace(list, text::kFieldSeparator, " | ");
}

void CheckStatus(const char* member, int32_t status) {
  if (status != 0)
    throw std::runtime_error(std::string(member) + " returned " + std::to_string(status));
}

void RunZipDemo(DemoContext& context) {
  const std::string folder = "C:\\demo\\zip\\";
  const fs::path native = NativeOf(folder);
  fs::create_directories(native);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(SampleFolder())) {
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  }
  if (names.empty()) throw std::runtime_error("no sample files in " + SampleFolder().string());
  std::sort(names.begin(), names.end());
  std::string files;
  for (const std::string& name : names) {
    fs::copy_file(SampleFolder() / name, native / name, fs::copy_options::overwrite_existing);
    files += folder + name + std::string(text::kFieldSeparator);
  }
  context.out << "sample files: " << Shown(files) << "\n";

  files::FileZip zip;
  std::string archive = folder + "samples.zip", zipped;
  CheckStatus("ZipfileEx", zip.ZipfileEx(files, archive, zipped));
  context.out << "ZipfileEx " << archive << "\n  zippedfiles: " << Shown(zipped) << "\n";

  std::string target = folder + "unzipped\\", unzipped, sourceinfo;
  CheckStatus("UnzipFileEx", zip.UnzipFileEx(archive, target, unzipped, sourceinfo));
  context.out << "UnzipFileEx into " << target << "\n  unzippedfiles: " << Shown(unzipped)
              << "\n  sourceinfo: " << Shown(sourceinfo) << "\n";
}

[[maybe_unused]] const bool registered = RegisterDemoStep({70, "Zip archives", RunZipDemo});

}  // namespace
}  // namespace korvane::tool
