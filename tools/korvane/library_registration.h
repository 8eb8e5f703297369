#pragma once
// The host registers Korvane's library in the prefix's registry on first use, so that a
// fresh prefix (or a rebuilt library) works without a separate registration step. The
// library is KORVANE_LIBRARY when set, otherwise libKorvane.so in the lib folder next to
// the program's bin folder.

#include <filesystem>

namespace korvane::tool {

std::filesystem::path KorvaneLibraryPath();
// Lays out a new prefix (SetupPrefix), then registers the library when the registry does not name
// it, names another file, or is older than the library. Failures are AutomationErrors.
void EnsureKorvaneRegistered();

}  // namespace korvane::tool
