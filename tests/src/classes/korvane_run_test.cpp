// `korvane run` and `korvane call` as a script or a shell drives them: HandleFile and
// FileZip end to end, bad calls answered with errors while the script goes on.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/src/classes/binary_dir.h"
#include "tests/support/temp_prefix.h"

namespace {

using nlohmann::json;

std::string Korvane() {
  return (korvane::testing::BinaryDir() / "bin" / "korvane").string();
}

// Runs the program with `args` and returns its standard output lines as JSON.
std::vector<json> RunKorvane(const std::string& args, int* status = nullptr) {
  FILE* pipe = popen((Korvane() + " " + args + " 2>/dev/null").c_str(), "r");
  EXPECT_NE(pipe, nullptr);
  std::string out;
  char buffer[4096];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  int rc = pclose(pipe);
  if (status) *status = WEXITSTATUS(rc);
  std::vector<json> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
  return lines;
}

const std::string kSep = "\xC3\xBF";

TEST(KorvaneRun, HandleFileAndFileZipEndToEnd) {
  korvane::testing::TempPrefix prefix;
  prefix.Write("C:\\work\\src\\a.txt", "alpha");
  prefix.Write("C:\\work\\src\\b[1].txt", "beta");
  json script = json::array({
      {{"op", "new"}, {"progid", "Korvane.HandleFile"}, {"as", "h"}},
      {{"op", "new"}, {"progid", "{BDD3B34C-E3FF-4205-89A0-B7FCBABA326C}"}, {"as", "z"}},
      {{"op", "call"}, {"obj", "h"}, {"member", "DirExists"}, {"args", {"C:\\work\\zip\\"}}},
      {{"op", "call"},
       {"obj", "h"},
       {"member", "CopyFileTo"},
       {"args", {"C:\\work\\src\\b[1].txt", "C:\\work\\zip\\b[1].txt"}}},
      {{"op", "call"},
       {"obj", "z"},
       {"member", "ZipfileEx"},
       {"args",
        {"C:\\work\\src\\a.txt" + kSep + "C:\\work\\zip\\b[1].txt" + kSep, "C:\\work\\zip\\out.zip",
         ""}}},
      {{"op", "call"},
       {"obj", "z"},
       {"member", "UnzipFileEx"},
       {"args", {"C:\\work\\zip\\out.zip", "C:\\work\\x\\", "", ""}}},
      // Bad calls: unknown member, wrong arity, type mismatch, a by-value argument for a
      // by-reference parameter; each is answered and the script goes on.
      {{"op", "call"}, {"obj", "h"}, {"member", "NoSuchMember"}, {"args", json::array()}},
      {{"op", "call"}, {"obj", "h"}, {"member", "FileExist"}, {"args", json::array()}},
      {{"op", "call"}, {"obj", "h"}, {"member", "DelDir"}, {"args", {{{"obj", "z"}}}}},
      {{"op", "call"},
       {"obj", "z"},
       {"member", "Zipfile"},
       {"args", {{{"val", "C:\\work\\src\\a.txt"}}, "C:\\work\\y.zip", ""}}},
      {{"op", "call"}, {"obj", "h"}, {"member", "fileexist"}, {"args", {"C:\\work\\x\\b[1].txt"}}},
  });
  std::ostringstream text;
  for (const auto& op : script) text << op.dump() << "\n";
  text << "not json\n";
  prefix.Write("C:\\script.jsonl", text.str());

  int status = 0;
  auto out = RunKorvane("run " + prefix.Native("C:\\script.jsonl").string(), &status);
  ASSERT_EQ(out.size(), script.size() + 1);
  EXPECT_EQ(out[0]["class"], "HandleFile");
  EXPECT_EQ(out[1]["class"], "FileZip");
  EXPECT_EQ(out[2]["result"], "C:\\work\\zip");
  EXPECT_EQ(out[3]["result"], true);
  EXPECT_EQ(out[4]["result"], 0);
  EXPECT_EQ(out[4]["byref"][2], "a.txt" + kSep + "b!!!!!1$$$$$.txt" + kSep + "zipInfo.ini" + kSep);
  EXPECT_EQ(out[5]["result"], 0);
  EXPECT_EQ(out[5]["byref"][3], "a.txt" + kSep + "b[1].txt" + kSep);
  EXPECT_EQ(prefix.Read("C:\\work\\x\\b[1].txt"), "beta");
  EXPECT_FALSE(prefix.Exists("C:\\work\\x\\zipInfo.ini"));
  const int errors[] = {438, 450, 13, 13};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(out[6 + i]["error"]["number"], errors[i]) << out[6 + i];
    EXPECT_FALSE(out[6 + i]["error"]["description"].get<std::string>().empty());
  }
  EXPECT_EQ(out[10]["result"], true);
  EXPECT_TRUE(out[11].contains("error"));
  EXPECT_EQ(status, 1);  // some line failed
}

TEST(KorvaneCall, TakesJsonOrBareArgumentsAndPrintsTheByRefValues) {
  korvane::testing::TempPrefix prefix;
  auto out = RunKorvane("call Korvane.HandleFile GetFileNoExt 'C:\\a.b\\c'");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], json::parse(R"({"result":"C:\\a","byref":[]})"));
  out = RunKorvane("call Korvane.HandleFile UnZipFileToList '\"x\"' 12");
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["byref"], json::parse(R"(["x","12"])"));  // converted to String in place
  int status = 0;
  out = RunKorvane("call Korvane.Nothing Foo", &status);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0]["error"]["number"], 429);
  EXPECT_EQ(status, 1);
}

TEST(KorvaneTypeInfo, AllListsTheTypeLibraryAndEveryRegisteredClass) {
  korvane::testing::TempPrefix prefix;
  auto out = RunKorvane("typeinfo --all");
  ASSERT_GE(out.size(), 4u);
  EXPECT_EQ(out[0]["libid"], "{BAE06EAF-0211-4C34-B67D-6034340F33D2}");
  std::vector<std::string> progids;
  for (std::size_t i = 1; i < out.size(); ++i) progids.push_back(out[i]["progid"]);
  EXPECT_EQ(progids[0], "Korvane.HandleFile");
  EXPECT_EQ(progids[1], "Korvane.FileZip");
  auto one = RunKorvane("typeinfo Korvane.FileZip");
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], out[2]);
  const json& zip = one[0]["members"][0];
  EXPECT_EQ(zip["dispid"], "0x60030000");
  EXPECT_EQ(zip["params"][0], json::parse(R"({"name":"sfiles","type":"String","byref":true,
                                              "optional":false,"default":null})"));
  EXPECT_EQ(zip["returns"], "Long");
}

}  // namespace
