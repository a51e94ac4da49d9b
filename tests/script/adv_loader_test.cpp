/*
 * Checks how a script stored as little-endian 32-bit words becomes a list of typed records, and
 * how the string lists and condition tables that go with it are read. Most tests write the words
 * out by hand, turn them into bytes and compare the records, the load callbacks and the `problem`
 * text that come back. One test builds its input from the schema table instead, so a kind added
 * there is covered without new test data. Damaged input is expected to end the parse with a
 * problem while the records before it survive.
 */
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "src/script/adv_loader.h"

namespace {

// Lowest byte first: 258 becomes 02 01 00 00. The cast to unsigned makes the shift plain for
// negative values, so -1 becomes ff ff ff ff.
std::vector<uint8_t> words(const std::vector<int32_t>& ws) {
  std::vector<uint8_t> out;
  for (int32_t v : ws)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
  return out;
}

std::vector<std::string> classes(const AdvParseResult& r) {
  std::vector<std::string> out;
  for (const auto& rec : r.records) out.push_back(rec->className());
  return out;
}

// The reference points into `r`, so `r` must outlive it. `at` throws if there is no record `i`,
// and a record of another class is reported by its real name.
template <class T>
const T& as(const AdvParseResult& r, size_t i) {
  auto* p = dynamic_cast<const T*>(r.records.at(i).get());
  EXPECT_NE(p, nullptr) << "record " << i << " is " << r.records.at(i)->className();
  return *p;
}

TEST(AdvLoader, LoadOnlyFileKeepsNoRecordsButRunsTheLoadsInOrder) {
  std::vector<std::string> loads;
  AdvLoadActions actions{[&](int32_t id) { loads.push_back("bg" + std::to_string(id)); },
                         [&](int32_t id) { loads.push_back("chara" + std::to_string(id)); }};
  // 13 loads a character and 12 a background, each with one id; 14 adds neither a load nor a
  // record. The repeated 13, 3 runs its load again.
  auto r = ParseAdvScript(words({13, 3, 12, 101, 14, 13, 3}), actions);
  EXPECT_TRUE(r.records.empty());
  EXPECT_TRUE(r.problem.empty());
  EXPECT_EQ(loads, (std::vector<std::string>{"chara3", "bg101", "chara3"}));
}

TEST(AdvLoader, RecordLengthsFollowTheirCounts) {
  // A line is 5 words plus 2 per choice, so two choices make 9. The closing jump reads as id 9
  // only if each length before it was right.
  auto r = ParseAdvScript(words({
      3, 1, 2, 0, 2, 11, 21, 12, 22,  // a line with two choices: 9 words
      15, 7, 3, 100, 200, 300,        // a function with three arguments: 6 words
      15, 8, 0,                       // and with none
      3, 4, 5, 6, -1,                 // a line with a negative choice count has no list
      4, 9}));
  ASSERT_EQ(classes(r), (std::vector<std::string>{"TevScriptText", "TevScriptFunction", "TevScriptFunction", "TevScriptText",
                                                  "TevScriptJump"}));
  const auto& text = as<TevScriptText>(r, 0);
  ASSERT_TRUE(text.q.has_value());
  ASSERT_EQ(text.q->size(), 2u);
  EXPECT_EQ((*text.q)[1].text, 12);
  EXPECT_EQ((*text.q)[1].jump, 22);
  EXPECT_EQ(as<TevScriptFunction>(r, 1).argArray, (std::vector<int32_t>{100, 200, 300}));
  EXPECT_TRUE(as<TevScriptFunction>(r, 2).argArray.empty());
  EXPECT_FALSE(as<TevScriptText>(r, 3).q.has_value());
  EXPECT_EQ(as<TevScriptJump>(r, 4).id, 9);
}

TEST(AdvLoader, YIsNegatedForCharacterAndMoveRecordsOnlyAndUnknownKindsAreSingleWords) {
  // Splits into 2 (5 words), 0, 19 (6 words), 18 (5 words) and 99. The 0 and the 99 take one word
  // each and leave no record.
  auto r = ParseAdvScript(words({2, 1, 2, 30, 120, 0, 19, 7, 1, 500, -40, 60, 18, 1, 100, 1, 2, 99}));
  ASSERT_EQ(classes(r), (std::vector<std::string>{"TevScriptAdvChara", "TevScriptCharaMove", "TevScriptCharaScale"}));
  EXPECT_EQ(as<TevScriptAdvChara>(r, 0).y, -120);
  EXPECT_EQ(as<TevScriptAdvChara>(r, 0).x, 30);
  EXPECT_EQ(as<TevScriptCharaMove>(r, 1).y, -60);
  EXPECT_EQ(as<TevScriptCharaScale>(r, 2).y, 2);
  // The one y without a negative: kept as it is rather than overflowing.
  auto extreme = ParseAdvScript(words({2, 1, 1, 0, INT32_MIN}));
  EXPECT_EQ(as<TevScriptAdvChara>(extreme, 0).y, INT32_MIN);
}

// Every kind of the schema, written with distinct words (counts of 1): a kept kind comes back
// as its class with the schema's fields in order, a load action as no record.
TEST(AdvSchema, EveryKindReadsBackAsTheSchemaLaysItOut) {
  for (const AdvRecordSchema& kind : kAdvRecords) {
    std::vector<int32_t> w = {kind.kind}, values;
    std::vector<std::string> names;
    for (const AdvField& f : kind.fields()) {
      bool count = f.word == AdvWord::kChoiceCount || f.word == AdvWord::kArgCount;
      // The value follows from the word's position, starting at 101, so two swapped fields show up
      // as a mismatch.
      w.push_back(count ? 1 : 100 + static_cast<int32_t>(w.size()));
      // Counts are left out of the expected fields, because a record shows them through its list
      // instead.
      if (count) continue;
      names.push_back(f.name);
      values.push_back(f.word == AdvWord::kNegated ? -w.back() : w.back());
    }
    // Lists come after all the fixed words, hence a second pass. A line with one choice ends up as
    // 3, 101, 102, 103, 1, 7, 8.
    for (const AdvField& f : kind.fields())
      if (f.word == AdvWord::kChoiceCount) w.insert(w.end(), {7, 8});
      else if (f.word == AdvWord::kArgCount) w.push_back(9);
    SCOPED_TRACE(kind.kindName);
    EXPECT_EQ(AdvRecordLength(w), w.size());
    std::vector<uint8_t> bytes = AdvBytesOf(w);
    // The helper here and AdvBytesOf must agree byte for byte.
    EXPECT_EQ(bytes, words(w));
    auto r = ParseAdvScript(bytes, {[](int32_t) {}, [](int32_t) {}});
    EXPECT_TRUE(r.problem.empty()) << r.problem;
    if (!kind.kept()) {
      EXPECT_TRUE(r.records.empty());
      continue;
    }
    ASSERT_EQ(r.records.size(), 1u);
    const ADV_DATA_CLASS& rec = *r.records[0];
    EXPECT_EQ(rec.kind, kind.kind);
    EXPECT_STREQ(rec.className(), kind.className);
    std::vector<std::string> gotNames;
    std::vector<int32_t> gotValues;
    for (const auto& [name, value] : rec.fields()) gotNames.push_back(name), gotValues.push_back(value);
    EXPECT_EQ(gotNames, names);
    EXPECT_EQ(gotValues, values);
    if (auto* t = dynamic_cast<const TevScriptText*>(&rec)) {
      ASSERT_TRUE(t->q && t->q->size() == 1);
      EXPECT_EQ((*t->q)[0].text, 7);
      EXPECT_EQ((*t->q)[0].jump, 8);
    }
    if (auto* f = dynamic_cast<const TevScriptFunction*>(&rec)) {
      EXPECT_EQ(f->argArray, std::vector<int32_t>{9});
    }
  }
}

TEST(AdvLoader, ATrailingPartialWordIsIgnored) {
  // Nine bytes in all: the jump takes eight, and the odd one is dropped without a problem being
  // reported.
  auto bytes = words({4, 1});
  bytes.push_back(0x05);
  auto r = ParseAdvScript(bytes);
  EXPECT_EQ(r.records.size(), 1u);
  EXPECT_TRUE(r.problem.empty());
}

// A negative count is damage for a function's arguments, though for a line's choices it only means
// no list. With 0x7fffffff choices the length is 5 + 2 * 0x7fffffff, which would wrap to 3 in 32
// bits and seem to fit.
TEST(AdvLoader, DamagedDataEndsTheParseKeepingTheRecordsBefore) {
  struct Case {
    std::vector<uint8_t> data;
    size_t kept;
    const char* problem;
  } cases[] = {
      {words({4, 1, 3, 1, 2, 0, 3, 5, 6}), 1, "needs 11 words"},          // choices cut off
      {words({4, 1, 15, 3, -2, 4, 2}), 1, "negative count"},             // negative argument count
      {words({4, 1, 2, 1, 1}), 1, "the file ends after 3"},              // character record cut off
      {words({3, 1, 2, 0, 0x7fffffff}), 0, "needs"},                      // absurd choice count
  };
  for (const auto& c : cases) {
    auto r = ParseAdvScript(c.data);
    EXPECT_EQ(r.records.size(), c.kept);
    EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
  }
}

TEST(AdvStrings, RoleIdsAreNumberedByTheirLastFourDigits) {
  std::vector<StringIdData> names, lines;
  // Seven ids go in; one name and three lines come out. Only the last four digits count, so 12345
  // is found as 2345, and an id that is absent gives an empty string.
  BuildAdvStringLists({"ST_NAME0003", "ST_TEXT0012", "ST_HELP001", "ST_TEXT12345", "ST_NAMEX", "ST_TEXT0012", "ST_TEXTabcd"},
                      {"Cat", "Hello", "help", "long", "bad", "second", "letters"}, names, lines);
  ASSERT_EQ(names.size(), 1u);
  EXPECT_EQ(names[0].id, 3);
  EXPECT_EQ(FindAdvString(names, 3), "Cat");
  EXPECT_EQ(FindAdvString(lines, 12), "Hello") << "the first entry with an id wins";
  EXPECT_EQ(FindAdvString(lines, 2345), "long");
  EXPECT_EQ(FindAdvString(lines, 99), "");
  EXPECT_EQ(lines.size(), 3u);
}

TEST(AdvConditions, FirstPassingGroupWinsAndAGroupStopsAtItsFirstFailure) {
  // Group 1: (1 eq 5) and (2 eq 7) -> 10; group 2: no conditions -> 20.
  auto table = words({2, 1, ADV_CONDITION_EQ, 5, 2, ADV_CONDITION_EQ, 7, 10, 0, 20});
  std::vector<int32_t> asked;
  auto test = [&](int32_t pass1) {
    // Cleared on each run, so `asked` holds only the conditions evaluated by the latest call.
    asked.clear();
    return CheckAdvConditions(table, [&](const ConditonFuncData& c) {
      asked.push_back(c.f);
      return c.f == 1 ? pass1 : 1;
    });
  };
  EXPECT_EQ(test(1), 10);
  EXPECT_EQ(asked, (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(test(0), 20);
  EXPECT_EQ(asked, (std::vector<int32_t>{1})) << "the rest of a failed group is not evaluated";
  // One group whose single condition fails: with no group left, the result is -1.
  EXPECT_EQ(CheckAdvConditions(words({1, 1, 1, 1, 5}), [](const ConditonFuncData&) { return 0; }), -1);
  // The first group is complete, with no conditions and result 3. The second announces two
  // conditions but has one word left, so it is dropped and reported.
  auto damaged = ReadAdvConditions(words({0, 3, 2, 1}));
  EXPECT_EQ(damaged.groups.size(), 1u);
  EXPECT_FALSE(damaged.problem.empty());
  EXPECT_FALSE(ReadAdvConditions(words({-1, 0})).problem.empty());
}

}  // namespace
