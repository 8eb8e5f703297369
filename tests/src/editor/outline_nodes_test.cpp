// The outline operations on the sample bid, each checked in the editor's document and in
// the file read back from disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "tests/src/editor/editor_fixture.h"

namespace korvane::editor::testing {
namespace {

constexpr const char* kBidPlaceholder = "(请供应商自行填写并删除当前提示)";
constexpr const char* kTenderPlaceholder = "(请在此输入节点内容)";
constexpr long kBlue = 16711680;
constexpr long kRed = 255;

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

class OutlineNodes : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    Open();
  }
  // An operation that must fail with its message (code 16) and leave the bid as it was.
  struct FailingCase {
    const char* why;
    std::function<bool(Frm_Word&)> run;
    const char* message;
  };
  void ExpectEachReportsAndLosesNothing(const std::vector<FailingCase>& cases,
                                        const Snapshot& before) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.why);
      std::size_t prompts_before = Prompts();
      EXPECT_FALSE(c.run(*form));
      ASSERT_EQ(Prompts(), prompts_before + 1);
      EXPECT_TRUE(StartsWith(LastPrompt().text, c.message)) << LastPrompt().text;
      EXPECT_EQ(LastPrompt().code, 16);
      EXPECT_EQ(Live(), before);
    }
  }
  long SelStart() { return form->WordApp->Selection()->Start(); }
  long SelEnd() { return form->WordApp->Selection()->End(); }
};

TEST_F(OutlineNodes, AddNodeInBsTypesACentredBlueHeadingAndRedPlaceholderBeforeTheTarget) {
  ASSERT_TRUE(form->AddNodeInBs("第二章 资格证明", "n9", "Bn2", "N-1-9-1"));
  EXPECT_EQ(Prompts(), 0u);
  Snapshot s = Live();
  const Para& h = s.Named("第二章 资格证明");
  EXPECT_TRUE(StartsWith(h.style, "标题 1,H1,l1,")) << h.style;
  EXPECT_EQ(h.alignment, 1);
  EXPECT_EQ(h.color, kBlue);
  EXPECT_EQ(h.size, 20);
  EXPECT_EQ(h.font, "宋体");
  const Para& body = s.At(h.end);
  EXPECT_TRUE(StartsWith(body.text, kBidPlaceholder)) << body.text;
  EXPECT_TRUE(StartsWith(body.style, "正文")) << body.style;
  EXPECT_EQ(body.alignment, 1);
  EXPECT_EQ(body.color, kRed);
  // Begin bookmark empty at the end of the heading text; end bookmark from its second
  // character to the end of the block, which lies before the target and outside n1.
  EXPECT_EQ(s.bookmarks["Bn9"].start, h.end - 1);
  EXPECT_EQ(s.bookmarks["Bn9"].end, h.end - 1);
  EXPECT_EQ(s.bookmarks["An9"].start, h.start + 1);
  EXPECT_GT(s.bookmarks["An9"].end, body.start);
  EXPECT_LE(s.bookmarks["An9"].end, s.Named("第二章 商务部分").start);
  EXPECT_LE(s.bookmarks["An1"].end, h.start);
  EXPECT_EQ(s.Headings(),
            (std::vector<std::string>{"第一章 投标函", "第一节 投标报价", "第二章 资格证明",
                                      "第二章 商务部分", "第三章 技术部分"}));
  // The whole new node is selected, and the file already holds it.
  EXPECT_EQ(SelStart(), h.start);
  EXPECT_EQ(SelEnd(), s.bookmarks["An9"].end);
  EXPECT_TRUE(form->WordDoc->Saved());
  EXPECT_EQ(Disk(), s);
}

TEST_F(OutlineNodes, AddNodeChildInBsPutsTheNodeAtTheEndOfTheParentsBlock) {
  ASSERT_TRUE(form->AddNodeChildInBs("第二节 资质证明", "n12", "Bn1", "N-2-12-1"));
  Snapshot s = Live();
  const Para& h = s.Named("第二节 资质证明");
  EXPECT_TRUE(StartsWith(h.style, "标题 2,H2,h2,")) << h.style;
  EXPECT_EQ(h.alignment, 1);
  EXPECT_EQ(h.color, kBlue);
  EXPECT_EQ(h.size, 18);
  EXPECT_EQ(h.font, "宋体");
  EXPECT_TRUE(StartsWith(s.At(h.end).text, kBidPlaceholder));
  EXPECT_EQ(s.bookmarks["Bn12"].start, h.end - 1);
  EXPECT_EQ(s.bookmarks["Bn12"].end, h.end - 1);
  EXPECT_EQ(s.bookmarks["An12"].start, h.start + 1);
  // Inside the parent's block, after its first child's block.
  EXPECT_GE(h.start, s.bookmarks["An11"].end);
  EXPECT_LT(s.bookmarks["An12"].end, s.bookmarks["An1"].end);
  EXPECT_EQ(s.Headings()[2], "第二节 资质证明");
  EXPECT_EQ(SelStart(), h.start);
  EXPECT_EQ(SelEnd(), s.bookmarks["An12"].end);
  EXPECT_EQ(Disk(), s);
}

