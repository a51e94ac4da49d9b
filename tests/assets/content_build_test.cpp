// The content build: the string-table and index tools as programs, and the built asset folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "tests/assets/asset_fixture.h"

namespace fs = std::filesystem;

namespace {

// An unset variable gives an empty path, so a null from getenv never reaches the path constructor.
fs::path envPath(const char* name) {
  const char* v = std::getenv(name);
  return v ? fs::path(v) : fs::path();
}

// Binary mode keeps the bytes as they are on disk, which the "OggS" check needs. A file that
// cannot be opened reads as an empty string, so a missing output shows up later as a JSON parse
// error or a failed comparison.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs a tool with its arguments (no shell); returns its exit status and its error output.
std::pair<int, std::string> runTool(const std::string& tool, const std::vector<std::string>& args,
                                    const fs::path& dir) {
  // Each run overwrites the same file, so the returned text belongs to the latest tool only.
  fs::path err = dir / "stderr.txt";
  // From here two processes run the same code: the child, where fork returns 0, turns into the
  // tool, and the parent waits for it.
  pid_t pid = fork();
  if (pid == 0) {
    // Redirected before execv, so the tool inherits the file as its error output.
    FILE* f = std::freopen(err.c_str(), "w", stderr);
    (void)f;
    std::vector<char*> argv;
    std::string exe = (envPath("WARDROBE_BIN_DIR") / tool).string();
    argv.push_back(exe.data());
    // execv wants writable char pointers, but args is const. The copy owns the strings and must
    // not grow once argv points into it.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    // execv finds the end of the list by this null pointer.
    argv.push_back(nullptr);
    execv(exe.c_str(), argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output inherited
    // from the test process, and 127 differs from both statuses the tests expect, 0 and 1.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A tool killed by a signal has no exit status and reports -1. The error file is read only after
  // waitpid, when the tool has finished writing it.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, readAll(err)};
}

// Each test gets its own temporary folder for sources, tool output and stderr.txt, removed again
// afterwards.
class ContentTools : public ::testing::Test {
 protected:
  void SetUp() override { dir = wardrobe_test::makeTempDir("content"); }
  void TearDown() override { fs::remove_all(dir); }
  fs::path dir;
};

TEST_F(ContentTools, StringTableHasEveryLanguageColumnAndLeavesMissingTextsEmpty) {
  // The comment inside this JSON is part of the test: the tool has to accept it. English has three
  // of the four keys and lacks ST_JA_ONLY.
  wardrobe_test::writeFile(dir / "string.en.json", R"({
    // comments are allowed
    "ST_TITLE001": "Start", "ST_TITLE002": "Continue", "ST_HELP012": "Tap things."
  })");
  wardrobe_test::writeFile(dir / "string.ja.json", R"({"ST_TITLE001": "はじめる", "ST_TITLE002": "つづき", "ST_JA_ONLY": "日本"})");
  wardrobe_test::writeFile(dir / "string.nl.json", R"({"ST_TITLE001": "Begin"})");
  wardrobe_test::writeFile(dir / "string.zh-hant.json",
                           R"({"ST_TITLE001": "開始", "ST_TITLE002": "繼續", "ST_HELP012": "點一點。", "ST_JA_ONLY": "日本"})");
  std::vector<std::string> args{"--out", (dir / "string.json").string()};
  for (const char* code : {"en", "ja", "nl", "zh-hant"})
    args.push_back((dir / ("string." + std::string(code) + ".json")).string());
  auto [status, err] = runTool("wardrobe-stringtable", args, dir);
  ASSERT_EQ(status, 0) << err;
  auto table = nlohmann::json::parse(readAll(dir / "string.json"));
  ASSERT_TRUE(table.is_array());
  const auto& header = table[0];
  // Cell 0 of a row holds the text's key, so 43 cells leave 42 language columns.
  ASSERT_EQ(header.size(), 43u);
  EXPECT_EQ(header[1], "JA");
  // The trailing space belongs to the expected column title, and the built table is checked for it
  // as well.
  EXPECT_EQ(header[8], "NL ");
  EXPECT_EQ(header[38], "EN");
  EXPECT_EQ(header[40], "ZH1");
  EXPECT_EQ(header[42], "AR");
  std::map<std::string, nlohmann::json> rows;
  // Row 0 is the header, so the texts start at 1. Indexing by key lets the checks below ignore row
  // order.
  for (size_t i = 1; i < table.size(); ++i) rows[table[i][0]] = table[i];
  // The rows are the union of all sources: three keys from English plus ST_JA_ONLY, which only
  // Japanese and Traditional Chinese have.
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(table[1][0], "ST_TITLE001");  // English order first
  EXPECT_EQ(rows["ST_TITLE001"][1], "はじめる");
  EXPECT_EQ(rows["ST_TITLE001"][8], "Begin");
  EXPECT_EQ(rows["ST_TITLE002"][40], "繼續");
  // What a language lacks stays empty, never another language's text.
  EXPECT_EQ(rows["ST_TITLE001"][42], "");
  EXPECT_EQ(rows["ST_TITLE002"][8], "");
  EXPECT_EQ(rows["ST_HELP012"][1], "");
  EXPECT_EQ(rows["ST_JA_ONLY"][38], "");
  // Dutch has only ST_TITLE001, so 3 of 4 are missing; English lacks one; Arabic was given no file
  // and lacks all 4. Traditional Chinese has all four and must not be reported.
  EXPECT_NE(err.find("3 of 4 texts missing in \"nl\""), std::string::npos) << err;
  EXPECT_NE(err.find("1 of 4 texts missing in \"en\""), std::string::npos) << err;
  EXPECT_NE(err.find("4 of 4 texts missing in \"ar\" (no source)"), std::string::npos) << err;
  EXPECT_EQ(err.find("missing in \"zh-hant\""), std::string::npos) << err;
  for (const auto& row : table) {
    // Rows are filled up to the header's width, and a gap is an empty string, not a null.
    EXPECT_EQ(row.size(), 43u);
    for (const auto& cell : row) EXPECT_TRUE(cell.is_string());
  }
}

TEST_F(ContentTools, StringTableRefusesBadSources) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> files;
    const char* message;
  };
  // Sources are matched by language code, not by column title: "zh1" is refused although ZH1 is a
  // column, because that column is filled from "zh-hant". In the last case the part before the
  // code differs, "t" against "u", which makes them two tables.
  const Case cases[] = {
      {"no English", {{"t.ja.json", R"({"A": "a"})"}}, "no English source"},
      {"unknown language", {{"t.en.json", R"({"A": "a"})"}, {"t.xx.json", R"({"A": "a"})"}}, "unknown language"},
      {"column name for a code", {{"t.en.json", R"({"A": "a"})"}, {"t.zh1.json", R"({"A": "a"})"}}, "unknown language"},
      {"number text", {{"t.en.json", R"({"A": 5})"}}, "not a string"},
      {"not an object", {{"t.en.json", R"(["A"])"}}, "not a JSON object"},
      {"broken JSON", {{"t.en.json", R"({"A": )"}}, "t.en.json"},
      {"two tables", {{"t.en.json", R"({"A": "a"})"}, {"u.ja.json", R"({"A": "a"})"}}, "another table"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--out", (dir / "out.json").string()};
    for (const auto& [name, text] : c.files) {
      wardrobe_test::writeFile(dir / name, text);
      args.push_back((dir / name).string());
    }
    auto [status, err] = runTool("wardrobe-stringtable", args, dir);
    // Status 1 is the tool's own refusal; 127 would mean it never started and -1 that a signal
    // ended it.
    EXPECT_EQ(status, 1) << c.what;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    // The cases share one folder, so each takes its sources away before the next writes its own.
    for (const auto& [name, text] : c.files) fs::remove(dir / name);
  }
}

TEST_F(ContentTools, IndexToolStopsTheBuildOnDuplicateKeysAndMissingFiles) {
  // Three files with the stem Answer1: the prefab and the table compete for one data key, while
  // the picture has a key of its own.
  wardrobe_test::writeFile(dir / "assets/prefabs/Answer1.json", "{}");
  wardrobe_test::writeFile(dir / "assets/tables/Answer1.json", "[]");
  wardrobe_test::writeFile(dir / "assets/art/Answer1.png", "png");
  struct Case {
    const char* what;
    const char* list;
    int status;
    const char* message;
  };
  const Case cases[] = {
      {"picture beside prefab", "prefabs/Answer1.json\nart/Answer1.png\n", 0, ""},
      {"duplicate data key", "prefabs/Answer1.json\ntables/Answer1.json\n", 1, "duplicate asset key \"Answer1\""},
      {"missing file", "prefabs/Answer1.json\nstrings/string.json\n", 1, "strings/string.json"},
      {"no kind", "prefabs/Answer1.json\nart/x.svg\n", 1, "no asset kind"},
  };
  for (const auto& c : cases) {
    wardrobe_test::writeFile(dir / "list.txt", c.list);
    // An index left by an earlier successful case would spoil the existence check below.
    fs::remove(dir / "index.json");
    auto [status, err] = runTool("wardrobe-assetindex",
                                 {"--root", (dir / "assets").string(), "--list", (dir / "list.txt").string(),
                                  "--out", (dir / "index.json").string()},
                                 dir);
    EXPECT_EQ(status, c.status) << c.what << ": " << err;
    // The successful case has an empty message, which find locates at position 0 in any output, so
    // only its status and its index count.
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    // A refused list must leave no index behind for a later build step to pick up.
    EXPECT_EQ(fs::exists(dir / "index.json"), c.status == 0) << c.what;
  }
}

// The real build output: every effect number and the title music have a clip, the string
// tables have the language columns, and every indexed file exists.
TEST(BuiltAssets, IndexCoversTheContentBuild) {
  fs::path assets = envPath("WARDROBE_ASSET_DIR");
  auto index = engine::AssetIndex::load(assets / "index.json");
  ASSERT_TRUE(index.ok()) << index.error().message;
  for (const auto& e : index->entries()) EXPECT_TRUE(fs::is_regular_file(assets / e.file)) << e.file;

  const char* sounds[] = {"se00_kettei", "se01_cancel", "se02_cursor", "se03_page", "se04_clear",
                          "se05_door_open", "se06_hikidashi_close", "se07_hikidashi_open", "se08_key",
                          "se09_tana_open", "se10_tana_close", "se11_curtain", "se12_ok", "se13_ng",
                          "bgm00_title"};
  for (const char* key : sounds) {
    const auto* e = index->find(key, engine::AssetSpace::Sounds);
    ASSERT_TRUE(e) << key;
    std::string bytes = readAll(assets / e->file);
    // An Ogg stream begins with these four bytes. An empty or short file gives a shorter string
    // and fails the comparison without throwing.
    EXPECT_EQ(bytes.substr(0, 4), "OggS") << key;
  }
  // Every compiled story script comes with its text table.
  for (const auto& e : index->entries()) {
    // Only binary entries whose key starts with "adv" are story scripts here; the rest are
    // skipped.
    if (e.kind != engine::AssetKind::Binary || !e.key.starts_with("adv")) continue;
    // Dropping the three letters of "adv" leaves the script's suffix, so "adv1" needs a data entry
    // called "text1".
    const auto* text = index->find("text" + e.key.substr(3), engine::AssetSpace::Data);
    ASSERT_TRUE(text) << e.key;
    EXPECT_EQ(text->kind, engine::AssetKind::Table) << e.key;
  }
  const auto* strings = index->find("string", engine::AssetSpace::Data);
  ASSERT_TRUE(strings);
  EXPECT_EQ(strings->kind, engine::AssetKind::Table);
  auto table = nlohmann::json::parse(readAll(assets / strings->file));
  ASSERT_EQ(table.at(0).size(), 43u);
  EXPECT_EQ(table[0][8], "NL ");
}

}  // namespace
