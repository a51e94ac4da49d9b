// Where a line may break, by ICU's line break iterator in the text's language: spaces, the
// kinsoku rules of Chinese and Japanese (strict: no line starts with small kana, the long-vowel
// mark or closing punctuation), Japanese phrases kept whole, and the dictionary word breaks of
// Thai, Lao, Khmer and Burmese, which are written without spaces between words.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <unicode/brkiter.h>
#include <unicode/unistr.h>

namespace engine::text {

bool isBreakSpace(char32_t c);

class LineBreaker {
 public:
  LineBreaker() = default;
  ~LineBreaker();
  LineBreaker(const LineBreaker&) = delete;
  LineBreaker& operator=(const LineBreaker&) = delete;

  // out[i] is 1 when a line may start at character i (i > 0); out[0] is 0. `language` is a
  // label's language ("ja", "zh-hant", "th", ...; empty for none).
  void find(std::span<const char32_t> text, const std::string& language, std::span<uint8_t> out);
  void clear() { cache_.clear(); }

 private:
  icu::BreakIterator* iteratorFor(const std::string& language);

  // One iterator per language, made on first use (making one loads ICU's rules).
  std::unordered_map<std::string, std::unique_ptr<icu::BreakIterator>> iterators_;
  // The breaks of paragraphs seen before, by language and text: labels lay the same text out
  // again at other sizes, and dictionary breaking costs more than the rest of a layout.
  std::unordered_map<std::string, std::vector<uint8_t>> cache_;
  std::string key_;
  icu::UnicodeString utf16_;
  std::vector<uint32_t> charAt_;  // UTF-16 offset -> character index
};

}  // namespace engine::text
