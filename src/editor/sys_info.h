#pragma once
// The system-information control of the editor form: the platform identifier (DISPID 10)
// and the operating system's version number (DISPID 11). The desktop the library runs on
// stands for Windows XP: platform 2 (Windows NT family), version 5.1. A test or a host can
// set other values.

namespace korvane::editor {

struct SysInfo {
  short OSPlatform = 2;
  float OSVersion = 5.1f;
};

}  // namespace korvane::editor
