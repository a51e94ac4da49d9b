// The string sources: every id the game and the world table use exists in Japanese and
// English, the merged tables hold every text in every language, and the answer pages name the
// real solutions of the locks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "tests/world/world_test_util.h"

namespace {

using nlohmann::json;
using worldtest::ReadJson;
using worldtest::SourceDir;

// A table that is not an object is reported here, but the value is still returned and the caller
// carries on.
json Strings(const char* name) {
  json j = ReadJson(SourceDir() / "content/strings" / name);
  EXPECT_TRUE(j.is_object()) << name;
  return j;
}

// Pads to at least three digits, so ("ST_INFO_", 7) gives "ST_INFO_007"; a longer number keeps all
// its digits.
std::string Id(const char* prefix, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%03d", prefix, n);
  return buf;
}

// The ids the game names (the list file) and the ones the world table builds.
struct IdLists {
  // Looked up in the "string" tables.
  std::vector<std::string> game;
  // Looked up in the "ServerString" tables, stored without the "server:" mark of the list file.
  std::vector<std::string> server;
};

// Joins two sources. The list file gives one id per line, with blank lines and lines starting with
// "#" skipped and the seven characters of "server:" cut off. The world table adds an id for each
// remark and for each lock that has a comment number.
IdLists RequiredIds() {
  IdLists out;
  std::istringstream lines(worldtest::ReadText(SourceDir() / "tests/world/string_ids.txt"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("server:", 0) == 0)
      out.server.push_back(line.substr(7));
    else
      out.game.push_back(line);
  }
  json world = ReadJson(SourceDir() / "content/world/rooms.json");
  for (const json& room : world["rooms"]) {
    for (const json& remark : room.value("remarks", json::array()))
      out.game.push_back(Id("ST_INFO_", remark["remark"]));
    if (room.contains("lock") && room["lock"].contains("commentNo")) {
      // Here the number is appended without padding, so commentNo 5 gives "ST_INFO_115".
      out.game.push_back("ST_INFO_11" + std::to_string(room["lock"]["commentNo"].get<int>()));
    }
  }
  return out;
}

void ExpectAll(const json& table, const std::vector<std::string>& ids, const char* lang) {
  for (const std::string& id : ids) {
    // Fatal because the lookup below needs the key to exist in a const table. It leaves only this
    // function, so the caller still goes on to its other tables.
    ASSERT_TRUE(table.contains(id)) << lang << " lacks " << id;
    EXPECT_TRUE(table[id].is_string() && !table[id].get<std::string>().empty())
        << lang << " " << id << " is empty";
  }
}

TEST(Strings, EveryUsedIdInBothLanguages) {
  IdLists ids = RequiredIds();
  // Shows that the lists were really read; with empty ones the checks below would pass without
  // testing anything.
  ASSERT_GT(ids.game.size(), 150u);
  ExpectAll(Strings("string.ja.json"), ids.game, "ja");
  ExpectAll(Strings("string.en.json"), ids.game, "en");
  ExpectAll(Strings("ServerString.ja.json"), ids.server, "ja");
  ExpectAll(Strings("ServerString.en.json"), ids.server, "en");
}

TEST(Strings, LanguagesHoldTheSameIds) {
  for (const char* table : {"string", "ServerString"}) {
    json ja = Strings((std::string(table) + ".ja.json").c_str());
    json en = Strings((std::string(table) + ".en.json").c_str());
    for (auto& [id, text] : ja.items())
      EXPECT_TRUE(en.contains(id)) << table << ": " << id << " only in ja";
    // The loop above can't see ids that only the English table has, so the comparison runs the
    // other way too.
    for (auto& [id, text] : en.items())
      EXPECT_TRUE(ja.contains(id)) << table << ": " << id << " only in en";
  }
}

// The tables as the content build merges them: every id of "string" (the answer and hint pages'
// ST_ANSWER* / ST_HINT* texts among them) and of "ServerString" in all 42 languages.
TEST(Strings, EveryTableInEveryLanguage) {
  const std::filesystem::path tool = worldtest::BinDir() / "wardrobe-stringtable";
  if (!std::filesystem::exists(tool)) GTEST_SKIP() << "wardrobe-stringtable is not built";
  worldtest::ScratchDir dir;
  for (const std::string table : {"string", "ServerString"}) {
    std::string sources;
    for (const auto& entry : std::filesystem::directory_iterator(SourceDir() / "content/strings")) {
      const std::string name = entry.path().filename().string();
      // The dot belongs to the prefix, so only the language files of this very table are taken,
      // not those of a table whose name merely begins the same way.
      if (name.rfind(table + ".", 0) == 0 && entry.path().extension() == ".json")
        sources += " '" + entry.path().string() + "'";
    }
    const std::filesystem::path out = dir.path() / (table + ".json");
    worldtest::RunResult r =
        worldtest::Run(tool.string() + " --out '" + out.string() + "'" + sources);
    ASSERT_EQ(r.status, 0) << table << ": " << r.output;
    for (const std::string& fault : worldtest::IncompleteLanguages(ReadJson(out))) ADD_FAILURE() << table << " " << fault;
  }
}

std::string Lower(std::string s) {
  // Takes unsigned char because tolower is undefined for negative values, which the bytes of
  // non-ASCII text can be. It works byte by byte, so it serves the English texts only.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// The words a solution is made of, as the lock room spells them.
std::vector<std::string> SolutionWords(const json& lock) {
  std::vector<std::string> words;
  const std::string device = lock["device"];
  // Locks without "symbols" keep their pictures under "faces". The other branches index into
  // whichever list was found.
  const json& symbols = lock.contains("symbols") ? lock["symbols"] : lock["faces"];
  // `tapOrder` holds indexes into the symbols, in the order of the taps.
  if (device == "taps") {
    for (int b : lock["tapOrder"]) words.push_back(symbols[b]);
  } else if (device == "cards") {
    // For cards every face counts, whatever the answer.
    for (const json& f : symbols) words.push_back(f);
  } else if (device == "letters") {
    // Letters are joined into one word, since the page spells the solution as a whole: symbols A,
    // B, C with the answer 2, 0, 1 give "CAB".
    std::string word;
    for (int i : lock["answer"]) word += symbols[i].get<std::string>();
    words.push_back(word);
  } else {
    for (int i : lock["answer"]) words.push_back(symbols[i]);
  }
  return words;
}

TEST(Strings, AnswerPagesNameTheRealSolutions) {
  json world = ReadJson(SourceDir() / "content/world/rooms.json");
  json pages = ReadJson(SourceDir() / "tests/world/answer_pages.json");
  json en = Strings("string.en.json");
  json ja = Strings("string.ja.json");
  ASSERT_EQ(pages["1"].size(), 16u);
  ASSERT_EQ(pages["2"].size(), 10u);
  for (const char* play : {"1", "2"}) {
    // Pages count from 0 here but from 1 in the ids, so the first page of play 1 is
    // "ST_ANSWER1_001". Each page lists the rooms whose solutions it must name.
    for (size_t page = 0; page < pages[play].size(); ++page) {
      const std::string id =
          Id(("ST_ANSWER" + std::string(play) + "_").c_str(), static_cast<int>(page + 1));
      // A missing id yields an empty text, which then fails as a missing word and names the id and
      // room.
      const std::string textEn = Lower(en.value(id, ""));
      const std::string textJa = ja.value(id, "");
      for (int roomNo : pages[play][page]) {
        const json* lock = nullptr;
        for (const json& r : world["rooms"]) {
          if (r["no"] == roomNo) lock = &r["lock"];
        }
        ASSERT_NE(lock, nullptr) << roomNo;
        for (const std::string& word : SolutionWords(*lock)) {
          EXPECT_NE(textEn.find(Lower(word)), std::string::npos)
              << id << " (room " << roomNo << ") misses " << word;
          // Digits and letters read the same in both languages.
          const std::string device = (*lock)["device"];
          if (device == "digits" || device == "letters") {
            EXPECT_NE(textJa.find(word), std::string::npos) << id << " ja misses " << word;
          }
        }
      }
    }
  }
}

TEST(Outfits, ShopTableExtendsTheBuiltInPieces) {
  json kigae = ReadJson(SourceDir() / "content/world/kigae.json");
  json shop = ReadJson(SourceDir() / "content/world/ServerKigae.json");
  ASSERT_TRUE(kigae.is_array() && shop.is_array());
  std::set<int> ids;
  // Counts the built-in pieces of each kind. Kinds run from 1 to 5, so index 0 stays unused.
  int builtIn[6] = {};
  // Row 0 is skipped in both tables, and the cells hold numbers as strings, hence stoi.
  for (size_t i = 1; i < kigae.size(); ++i) {
    ids.insert(std::stoi(kigae[i][0].get<std::string>()));
    ++builtIn[std::stoi(kigae[i][1].get<std::string>())];
  }
  for (size_t i = 1; i < shop.size(); ++i) {
    ASSERT_EQ(shop[i].size(), 4u);
    const int id = std::stoi(shop[i][0].get<std::string>());
    const int kind = std::stoi(shop[i][1].get<std::string>());
    const int no = std::stoi(shop[i][2].get<std::string>());
    // The set already holds the built-in ids, so this catches a clash with those as well as one
    // between two shop rows.
    EXPECT_TRUE(ids.insert(id).second) << "outfit id " << id << " is used twice";
    // Fatal because `kind` indexes `builtIn` below.
    ASSERT_TRUE(kind >= 1 && kind <= 5) << id;
    EXPECT_NE(kind, 2) << "the neck has no loadable pieces";
    // With 12 built-in pieces of a kind, the shop's numbers for that kind have to start at 13 or
    // later.
    EXPECT_GT(no, builtIn[kind]) << "shop piece " << id
                                 << " must be numbered after the built-in pieces";
    EXPECT_GT(std::stoi(shop[i][3].get<std::string>()), 0) << id;
  }
}

}  // namespace
