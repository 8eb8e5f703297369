// Korvane.OpenWord as a host drives it through `korvane run`, each change checked with
// `korvane doc dump` on the bid file afterwards.

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "tests/src/classes/korvane_process.h"
#include "tests/src/editor/sample_bid.h"
#include "tests/support/temp_prefix.h"

namespace {

using korvane::testing::RunKorvane;
using korvane::testing::RunScript;
using korvane::testing::TempPrefix;
using nlohmann::json;

constexpr const char* kBid = "C:\\bids\\sample.docx";

json Call(const char* member, json args = json::array()) {
  return {{"op", "call"}, {"obj", "ed"}, {"member", member}, {"args", std::move(args)}};
}

std::vector<json> Session(std::vector<json> steps) {
  std::vector<json> ops = {
      {{"op", "window"}, {"as", "host"}, {"width", 800}, {"height", 600}},
      {{"op", "new"}, {"progid", "Korvane.OpenWord"}, {"as", "ed"}},
      Call("FrmInit", {"N-0-5-1", 1, kBid, 2}),
      Call("Show", {false, {{"hwnd", "host"}}}),
  };
  ops.insert(ops.end(), steps.begin(), steps.end());
  return ops;
}

json Dump(const TempPrefix& prefix) {
  // The dump is one pretty-printed object: read it whole.
  std::string text;
  FILE* pipe = popen(("KORVANE_CLOCK=virtual " + korvane::testing::KorvaneProgram() +
                      " doc dump '" + prefix.Native(kBid).string() + "' 2>/dev/null")
                         .c_str(),
                     "r");
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
  pclose(pipe);
  return json::parse(text);
}

json Bookmark(const json& dump, const std::string& name) {
  for (const auto& b : dump["bookmarks"])
    if (b["name"] == name) return b;
  return nullptr;
}

json ParagraphAt(const json& dump, long start) {
  for (const auto& p : dump["paragraphs"])
    if (p["start"] == start) return p;
  return nullptr;
}

class OpenWordScenario : public ::testing::Test {
 protected:
  void SetUp() override { korvane::sample::WriteSampleBid(prefix.Native(kBid)); }
  TempPrefix prefix;
};

TEST_F(OpenWordScenario, AddChapterAndSectionReachTheFile) {
  auto out =
      RunScript(prefix, Session({
                            Call("AddNodeInBs", {"第二章 资格证明", "n9", "Bn2", "N-1-9-1"}),
                            Call("AddNodeChildInBs", {"第一节 营业执照", "n91", "Bn9", "N-2-91-1"}),
                            Call("CloseFrm"),
                        }));
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[4]["result"], true);
  EXPECT_EQ(out[5]["result"], true);
  json dump = Dump(prefix);
  json b9 = Bookmark(dump, "Bn9"), a9 = Bookmark(dump, "An9"), a91 = Bookmark(dump, "An91");
  ASSERT_FALSE(b9.is_null());
  ASSERT_FALSE(a91.is_null());
  EXPECT_EQ(b9["start"], b9["end"]);
  json heading = ParagraphAt(dump, a9["start"].get<long>() - 1);
  EXPECT_EQ(heading["text"], "第二章 资格证明\r");
  EXPECT_EQ(heading["alignment"], 1);
  EXPECT_EQ(heading["color"], 16711680);
  EXPECT_EQ(heading["size"], 20);
  EXPECT_EQ(heading["font"], "宋体");
  json section = ParagraphAt(dump, a91["start"].get<long>() - 1);
  EXPECT_EQ(section["text"], "第一节 营业执照\r");
  EXPECT_EQ(section["size"], 18);
  EXPECT_GT(a91["start"], a9["start"]);
  EXPECT_LT(a91["end"], a9["end"]);
}

TEST_F(OpenWordScenario, DeleteAsksAndAMissingTargetLosesNothing) {
  auto out = RunScript(prefix, Session({
                                   {{"op", "answers"}, {"values", {"No"}}},
                                   Call("DeleteNode", {"Bn2"}),
                                   Call("NodeMoveUp", {"Bn3", "Bmissing"}),
                                   {{"op", "answers"}, {"values", {"Yes"}}},
                                   Call("DeleteNode", {"Bn2"}),
                                   Call("ReNameNode", {"", "第二章 技术部分", "Bn3"}),
                                   Call("Hide"),
                               }));
  std::vector<json> prompts, results;
  for (const auto& line : out) {
    if (line.contains("prompt")) prompts.push_back(line);
    if (line.contains("result")) results.push_back(line["result"]);
  }
  ASSERT_EQ(prompts.size(), 3u);
  EXPECT_EQ(prompts[0]["answer"], "No");
  EXPECT_EQ(prompts[1]["title"], "出错");
  EXPECT_EQ(prompts[1]["text"].get<std::string>().rfind("上移节点出错！\r\n详细信息：", 0), 0u);
  EXPECT_EQ(prompts[2]["answer"], "Yes");
  // FrmInit, Show, then the four operations and Hide.
  ASSERT_EQ(results.size(), 7u);
  EXPECT_EQ(results[2], false);
  EXPECT_EQ(results[3], false);
  EXPECT_EQ(results[4], true);
  EXPECT_EQ(results[5], true);
  json dump = Dump(prefix);
  EXPECT_TRUE(Bookmark(dump, "Bn2").is_null());
  json a3 = Bookmark(dump, "An3");
  ASSERT_FALSE(a3.is_null());
  EXPECT_EQ(ParagraphAt(dump, a3["start"].get<long>() - 1)["text"], "第二章 技术部分\r");
  EXPECT_EQ(ParagraphAt(dump, a3["start"].get<long>() - 1 + 9)["text"], "技术方案见本章各节。\r");
}

TEST_F(OpenWordScenario, TypeInfoHasThePublishedDispids) {
  auto out = RunKorvane("typeinfo Korvane.OpenWord");
  ASSERT_EQ(out.size(), 1u);
  std::map<std::string, std::string> dispids;
  for (const auto& m : out[0]["members"]) dispids[m["name"]] = m["dispid"];
  const std::pair<const char*, const char*> expected[] = {
      {"Active", "0x40030000"},       {"HelpWindowStyle", "0x4003000A"},
      {"ParentResize", "0x60030000"}, {"Hide", "0x60030004"},
      {"CloseFrm", "0x60030007"},     {"OpenOneFileOfDoc", "0x60030008"},
      {"ReNameNode", "0x6003000B"},   {"NodeMoveUp", "0x6003000E"},
      {"SetProject_ID", "0x60030012"}};
  for (const auto& [name, dispid] : expected) EXPECT_EQ(dispids[name], dispid) << name;
}

}  // namespace
