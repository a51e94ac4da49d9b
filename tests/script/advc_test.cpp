// The script compiler: errors name the file and line and produce no output; the tools round
// trip a source through compiled data back to the records the loader reads.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <sys/wait.h>

#include "authoring/advc/advc.h"
#include "src/script/adv_loader.h"

namespace fs = std::filesystem;

namespace {

const char* kHeader = R"(languages ja en
define character cat 1
  name ja ねこ
  name en Cat
  face smile 2
define function shake 3 args 2
)";

TEST(Advc, ReportsAuthoringMistakesWithTheirLine) {
  struct Case {
    std::string body;
    const char* message;
  } cases[] = {
      {"goto nowhere\n", "test.adv:7: undefined label \"nowhere\""},
      {"show cat smile at 0 0\n", "test.adv:7: character \"cat\" was never loaded"},
      {"call shake 1\n", "test.adv:7: function \"shake\" takes 2 arguments, 1 given"},
      {"narrate\n  ja あ\n  en A\n  choice\n    ja い\n    en B\n", "test.adv:10: a choice needs a target"},
      {"narrate\n  ja あ\n", "test.adv:7: the text has no \"en\" line"},
      {"label a\nlabel a\n", "test.adv:8: label \"a\" is defined twice"},
      {"load character cat\nface cat grin\n", "test.adv:8: character has no face \"grin\""},
      {"dance\n", "test.adv:7: unknown statement \"dance\""},
      {"narrate\n  ja {漢字}\n  en x\n", "test.adv:8: ruby is written {base|reading}"},
      {"fade grey 100\n", "unknown fade \"grey\""},
      {"call shake 2147483648 1\n", "test.adv:7: \"2147483648\" is not a whole number"},
      {"call shake 1.5 1\n", "\"1.5\" is not a whole number"},
      {"wait\n", "test.adv:7: usage: wait load | wait moves"},
      {"call shake 0 0\n", "test.adv:7: function \"shake\" (3) takes 1 to 74, not 0"},
      {"narrate\n  ja あ\n  en A\ncall shake 75 0\n", "test.adv:10: function \"shake\" (3) takes 1 to 74, not 75"},
  };
  for (const auto& c : cases) {
    // The last argument limits function 3 to 1 to 74, so 0 and 75, one step outside each end, must
    // be refused. The later tests pass no limits, which is why they can call shake with
    // 2147483647.
    auto r = advc::compileScript(kHeader + c.body, "test.adv", {{3, 1, 74}});
    ASSERT_FALSE(r.ok()) << c.body;
    // Searching for a part of the message lets a case leave out the position, as the ones for grey
    // and 1.5 do.
    EXPECT_NE(r.error().message.find(c.message), std::string::npos) << r.error().message;
  }
}

