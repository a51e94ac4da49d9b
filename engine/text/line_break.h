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

  // What may happen before a character.
  static constexpr uint8_t kNoBreak = 0;
  static constexpr uint8_t kInWord = 1;  // a break inside a phrase too long for its line
  static constexpr uint8_t kBreak = 2;   // a line may start here

  // out[i] tells whether a line may start at character i (out[0] is kNoBreak). `language` is a
  // label's language ("ja", "zh-hant", "th", ...; empty for none). Japanese marks kInWord
  // between the characters of a phrase where kinsoku allows it; a word of another language
  // that overflows its line breaks between any two characters.
  void find(std::span<const char32_t> text, const std::string& language, std::span<uint8_t> out);
  void clear() { cache_.clear(); }

 private:
  icu::BreakIterator* iteratorFor(const std::string& language, bool inWord);
  void mark(icu::BreakIterator& breaks, uint8_t value, std::span<uint8_t> out);

  // One iterator per language and kind, made on first use (making one loads ICU's rules).
  std::unordered_map<std::string, std::unique_ptr<icu::BreakIterator>> iterators_;
  // The breaks of paragraphs seen before, by language and text: labels lay the same text out
  // again at other sizes, and dictionary breaking costs more than the rest of a layout.
  std::unordered_map<std::string, std::vector<uint8_t>> cache_;
  std::string key_;
  icu::UnicodeString utf16_;
  std::vector<uint32_t> charAt_;  // UTF-16 offset -> character index
};

}  // namespace engine::text
