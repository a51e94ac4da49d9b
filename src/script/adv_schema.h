// The layout of story-script data, once: every record kind with its name, the class the loader
// keeps it as, and the words that follow its kind word. The compiler writes records from this
// table, the loader and the dumper read them by it, and the record classes take their names
// and field order from it. Dependency-free, so the content tools link it without the engine.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

enum ADV_DATA_KIND : int32_t {
  ADV_DATA_KIND_BG = 1,
  ADV_DATA_KIND_CHARA = 2,
  ADV_DATA_KIND_TEXT = 3,
  ADV_DATA_KIND_JUMP = 4,
  ADV_DATA_KIND_MOVE = 5,
  ADV_DATA_KIND_BWOI = 6,
  ADV_DATA_KIND_CHARA_MOVE = 7,
  ADV_DATA_KIND_CHARA_OFF = 8,
  ADV_DATA_KIND_CHARA_SET_FACE = 9,
  ADV_DATA_KIND_SET_FLAG = 10,
  ADV_DATA_KIND_CHECK_FLAG = 11,
  ADV_DATA_KIND_LOAD_BG = 12,
  ADV_DATA_KIND_LOAD_CHARA = 13,
  ADV_DATA_KIND_LOAD_WAIT = 14,
  ADV_DATA_KIND_FUNCTION = 15,
  ADV_DATA_KIND_CHARA_MOVE_WAIT = 16,
  ADV_DATA_KIND_CHARA_ROT = 17,
  ADV_DATA_KIND_CHARA_SCALE = 18,
};

enum ADV_BWOI : int32_t {
  ADV_BLACK_OUT = 0,
  ADV_BLACK_IN = 1,
  ADV_WHITE_OUT = 2,
  ADV_WHITE_IN = 3,
};

enum ADV_CONDITON : int32_t {
  ADV_CONDITION_EQ = 1,
  ADV_CONDITION_NOT_EQ = 2,
  ADV_CONDITION_ABOVE = 3,
  ADV_CONDITION_ABOVE_EQ = 4,
  ADV_CONDITION_BELOW = 5,
  ADV_CONDITION_BELOW_EQ = 6,
};

// How one word after the kind word is read.
enum class AdvWord : uint8_t {
  kValue,        // kept as written
  kNegated,      // a y that grows downwards in the file, kept negated (up is positive on screen)
  kChoiceCount,  // q, followed by q (text, jump) pairs; no choices when q <= 0
  kArgCount,     // n, followed by n argument words; a negative n is damage
};

struct AdvField {
  const char* name = "";
  AdvWord word = AdvWord::kValue;
};

struct AdvRecordSchema {
  constexpr AdvRecordSchema(ADV_DATA_KIND k, const char* kn, const char* cn, std::initializer_list<AdvField> f)
      : kind(k), kindName(kn), className(cn) {
    for (const AdvField& x : f) field[fieldCount++] = x;
  }

  ADV_DATA_KIND kind;
  const char* kindName;
  const char* className;  // "" for the load actions, which are acted on and not kept
  std::array<AdvField, 4> field{};  // the words after the kind word, in file order
  size_t fieldCount = 0;

  constexpr bool kept() const { return className[0] != '\0'; }
  constexpr std::span<const AdvField> fields() const { return {field.data(), fieldCount}; }
  // The words before any choice pairs or argument words, the kind word included.
  constexpr size_t fixedWords() const { return 1 + fieldCount; }
  // The number of fields kept as values (the count words are not).
  constexpr size_t valueCount() const {
    size_t n = 0;
    for (const AdvField& f : fields()) n += f.word == AdvWord::kValue || f.word == AdvWord::kNegated;
    return n;
  }
};