TEST(Advc, CompiledRecordsAndTextsAreWhatTheLoaderReads) {
  auto r = advc::compileScript(std::string(kHeader) + R"(load character cat
show cat smile at 10 120
say cat voice 4
  ja {扉|とびら}だ  # a comment
  en A door.\nOpen it?
  choice -> yes
    ja うん
    en Yes
label yes
call shake 7 -8
)", "test.adv");
  ASSERT_TRUE(r.ok()) << r.error().message;
  std::vector<int32_t> loaded;
  // The character's load reaches the second callback instead of becoming a record. That leaves
  // four records in source order: show, say, label and call.
  auto parsed = ParseAdvScript(r->script, {nullptr, [&](int32_t id) { loaded.push_back(id); }});
  ASSERT_TRUE(parsed.problem.empty());
  EXPECT_EQ(loaded, std::vector<int32_t>{1});
  ASSERT_EQ(parsed.records.size(), 4u);
  auto& chara = dynamic_cast<TevScriptAdvChara&>(*parsed.records[0]);
  EXPECT_EQ(chara.face, 2);
  EXPECT_EQ(chara.y, -120);
  auto& text = dynamic_cast<TevScriptText&>(*parsed.records[1]);
  EXPECT_EQ(text.voice, 4);
  ASSERT_TRUE(text.q && text.q->size() == 1);
  auto& jump = dynamic_cast<TevScriptJump&>(*parsed.records[2]);
  // The choice and the label record are tied by a number, even though the choice names yes before
  // the label is defined.
  EXPECT_EQ((*text.q)[0].jump, jump.id);
  EXPECT_EQ(dynamic_cast<TevScriptFunction&>(*parsed.records[3]).argArray, (std::vector<int32_t>{7, -8}));

  const auto& table = r->textTable;
  EXPECT_EQ(table[0], (nlohmann::json{"id", "JA", "EN"}));
  std::vector<std::string> ids, en;
  for (size_t i = 1; i < table.size(); ++i) {
    ids.push_back(table[i][0]);
    en.push_back(table[i][2]);
  }
  std::vector<StringIdData> names, lines;
  BuildAdvStringLists(ids, en, names, lines);
  EXPECT_EQ(FindAdvString(names, text.name), "Cat");
  // The raw string passes a backslash and an n to the compiler, which has to turn them into a real
  // line break.
  EXPECT_EQ(FindAdvString(lines, text.text), "A door.\nOpen it?");
  EXPECT_EQ(FindAdvString(lines, (*text.q)[0].text), "Yes");
  // Row 2 is the spoken line, after the heading and the name. Its braces have become a ruby tag,
  // and the trailing comment is gone along with the spaces before it.
  EXPECT_EQ(table[2][1], "<ruby=とびら>扉</ruby>だ");
}

TEST(Advc, NumbersSpanTheWholeThirtyTwoBitRange) {
  // -2147483648 has no positive counterpart in 32 bits, so reading the digits first and negating
  // them afterwards would need a wider type. The maximum passes here, while the first test refuses
  // 2147483648, one above it.
  auto r = advc::compileScript(std::string(kHeader) + "call shake +5 -2147483648\ncall shake 2147483647 0\n", "test.adv");
  ASSERT_TRUE(r.ok()) << r.error().message;
  auto parsed = ParseAdvScript(r->script);
  ASSERT_EQ(parsed.records.size(), 2u);
  EXPECT_EQ(dynamic_cast<TevScriptFunction&>(*parsed.records[0]).argArray, (std::vector<int32_t>{5, INT32_MIN}));
  EXPECT_EQ(dynamic_cast<TevScriptFunction&>(*parsed.records[1]).argArray, (std::vector<int32_t>{INT32_MAX, 0}));
}

TEST(Advc, ConditionSourcesCompileToGroups) {
  auto bin = advc::compileConditions("when 1 eq 3 and 2 above 0 -> 10\notherwise -> 0\n", "c.cond");
  ASSERT_TRUE(bin.ok()) << bin.error().message;
  auto table = ReadAdvConditions(bin.value());
  // Each source line becomes one group. The first holds two conditions joined by "and"; the second
  // comes from "otherwise" and carries the result 0.
  ASSERT_EQ(table.groups.size(), 2u);
  EXPECT_EQ(table.groups[0].conditions.size(), 2u);
  EXPECT_EQ(table.groups[0].conditions[1].c, ADV_CONDITION_ABOVE);
  EXPECT_EQ(table.groups[1].result, 0);
  auto bad = advc::compileConditions("when 1 sort-of 3 -> 1\n", "c.cond");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().message.find("c.cond:1:"), std::string::npos);
}

