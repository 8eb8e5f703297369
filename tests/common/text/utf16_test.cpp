#include "common/text/utf16.h"

#include <gtest/gtest.h>

namespace korvane::text {
namespace {

TEST(Utf16, RoundTripsEveryPlane) {
  const std::string text = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80z";  // a é 中 😀 z
  const std::u16string wide = Utf8ToUtf16(text);
  EXPECT_EQ(wide, (std::u16string{u'a', 0xE9, 0x4E2D, 0xD83D, 0xDE00, u'z'}));
  EXPECT_EQ(Utf16Length(text), wide.size());
  EXPECT_EQ(Utf16ToUtf8(wide), text);
}

TEST(Utf16, InvalidBytesBecomeOneReplacementEach) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  const Case cases[] = {
      {"\xFF", u"\uFFFD"},
      {"a\xE4\xB8", u"a\uFFFD\uFFFD"},                    // cut-off sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // encoded surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
      {"\x80z", u"\uFFFDz"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.expected) << c.bytes;
    EXPECT_EQ(Utf16Length(c.bytes), c.expected.size()) << c.bytes;
  }
}

TEST(Utf16, LoneSurrogatesBecomeReplacement) {
  EXPECT_EQ(Utf16ToUtf8(std::u16string{u'a', 0xD83D}), "a\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(std::u16string{0xDE00, u'b'}),
            "\xEF\xBF\xBD"
            "b");
}

TEST(Utf16, DecodeAdvancesByCharacter) {
  const std::string text = "\xE4\xB8\xAD\xFFx";
  std::size_t pos = 0;
  EXPECT_EQ(DecodeUtf8(text, pos), U'\u4E2D');
  EXPECT_EQ(pos, 3u);
  EXPECT_EQ(DecodeUtf8(text, pos), U'\uFFFD');
  EXPECT_EQ(pos, 4u);
  std::string out;
  AppendUtf8(out, 0x1F600);
  AppendUtf8(out, 0xD800);  // not a character: replaced
  EXPECT_EQ(out, "\xF0\x9F\x98\x80\xEF\xBF\xBD");
}

}  // namespace
}  // namespace korvane::text