inline constexpr AdvRecordSchema kAdvRecords[] = {
    {ADV_DATA_KIND_BG, "ADV_DATA_KIND_BG", "TevScriptBg", {{"id"}}},
    {ADV_DATA_KIND_CHARA, "ADV_DATA_KIND_CHARA", "TevScriptAdvChara",
     {{"id"}, {"face"}, {"x"}, {"y", AdvWord::kNegated}}},
    {ADV_DATA_KIND_TEXT, "ADV_DATA_KIND_TEXT", "TevScriptText",
     {{"name"}, {"text"}, {"voice"}, {"q", AdvWord::kChoiceCount}}},
    {ADV_DATA_KIND_JUMP, "ADV_DATA_KIND_JUMP", "TevScriptJump", {{"id"}}},
    {ADV_DATA_KIND_MOVE, "ADV_DATA_KIND_MOVE", "TevScriptMove", {{"id"}}},
    {ADV_DATA_KIND_BWOI, "ADV_DATA_KIND_BWOI", "TevScriptBwoi", {{"flag"}, {"time"}}},
    {ADV_DATA_KIND_CHARA_MOVE, "ADV_DATA_KIND_CHARA_MOVE", "TevScriptCharaMove",
     {{"id"}, {"time"}, {"x"}, {"y", AdvWord::kNegated}}},
    {ADV_DATA_KIND_CHARA_OFF, "ADV_DATA_KIND_CHARA_OFF", "TevScriptCharaOff", {{"id"}}},
    {ADV_DATA_KIND_CHARA_SET_FACE, "ADV_DATA_KIND_CHARA_SET_FACE", "TevScriptCharaSetFace", {{"id"}, {"face"}}},
    {ADV_DATA_KIND_SET_FLAG, "ADV_DATA_KIND_SET_FLAG", "TevScriptSetFlag", {{"id"}, {"flag"}}},
    {ADV_DATA_KIND_CHECK_FLAG, "ADV_DATA_KIND_CHECK_FLAG", "TevScriptCheckFlag", {{"id"}, {"jump"}}},
    {ADV_DATA_KIND_LOAD_BG, "ADV_DATA_KIND_LOAD_BG", "", {{"id"}}},
    {ADV_DATA_KIND_LOAD_CHARA, "ADV_DATA_KIND_LOAD_CHARA", "", {{"id"}}},
    {ADV_DATA_KIND_LOAD_WAIT, "ADV_DATA_KIND_LOAD_WAIT", "", {}},
    {ADV_DATA_KIND_FUNCTION, "ADV_DATA_KIND_FUNCTION", "TevScriptFunction",
     {{"funcNo"}, {"n", AdvWord::kArgCount}}},
    {ADV_DATA_KIND_CHARA_MOVE_WAIT, "ADV_DATA_KIND_CHARA_MOVE_WAIT", "TevScriptCharaMoveWait", {}},
    {ADV_DATA_KIND_CHARA_ROT, "ADV_DATA_KIND_CHARA_ROT", "TevScriptCharaRot", {{"id"}, {"time"}, {"r"}}},
    {ADV_DATA_KIND_CHARA_SCALE, "ADV_DATA_KIND_CHARA_SCALE", "TevScriptCharaScale",
     {{"id"}, {"time"}, {"x"}, {"y"}}},
};

// The names of a choice pair's words (TevScriptTextQ) and of a function record's arguments.
inline constexpr std::array<const char*, 2> kAdvChoiceFields = {"text", "jump"};
inline constexpr const char* kAdvArgumentsName = "argArray";

// The schema of a kind; none for a word that is no kind (read as a one-word record).
constexpr const AdvRecordSchema* AdvSchemaOf(int32_t kind) {
  for (const AdvRecordSchema& s : kAdvRecords)
    if (s.kind == kind) return &s;
  return nullptr;
}

// The number of words a record occupies, given the words from its start: the fixed words when
// the file ends inside them, 0 when its argument count is negative, 1 for a word that is no kind.
size_t AdvRecordLength(std::span<const int32_t> words);

// Script data and condition tables are little-endian 32-bit words; a trailing remainder of
// fewer than 4 bytes is no word.
std::vector<int32_t> AdvWordsOf(std::span<const uint8_t> bytes);
std::vector<uint8_t> AdvBytesOf(std::span<const int32_t> words);

// Appends one record to `out`: the kind word, the words of its fields in schema order, then the
// choice pairs or argument words its count announces. A shape that does not fit the schema is
// a programmer mistake.
void AppendAdvRecord(std::vector<int32_t>& out, ADV_DATA_KIND kind, std::initializer_list<int32_t> fields,
                     std::span<const int32_t> tail = {});
