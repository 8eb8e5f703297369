#pragma once
// ModuFileOp: the path, file and field-list procedures every component calls. Paths are
// Windows paths handled as text: every search for "\" or "." is exact and case-sensitive,
// and no procedure turns "/" into "\" or changes case.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::files {

// False only when reading the modification time fails with file not found, path not
// found or device unavailable; any other failure leaves it True. A folder exists.
bool FileExist(const std::string& path);
// Up to and including the last "\"; "" without one.
std::string GetFilePath(std::string_view path);
// Before the last "." anywhere in the text, folder part included; "" without one.
std::string GetFileNoExt(std::string_view path);
// The scripting runtime's GetFileName.
std::string GetFileNameNoPathEx(const std::string& path);
// The scripting runtime's GetExtensionName.
std::string GetFileExt(const std::string& path);
// "" when the file was deleted; `path` unchanged when it was missing or would not go.
std::string DelOneFile(const std::string& path);
// Creates each missing folder along `path` when `create`, returns the path rebuilt from
// its components without a final "\". Errors of folder creation reach the caller.
std::string MakeFolderPath(const std::string& path, bool& create);

// Field lists: fields separated by text::kFieldSeparator; one leading and one trailing
// separator are ignored.
int16_t CountFields(std::string_view list);
// Field n, from 1. n outside 1..CountFields(list) fails with error 9.
std::string GetField(std::string_view list, int16_t& n);
// Every field in order, CountFields(list) of them, each as GetField gives it: one pass
// over the list instead of one per field.
std::vector<std::string> Fields(std::string_view list);

}  // namespace korvane::files
