/*
 * Measures, decodes and writes records by the schema table. AdvRecordLength and AppendAdvRecord
 * share countField and tailWords, so reading and writing agree on how many words a count
 * announces.
 */
#include "src/script/adv_schema.h"

#include <cassert>

namespace {

// The count word of a record with a variable tail, if the kind has one.
const AdvField* countField(const AdvRecordSchema& s, size_t* index) {
  for (size_t k = 0; k < s.fieldCount; ++k)
    if (s.field[k].word == AdvWord::kChoiceCount || s.field[k].word == AdvWord::kArgCount) {
      *index = 1 + k;
      return &s.field[k];
    }
  return nullptr;
}

// The number of tail words a count stands for; -1 when the count is damage.
int64_t tailWords(AdvWord word, int32_t count) {
  // Doubled because each choice is a (text, jump) pair.
  if (word == AdvWord::kChoiceCount) return count > 0 ? 2 * static_cast<int64_t>(count) : 0;
  return count < 0 ? -1 : count;
}

}  // namespace

size_t AdvRecordLength(std::span<const int32_t> w) {
  // Needs at least one word in `w`.
  const AdvRecordSchema* s = AdvSchemaOf(w[0]);
  if (!s) return 1;
  size_t at = 0;
  const AdvField* count = countField(*s, &at);
  // Returning before w[at] is read keeps a cut-off record in bounds; the caller sees a length
  // beyond its span.
  if (!count || w.size() < s->fixedWords()) return s->fixedWords();
  int64_t tail = tailWords(count->word, w[at]);
  // A function record with n = 2 takes 3 + 2 = 5 words.
  return tail < 0 ? 0 : s->fixedWords() + static_cast<size_t>(tail);
}

std::vector<int32_t> AdvWordsOf(std::span<const uint8_t> bytes) {
  std::vector<int32_t> words(bytes.size() / 4);
  for (size_t i = 0; i < words.size(); ++i) {
    const uint8_t* b = bytes.data() + 4 * i;
    // Widened to unsigned first, since shifting a promoted int by 24 could reach its sign bit.
    words[i] = static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
  }
  return words;
}

std::vector<uint8_t> AdvBytesOf(std::span<const int32_t> words) {
  std::vector<uint8_t> out;
  out.reserve(words.size() * 4);
  for (int32_t v : words)
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * b)));
  return out;
}

void AppendAdvRecord(std::vector<int32_t>& out, ADV_DATA_KIND kind, std::initializer_list<int32_t> fields,
                     std::span<const int32_t> tail) {
  const AdvRecordSchema* s = AdvSchemaOf(kind);
  assert(s && fields.size() == s->fieldCount);
  size_t at = 0;
  [[maybe_unused]] const AdvField* count = s ? countField(*s, &at) : nullptr;
  // `at` counts the kind word, which `fields` lacks, hence the - 1.
  assert(count ? tailWords(count->word, fields.begin()[at - 1]) == static_cast<int64_t>(tail.size()) : tail.empty());
  out.push_back(kind);
  out.insert(out.end(), fields.begin(), fields.end());
  out.insert(out.end(), tail.begin(), tail.end());
}