TEST_F(OutlineNodes, HeadingLevelComesFromTheKeyLessTheLevelBase) {
  struct Case {
    const char* editor_key;
    const char* node_key;
    const char* style;
    float size;
  };
  const Case cases[] = {
      {"N-0-5-1", "N-3-1-1", "标题 3,H3,", 16}, {"N-0-5-1", "N-4-1-1", "标题 4,H4,", 14},
      {"N-0-5-1", "N-0-1-1", "标题 4,H4,", 14}, {"N-2-5-1", "N-1-1-1", "标题 4,H4,", 14},
      {"N-2-5-1", "N-3-1-1", "标题 1,H1,", 20}, {"N-0-5-1", "N-2x-1-1", "标题 2,H2,", 18},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.editor_key) + " / " + c.node_key);
    form->FrmInit(c.editor_key, 1, kBidPath, 2);
    ASSERT_TRUE(form->AddNodeInBs("新节点", "x1", "Bn3", c.node_key));
    Snapshot s = Live();
    const Para& h = s.Named("新节点");
    EXPECT_TRUE(StartsWith(h.style, c.style)) << h.style;
    EXPECT_EQ(h.size, c.size);
    form->CloseDoc();
    sample::WriteSampleBid(prefix.Native(kBidPath));
  }
}

TEST_F(OutlineNodes, PlaceholderFollowsTheDocumentType) {
  const std::pair<std::int16_t, const char*> cases[] = {
      {1, kTenderPlaceholder}, {2, kBidPlaceholder}, {0, kBidPlaceholder}};
  for (const auto& [type, placeholder] : cases) {
    SCOPED_TRACE(type);
    form->FrmInit("N-0-5-1", 1, kBidPath, type);
    ASSERT_TRUE(form->AddNodeChildInBs("新节点", "x1", "Bn2", "N-2-1-1"));
    Snapshot s = Live();
    EXPECT_TRUE(StartsWith(s.At(s.Named("新节点").end).text, placeholder));
    form->CloseDoc();
    sample::WriteSampleBid(prefix.Native(kBidPath));
  }
}

TEST_F(OutlineNodes, EmptyNodeKeyReturnsFalseSilentlyAndChangesNothing) {
  const Snapshot before = Live();
  EXPECT_FALSE(form->AddNodeInBs("新节点", "x1", "Bn2", ""));
  EXPECT_FALSE(form->AddNodeChildInBs("新节点", "x1", "Bn1", ""));
  EXPECT_EQ(Prompts(), 0u);
  EXPECT_EQ(Live(), before);
  EXPECT_TRUE(form->WordDoc->Saved());
}

// A failing add reports and takes back what it typed, so that the next save of any
// operation cannot keep half a node.
TEST_F(OutlineNodes, FailedAddReportsAndLeavesTheBidAsItWas) {
  struct Case {
    const char* why;
    bool child;
    const char* name;
    const char* target;
    const char* key;
  };
  const Case cases[] = {
      {"missing target", false, "x1", "Bmissing", "N-1-1-1"},
      {"missing parent", true, "x1", "Bmissing", "N-2-1-1"},
      {"key without field 1", false, "x1", "Bn2", "N"},
      {"name in use", false, "n3", "Bn2", "N-1-1-1"},
      // Word refuses the bookmark only after the heading is typed.
      {"bad bookmark name", false, "bad name", "Bn2", "N-1-1-1"},
      {"bad bookmark name, child", true, "bad name", "Bn1", "N-2-1-1"},
  };
  const Snapshot before = Live();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    std::size_t prompts_before = Prompts();
    bool result = c.child ? form->AddNodeChildInBs("新节点", c.name, c.target, c.key)
                          : form->AddNodeInBs("新节点", c.name, c.target, c.key);
    EXPECT_FALSE(result);
    ASSERT_EQ(Prompts(), prompts_before + 1);
    EXPECT_TRUE(StartsWith(LastPrompt().text, "插入节点出错:")) << LastPrompt().text;
    EXPECT_EQ(LastPrompt().title, " 出错");
    EXPECT_EQ(LastPrompt().code, 16);
    EXPECT_EQ(Live(), before);
  }
  form->WordDoc->Save();
  EXPECT_EQ(Disk(), before);
}

