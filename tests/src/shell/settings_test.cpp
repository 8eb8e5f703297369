#include "src/shell/settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/text/codepage.h"
#include "tests/support/temp_prefix.h"

namespace korvane::shell {
namespace {

const std::string kSettings = "C:\\Program Files\\Korvane\\SysUser.ini";

class Settings : public ::testing::Test {
 protected:
  void SetUp() override { text::SetAnsiCodePage(936); }
  void TearDown() override { text::SetAnsiCodePage(0); }
  korvane::testing::TempPrefix prefix_;
};

TEST_F(Settings, WithoutTheFileEveryKeyGivesItsDefault) {
  std::filesystem::remove(prefix_.Native(kSettings));
  EXPECT_EQ(SettingsFile(), kSettings);
  EXPECT_EQ(ZOZExportFolder(), "C:\\Temp\\ZOZExport\\");
  EXPECT_EQ(ReadSetting("AppInfo", "ProjectPath", ""), "");
  EXPECT_EQ(ReadSetting("OPEN_BID_DETAILS", "ColumuName1", "  d  "), "d");
}

TEST_F(Settings, ReadsTrimmedValuesAtEveryCall) {
  prefix_.Write(kSettings,
                "[TempDirectory]\r\nzozexport = \"  D:\\Fax\\  \"\r\n"
                "[OPEN_BID_DETAILS]\r\nColumuName1=\xB1\xA8\xBC\xDB\r\n");  // 报价 in GBK
  EXPECT_EQ(ZOZExportFolder(), "D:\\Fax\\");
  EXPECT_EQ(ReadSetting("open_bid_details", "COLUMUNAME1", ""), "\xE6\x8A\xA5\xE4\xBB\xB7");
  EXPECT_EQ(ReadSetting("OPEN_BID_DETAILS", "ColumuHeaders1", "none"), "none");
  // No cache: a changed file is read at the next call.
  prefix_.Write(kSettings, "[TempDirectory]\r\nZOZExport=E:\\Out\\\r\n");
  EXPECT_EQ(ZOZExportFolder(), "E:\\Out\\");
}

TEST_F(Settings, LongValueIsCutTo249Characters) {
  prefix_.Write(kSettings, "[AppInfo]\r\nProjectPath=" + std::string(300, 'p') + "\r\n");
  EXPECT_EQ(ReadSetting("AppInfo", "ProjectPath", ""), std::string(249, 'p'));
}

TEST_F(Settings, ComponentFolderAtADriveRootGivesTwoBackslashes) {
  setenv("KORVANE_COMPONENT_DIR", (prefix_.root() / "drive_c").c_str(), 1);
  prefix_.Write("C:\\SysUser.ini", "[TempDirectory]\r\nZOZExport=C:\\Root\\\r\n");
  EXPECT_EQ(SettingsFile(), "C:\\\\SysUser.ini");
  EXPECT_EQ(ZOZExportFolder(), "C:\\Root\\");
  unsetenv("KORVANE_COMPONENT_DIR");
}

}  // namespace
}  // namespace korvane::shell
