// The required-field marks: bookmarks whose names begin with "T" mark fields the supplier
// must fill in; shown, their text stands in red square brackets.

#include "common/text/vb_strings.h"
#include "src/editor/frm_word.h"
#include "src/editor/word_calls.h"

namespace korvane::editor {

namespace {

constexpr long kMarkColor = 255;

bool IsRequiredField(const std::string& name) {
  return !name.empty() && name[0] == 'T';
}

}  // namespace

void Frm_Word::ShowRequiredMarks() {
  // Without a document the count fails, and that failure reaches the caller.
  const long n = Obj(WordDoc).Bookmarks()->Count();
  for (long i = 1; i <= n; ++i) {
    Ignore([&] {
      word::BookmarksPtr bookmarks = WordDoc->Bookmarks();
      word::BookmarkPtr mark = bookmarks->Item(i);
      const std::string name = mark->Name();
      if (!IsRequiredField(name)) return;
      const std::string text = mark->Range()->Text();
      if (vb::Left(text, 1) == "[" || vb::Right(text, 1) == "]") return;
      const long start = mark->Start();
      const long length = vb::Len(text);
      word::RangePtr r = mark->Range();
      r->SetStart(start);
      r->SetText("[" + text + "]");
      r->SetEnd(start + length + 2);
      bookmarks->Add(name, r)->Range()->Font()->SetColor(kMarkColor);
    });
  }
}

void Frm_Word::HideRequiredMarks() {
  Ignore([&] {
    const long n = Obj(WordDoc).Bookmarks()->Count();
    for (long i = 1; i <= n; ++i) {
      Ignore([&] {
        word::BookmarksPtr bookmarks = WordDoc->Bookmarks();
        word::BookmarkPtr mark = bookmarks->Item(i);
        const std::string name = mark->Name();
        if (!IsRequiredField(name)) return;
        const std::string text = mark->Range()->Text();
        if (vb::Left(text, 1) != "[" || vb::Right(text, 1) != "]") return;
        const long start = mark->Start();
        const std::string plain = vb::Replace(vb::Replace(text, "[", ""), "]", "");
        word::RangePtr r = mark->Range();
        r->SetStart(start);
        r->SetText(plain);
        r->SetEnd(start + vb::Len(plain));
        bookmarks->Add(name, r)->Range()->Font()->SetColor(word::wd::kColorAutomatic);
      });
    }
  });
}

}  // namespace korvane::editor