TEST_F(OutlineNodes, ReNameNodeKeepsBothBookmarksOnTheNewHeading) {
  const Snapshot before = Live();
  ASSERT_TRUE(form->ReNameNode("第一节 投标报价", "第一节 报价及优惠承诺", "Bn11"));
  Snapshot s = Live();
  const Para& h = s.Named("第一节 报价及优惠承诺");
  EXPECT_EQ(s.bookmarks["Bn11"].start, h.end - 1);
  EXPECT_EQ(s.bookmarks["Bn11"].end, h.end - 1);
  EXPECT_EQ(s.bookmarks["An11"].start, h.start + 1);
  EXPECT_EQ(s.bookmarks["An11"].end, before.bookmarks.at("An11").end + 3);
  EXPECT_EQ(s.bookmarks["An1"].end, before.bookmarks.at("An1").end + 3);
  EXPECT_EQ(Prompts(), 0u);
  EXPECT_EQ(Disk(), s);
}

TEST_F(OutlineNodes, NodeMoveUpMovesTheBlockBeforeTheTarget) {
  ASSERT_TRUE(form->NodeMoveUp("Bn3", "Bn2"));
  Snapshot s = Live();
  EXPECT_EQ(s.Headings(), (std::vector<std::string>{"第一章 投标函", "第一节 投标报价",
                                                    "第三章 技术部分", "第二章 商务部分"}));
  const Para& h = s.Named("第三章 技术部分");
  EXPECT_EQ(s.At(h.end).text, "技术方案见本章各节。\r");
  EXPECT_EQ(s.bookmarks["Bn3"].start, h.end - 1);
  EXPECT_EQ(s.bookmarks["An3"].start, h.start + 1);
  EXPECT_LE(s.bookmarks["An3"].end, s.Named("第二章 商务部分").start);
  EXPECT_EQ(Disk(), s);
}

TEST_F(OutlineNodes, NodeMoveUpTakesTheChildrenAlong) {
  ASSERT_TRUE(form->NodeMoveUp("Bn2", "Bn1"));
  ASSERT_TRUE(form->NodeMoveUp("Bn1", "Bn2"));
  Snapshot s = Live();
  EXPECT_EQ(s.Headings(), (std::vector<std::string>{"第一章 投标函", "第一节 投标报价",
                                                    "第二章 商务部分", "第三章 技术部分"}));
  const Para& child = s.Named("第一节 投标报价");
  EXPECT_EQ(s.At(child.end).text, "投标总价为人民币壹佰万元整。\r");
  EXPECT_GT(s.bookmarks["An11"].start, s.bookmarks["An1"].start);
  EXPECT_LT(s.bookmarks["An11"].end, s.bookmarks["An1"].end);
  EXPECT_EQ(s.bookmarks["Bn11"].start, child.end - 1);
  EXPECT_LE(s.bookmarks["An1"].end, s.Named("第二章 商务部分").start);
  EXPECT_EQ(Disk(), s);
}

// A rename or a move that names a missing bookmark reports and loses nothing, even once
// the document is saved afterwards; so do bookmarks that do not mark a node the way the
// operation needs.
TEST_F(OutlineNodes, FailedRenameOrMoveReportsAndLosesNothing) {
  const Snapshot before = Live();
  ExpectEachReportsAndLosesNothing(
      {
          {"rename, missing", [](Frm_Word& f) { return f.ReNameNode("", "新名", "Bmissing"); },
           "重命名节点出错！\r\n"},
          {"move, missing target", [](Frm_Word& f) { return f.NodeMoveUp("Bn3", "Bmissing"); },
           "上移节点出错！\r\n详细信息："},
          {"move, missing node", [](Frm_Word& f) { return f.NodeMoveUp("Bmissing", "Bn1"); },
           "上移节点出错！\r\n详细信息："},
          {"move before its own child", [](Frm_Word& f) { return f.NodeMoveUp("Bn1", "Bn11"); },
           "上移节点出错！\r\n详细信息："},
      },
      before);
  EXPECT_EQ(LastPrompt().title, "出错");
  form->WordDoc->Save();
  EXPECT_EQ(Disk(), before);
}

