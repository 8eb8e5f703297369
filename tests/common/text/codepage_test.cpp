#include "common/text/codepage.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "common/errors/automation_error.h"

namespace korvane::text {
namespace {

TEST(CodePage, ConvertsBothWays) {
  struct Case {
    int codepage;
    std::string utf8, bytes;
  };
  const Case cases[] = {
      {936, "\xE4\xB8\xAD\xE6\x96\x87.ini", "\xD6\xD0\xCE\xC4.ini"},  // 中文
      {936, "\xE2\x82\xAC", "\x80"},                                  // the euro sign
      {1252, "caf\xC3\xA9 \xE2\x82\xAC", "caf\xE9 \x80"},
      {1252, "\xC2\x81", "\x81"},  // unassigned byte passes through
      {437, "\xC3\xA9\xE2\x94\x80", "\x82\xC4"},
      {65001, "\xE4\xB8\xAD", "\xE4\xB8\xAD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToCodePage(c.utf8, c.codepage), c.bytes) << c.codepage << " " << c.utf8;
    EXPECT_EQ(CodePageToUtf8(c.bytes, c.codepage), c.utf8) << c.codepage << " " << c.utf8;
  }
}

TEST(CodePage, UnmappableBecomesQuestionMarkAndUnreadableReplacement) {
  // A character GBK lacks, between readable ones.
  EXPECT_EQ(Utf8ToCodePage("a\xF0\x9F\x98\x80"
                           "b\xE4\xB8\xAD",
                           936),
            "a?b\xD6\xD0");
  EXPECT_EQ(Utf8ToCodePage("\xE4\xB8\xAD", 1252), "?");
  EXPECT_EQ(Utf8ToCodePage("x\xFF", 936), "x?");  // invalid UTF-8 in: a replacement, then '?'
  // A byte GBK cannot read, and a lead byte cut off at the end.
  EXPECT_EQ(CodePageToUtf8("\xFF"
                           "a",
                           936),
            "\xEF\xBF\xBD"
            "a");
  EXPECT_EQ(CodePageToUtf8("a\xD6", 936), "a\xEF\xBF\xBD");
  EXPECT_EQ(CodePageToUtf8("\xE4\xB8", 65001), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(CodePage, LongTextGrowsTheBuffer) {
  std::string utf8;
  std::string gbk;
  for (int i = 0; i < 5000; ++i) {
    utf8 +=
        "\xE4\xB8\xAD"
        "a";
    gbk +=
        "\xD6\xD0"
        "a";
  }
  EXPECT_EQ(Utf8ToCodePage(utf8, 936), gbk);
  EXPECT_EQ(CodePageToUtf8(gbk, 936), utf8);
}

TEST(CodePage, SettingComesFromEnvironmentOrOverride) {
  unsetenv("KORVANE_CODEPAGE");
  SetAnsiCodePage(0);
  EXPECT_EQ(AnsiCodePage(), 936);
  EXPECT_EQ(ToAnsi("\xE4\xB8\xAD"), "\xD6\xD0");
  setenv("KORVANE_CODEPAGE", "1252", 1);
  EXPECT_EQ(AnsiCodePage(), 1252);
  EXPECT_EQ(FromAnsi("\xE9"), "\xC3\xA9");
  setenv("KORVANE_CODEPAGE", "junk", 1);
  EXPECT_EQ(AnsiCodePage(), 936);
  SetAnsiCodePage(65001);
  EXPECT_EQ(AnsiCodePage(), 65001);
  SetAnsiCodePage(0);
  unsetenv("KORVANE_CODEPAGE");
  EXPECT_EQ(AnsiCodePage(), 936);
}

TEST(CodePage, UnknownCodePageIsAnError) {
  EXPECT_THROW(Utf8ToCodePage("\xC3\xA9", 12345), AutomationError);
  EXPECT_THROW(CodePageToUtf8("\xE9", 12345), AutomationError);
}

TEST(CodePage, ConvertersAreIndependentPerThread) {
  std::string a, b;
  std::thread t([&] { a = Utf8ToCodePage("\xE4\xB8\xAD", 936); });
  b = Utf8ToCodePage("\xE4\xB8\xAD", 936);
  t.join();
  EXPECT_EQ(a, b);
}

}  // namespace
}  // namespace korvane::text