// The tools as processes: compile the documented example, dump it, and refuse bad input
// without leaving output behind.
TEST(AdvTools, CompileDumpRoundTripAndNoOutputOnError) {
  std::string bin = std::getenv("WARDROBE_BIN_DIR") ? std::getenv("WARDROBE_BIN_DIR") : "build/bin";
  std::string src = std::string(std::getenv("WARDROBE_SOURCE_DIR") ? std::getenv("WARDROBE_SOURCE_DIR") : ".") +
                    "/tests/script/example.adv";
  // The process id keeps test processes that run at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("wardrobe-advc-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::string out = (dir / "a.bin").string(), text = (dir / "t.json").string(), dump = (dir / "dump.txt").string();
  ASSERT_EQ(std::system((bin + "/wardrobe-advc " + src + " --script " + out + " --text " + text).c_str()), 0);
  ASSERT_EQ(std::system((bin + "/wardrobe-advdump " + out + " > " + dump).c_str()), 0);
  std::ifstream in(dump);
  std::vector<nlohmann::json> lines;
  // The dump is one JSON object per line. In this example the loads come first, with an action and
  // a key, and the records follow with their class.
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0]["action"], "loadBg");
  EXPECT_EQ(lines[0]["key"], "bg101");
  EXPECT_EQ(lines[1]["key"], "chara1");
  EXPECT_EQ(lines[2]["class"], "TevScriptBg");
  EXPECT_EQ(lines[3]["y"], -120) << "the dump shows y as stored";

  // The help lists the statements, and between them they write every kind of record.
  ASSERT_EQ(std::system((bin + "/wardrobe-advc --help > " + dump).c_str()), 0);
  std::ostringstream help;
  help << std::ifstream(dump).rdbuf();
  EXPECT_NE(help.str().find("move CHARACTER to X Y in MS"), std::string::npos) << help.str();
  for (const AdvRecordSchema& kind : kAdvRecords) EXPECT_NE(help.str().find(kind.kindName), std::string::npos) << kind.kindName;

  // A broken source: exit 1, the old outputs removed.
  std::ofstream(dir / "bad.adv") << "languages en\ngoto nowhere\n";
  // Both outputs still exist from the successful compile above, so finding them gone afterwards
  // shows that the failed run deleted them and did not merely write nothing.
  int status = std::system((bin + "/wardrobe-advc " + (dir / "bad.adv").string() + " --script " + out + " --text " + text +
                            " 2>/dev/null").c_str());
  EXPECT_NE(status, 0);
  EXPECT_FALSE(fs::exists(out));
  EXPECT_FALSE(fs::exists(text));
  // A room the world does not have, as the content build checks it.
  std::ofstream(dir / "room.adv") << "languages en\ndefine function room 27 args 1\ncall room 75\n";
  // 27:1:74 gives the function number, then the lowest and highest value allowed. Error output
  // goes to the dump file this time so that the message can be read back.
  status = std::system((bin + "/wardrobe-advc " + (dir / "room.adv").string() + " --script " + out + " --text " + text +
                        " --arg-range 27:1:74 2> " + dump).c_str());
  EXPECT_NE(status, 0);
  std::ostringstream said;
  said << std::ifstream(dump).rdbuf();
  EXPECT_NE(said.str().find("room.adv:3: function \"room\" (27) takes 1 to 74, not 75"), std::string::npos) << said.str();

  // A damaged data file: the dump reports it and fails.
  std::ofstream(dir / "cut.bin", std::ios::binary).write("\x04\0\0\0\x01\0\0\0\x03\0\0\0", 12);
  // The 12 bytes are the words 4, 1 and 3: a complete label 1, then a text record that breaks off
  // before its fields.
  status = std::system((bin + "/wardrobe-advdump " + (dir / "cut.bin").string() + " > " + dump + " 2>/dev/null").c_str());
  EXPECT_NE(status, 0);
  std::ostringstream all;
  all << std::ifstream(dump).rdbuf();
  EXPECT_NE(all.str().find("\"problem\""), std::string::npos);
  // A folder given as the file: refused with exit 1, not a crash.
  status = std::system((bin + "/wardrobe-advdump " + dir.string() + " > " + dump + " 2>/dev/null").c_str());
  // system returns a wait status, not an exit code, so it is unpacked first. Code 1 rules out a
  // crash, which would show as a signal or as a shell code above 128.
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  fs::remove_all(dir);
}

}  // namespace