// A save that fails reports the operation as failed; what it changed is put back, so that
// the document agrees with the host's tree and a later save cannot keep half of it.
TEST_F(OutlineNodes, AnOperationWhoseSaveFailsIsPutBack) {
  const std::filesystem::path bids = prefix.Native("C:\\bids");
  const std::filesystem::path moved = prefix.root() / "drive_c" / "moved";
  const Snapshot before = Live();
  std::filesystem::rename(bids, moved);
  ExpectEachReportsAndLosesNothing(
      {
          {"add", [](Frm_Word& f) { return f.AddNodeInBs("新节点", "x1", "Bn2", "N-1-1-1"); },
           "插入节点出错:"},
          {"add child",
           [](Frm_Word& f) { return f.AddNodeChildInBs("新节点", "x1", "Bn1", "N-2-1-1"); },
           "插入节点出错:"},
          {"rename", [](Frm_Word& f) { return f.ReNameNode("", "第二章 商务及报价部分", "Bn2"); },
           "重命名节点出错！\r\n"},
          {"move up", [](Frm_Word& f) { return f.NodeMoveUp("Bn3", "Bn2"); },
           "上移节点出错！\r\n详细信息："},
          {"move a node with children", [](Frm_Word& f) { return f.NodeMoveUp("Bn2", "Bn1"); },
           "上移节点出错！\r\n详细信息："},
      },
      before);
  std::filesystem::rename(moved, bids);
  form->WordDoc->Save();
  EXPECT_EQ(Disk(), before);
}

TEST_F(OutlineNodes, RenameRefusesBookmarksThatSpanMoreThanTheHeading) {
  // Bn2 moved to the end of n3's heading: typing over the span would take n2's body.
  long n3_end = Live().Named("第三章 技术部分").end - 1;
  auto bn2 = form->WordDoc->Bookmarks()->Item(std::string("Bn2"));
  bn2->SetEnd(n3_end);
  bn2->SetStart(n3_end);
  const Snapshot before = Live();
  EXPECT_FALSE(form->ReNameNode("", "新名", "Bn2"));
  EXPECT_TRUE(StartsWith(LastPrompt().text, "重命名节点出错！\r\n"));
  EXPECT_EQ(Live(), before);
}

TEST_F(OutlineNodes, DeleteNodeAnsweredNoChangesNothing) {
  const Snapshot before = Live();
  prompts.Queue("No");
  EXPECT_FALSE(form->DeleteNode("Bn2"));
  ASSERT_EQ(Prompts(), 1u);
  EXPECT_EQ(LastPrompt().text, "确定要删除所选的节点？");
  EXPECT_EQ(LastPrompt().title, "删除");
  EXPECT_EQ(LastPrompt().code, 36);
  EXPECT_EQ(Live(), before);
  EXPECT_EQ(Disk(), before);
}

TEST_F(OutlineNodes, DeleteNodeAnsweredYesRemovesTheBlockWithItsChildren) {
  prompts.Queue("Yes");
  EXPECT_TRUE(form->DeleteNode("Bn1"));
  Snapshot s = Live();
  EXPECT_EQ(s.Headings(), (std::vector<std::string>{"第二章 商务部分", "第三章 技术部分"}));
  for (const char* gone : {"Bn1", "An1", "Bn11", "An11"})
    EXPECT_FALSE(s.bookmarks.count(gone)) << gone;
  EXPECT_EQ(s.text.find("致采购人"), std::string::npos);
  EXPECT_EQ(s.text.find("投标总价"), std::string::npos);
  EXPECT_EQ(Disk(), s);
}

TEST_F(OutlineNodes, SelectBookmarkSelectsAKnownNameAndIgnoresAnUnknownOne) {
  form->WordApp->Selection()->SetStart(3);
  form->WordApp->Selection()->SetEnd(3);
  form->SelectBookmark("Bmissing");
  EXPECT_EQ(Prompts(), 0u);
  EXPECT_EQ(SelStart(), 3);
  EXPECT_EQ(SelEnd(), 3);
  form->SelectBookmark("An2");
  Snapshot s = Live();
  EXPECT_EQ(SelStart(), s.bookmarks["An2"].start);
  EXPECT_EQ(SelEnd(), s.bookmarks["An2"].end);
}

}  // namespace
}  // namespace korvane::editor::testing
