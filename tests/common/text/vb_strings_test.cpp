#include "common/text/vb_strings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "common/errors/automation_error.h"
#include "tests/support/error_of.h"

namespace korvane::vb {
namespace {

// "中" is one unit, "😀" a surrogate pair of two.
const std::string kMixed =
    "a\xE4\xB8\xAD\xF0\x9F\x98\x80"
    "b";  // a 中 😀 b: 5 units
const std::string kReplacement = "\xEF\xBF\xBD";

using korvane::testing::ErrorOf;

TEST(VbStrings, CountsAndCutsInUtf16Units) {
  EXPECT_EQ(Len(kMixed), 5);
  EXPECT_EQ(Left(kMixed, 2), "a\xE4\xB8\xAD");
  EXPECT_EQ(Left(kMixed, 99), kMixed);
  EXPECT_EQ(Right(kMixed, 3),
            "\xF0\x9F\x98\x80"
            "b");
  EXPECT_EQ(Mid(kMixed, 2, 1), "\xE4\xB8\xAD");
  EXPECT_EQ(Mid(kMixed, 5), "b");
  EXPECT_EQ(Mid(kMixed, 6), "");
  EXPECT_EQ(Mid(kMixed, 2, 0), "");
  // Cutting a surrogate pair in half leaves a lone surrogate, which comes back replaced.
  EXPECT_EQ(Left(kMixed, 3), "a\xE4\xB8\xAD" + kReplacement);
  EXPECT_EQ(Mid(kMixed, 4), kReplacement + "b");
  EXPECT_EQ(Right(kMixed, 2), kReplacement + "b");
}

TEST(VbStrings, BadArgumentsRaiseError5) {
  const std::function<void()> calls[] = {
      [] { Left("abc", -1); },
      [] { Right("abc", -1); },
      [] { Mid("abc", 0); },
      [] { Mid("abc", 1, -1); },
      [] { InStr(0, "abc", "a"); },
      [] { InStrRev("abc", "a", 0); },
      [] { InStrRev("abc", "a", -2); },
  };
  for (const auto& call : calls) EXPECT_EQ(ErrorOf(call), vberr::kInvalidProcedureCall);
}

TEST(VbStrings, InStrFindsUnitPositions) {
  struct Case {
    long start;
    std::string s, find;
    Compare cmp;
    long expected;
  };
  const Case cases[] = {
      {1, kMixed, "b", Compare::Binary, 5},
      {1, kMixed, "\xF0\x9F\x98\x80", Compare::Binary, 3},
      {1, "abcabc", "c", Compare::Binary, 3},
      {4, "abcabc", "c", Compare::Binary, 6},
      {7, "abcabc", "c", Compare::Binary, 0},
      {1, "abc", "B", Compare::Binary, 0},
      {1, "abc", "B", Compare::Text, 2},
      {1, "\xC3\xA9t\xC3\xA9", "\xC3\x89T", Compare::Text, 1},  // été / ÉT
      {4, "abc", "", Compare::Binary, 4},  // empty find gives start up to Len + 1
      {5, "abc", "", Compare::Binary, 0},
      {1, "", "", Compare::Binary, 0},
      {1, "", "a", Compare::Binary, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InStr(c.start, c.s, c.find, c.cmp), c.expected)
        << c.start << " '" << c.s << "' '" << c.find << "'";
  }
  EXPECT_EQ(InStr("xyz", "z"), 3);
}

TEST(VbStrings, InStrRevSearchesWithinTheFirstStartUnits) {
  struct Case {
    std::string s, find;
    long start;
    long expected;
  };
  const Case cases[] = {
      {"abcabc", "abc", -1, 4}, {"abcabc", "abc", 5, 1}, {"abcabc", "abc", 6, 4},
      {"abcabc", "abc", 2, 0},  {"abcabc", "x", -1, 0},  {"abc", "", 2, 2},
      {"abc", "a", 4, 0},       {"", "", -1, 0},         {kMixed, "b", -1, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(InStrRev(c.s, c.find, c.start), c.expected)
        << "'" << c.s << "' '" << c.find << "' " << c.start;
  }
  EXPECT_EQ(InStrRev("a.B.b", "b", -1, Compare::Text), 5);
}

TEST(VbStrings, ReplaceLeftToRightWithoutOverlap) {
  EXPECT_EQ(Replace("aaaa", "aa", "b"), "bb");
  EXPECT_EQ(Replace("a.b.c", ".", "~tmp."), "a~tmp.b~tmp.c");
  EXPECT_EQ(Replace("abc", "", "x"), "abc");
  EXPECT_EQ(Replace("", "a", "x"), "");
  EXPECT_EQ(Replace("aXbxc", "x", "-"), "aXb-c");
  EXPECT_EQ(Replace("aXbxc", "x", "-", Compare::Text), "a-b-c");
  EXPECT_EQ(Replace("\xC3\x89t\xC3\xA9", "\xC3\xA9", "e", Compare::Text), "ete");
}

TEST(VbStrings, CaseFollowsWindows) {
  EXPECT_EQ(UCase("abc\xC3\xA9\xC3\xBF\xCF\x83\xD0\xB4\xEF\xBD\x81"),
            "ABC\xC3\x89\xC5\xB8\xCE\xA3\xD0\x94\xEF\xBC\xA1");  // é ÿ σ д ａ
  EXPECT_EQ(LCase("ABC\xC3\x89\xCE\xA3\xD0\x94"), "abc\xC3\xA9\xCF\x83\xD0\xB4");
  EXPECT_EQ(UCase("\xC3\x9F"), "\xC3\x9F");  // ß has no one-to-one upper case
  EXPECT_EQ(UCase("\xE4\xB8\xAD-x"), "\xE4\xB8\xAD-X");
  EXPECT_TRUE(EqualsNoCase("AppInfo", "APPINFO"));
  EXPECT_TRUE(EqualsNoCase("r\xC3\xA9sum\xC3\xA9", "R\xC3\x89SUM\xC3\x89"));
  EXPECT_FALSE(EqualsNoCase("abc", "abcd"));
  EXPECT_FALSE(EqualsNoCase("strasse",
                            "stra\xC3\x9F"
                            "e"));
  // Windows' ordinal ignore-case does not fold dotless i or long s into ASCII.
  EXPECT_FALSE(EqualsNoCase("\xC4\xB1", "I"));
  EXPECT_FALSE(EqualsNoCase("\xC5\xBF", "S"));
  EXPECT_EQ(UpperChar(U'\u00E9'), U'\u00C9');
  EXPECT_EQ(UpperChar(U'\U00010428'), U'\U00010428');  // outside the BMP: unchanged
}

TEST(VbStrings, TrimRemovesSpacesOnly) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim(" a  "), " a");
  EXPECT_EQ(Trim("\ta\t"), "\ta\t");
  EXPECT_EQ(Trim("   "), "");
}

TEST(VbStrings, ValReadsTheLongestNumericPrefix) {
  struct Case {
    std::string s;
    double expected;
  };
  const Case cases[] = {
      {"", 0},
      {"abc", 0},
      {"  42abc", 42},
      {" \t\n-17", -17},
      {"1 2 3", 123},
      {"1 615 198th Street", 1615198},
      {"3.14.15", 3.14},
      {".5", 0.5},
      {"-.5e1", -5},
      {"+7", 7},
      {"1e3", 1000},
      {"1D2", 100},
      {"2.5e-1x", 0.25},
      {"1e", 1},
      {"1e+", 1},
      {"12,5", 12},
      {"&HFF", 255},
      {"&hff", 255},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&H10000", 65536},
      {"&HFFFFFFFF", -1},
      {"&O17", 15},
      {"&O8", 0},
      {"&H", 0},
      {"&X1", 0},
      {"1e-400", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.s), c.expected) << "'" << c.s << "'";
  EXPECT_EQ(ErrorOf([] { Val("1e400"); }), vberr::kOverflow);
  EXPECT_EQ(ErrorOf([] { Val("&H100000000"); }), vberr::kOverflow);
}

TEST(VbStrings, ConversionsRoundHalfToEven) {
  struct Case {
    double v;
    int32_t expected;
  };
  const Case cases[] = {{0.5, 0},   {1.5, 2},    {2.5, 2},    {-0.5, 0},       {-1.5, -2},
                        {-2.5, -2}, {2.4999, 2}, {2.5001, 3}, {32767.4, 32767}};
  for (const auto& c : cases) {
    EXPECT_EQ(CInt(c.v), c.expected) << c.v;
    EXPECT_EQ(CLng(c.v), c.expected) << c.v;
  }
  EXPECT_EQ(CInt(-32768.5), -32768);
  EXPECT_EQ(CLng(2147483647.4), 2147483647);
  const std::function<void()> overflows[] = {
      [] { CInt(32767.5); }, [] { CInt(-32769); },       [] { CLng(2147483647.5); },
      [] { CLng(-3e9); },    [] { CInt(std::nan("")); },
  };
  for (const auto& call : overflows) EXPECT_EQ(ErrorOf(call), vberr::kOverflow);
}

}  // namespace
}  // namespace korvane::vb
