/*
 * Works out, for each character of a paragraph, whether a line may start there. find answers a
 * repeated text from a cache; otherwise it converts the text to UTF-16, lets up to two ICU
 * iterators walk it and maps their offsets back to characters. Both passes read utf16_ and
 * charAt_, so these must be filled before mark runs. Where the passes disagree, the stronger value
 * stays.
 */
#include "engine/text/line_break.h"

#include <algorithm>
#include <cctype>
#include <string_view>

#include "engine/core/log.h"

namespace engine::text {
namespace {

// The ICU locale a label's language breaks with, and the one that breaks inside its words
// (none: any character); languages not listed use their own code.
struct BreakLocale {
  std::string_view language;
  const char* locale;
  const char* inWord;
};
constexpr BreakLocale kBreakLocales[] = {
    {"ja", "ja@lb=strict;lw=phrase", "ja@lb=strict"},
    {"zh-hans", "zh-Hans@lb=strict", nullptr},
    {"zh2", "zh-Hans@lb=strict", nullptr},
    {"zh", "zh-Hans@lb=strict", nullptr},
    {"zh-hant", "zh-Hant@lb=strict", nullptr},
    {"zh1", "zh-Hant@lb=strict", nullptr},
};

constexpr size_t kMaxCachedParagraphs = 4096;

// Words ICU 72's Japanese phrase data splits although a reader takes them as one ("くだ|さい").
constexpr std::u32string_view kJapaneseWholeWords[] = {U"ください", U"下さい"};

std::string lowerCode(const std::string& language) {
  std::string out = language;
  std::transform(out.begin(), out.end(), out.begin(), [](char c) {
    return c == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  });
  return out;
}

// Caps the breaks inside each listed word at kInWord; the break before its first character keeps
// its value. With ください at index 5, entries 6, 7 and 8 become at most 1. It must run after mark,
// whose std::max would raise them again.
void keepWhole(std::span<const char32_t> text, std::span<uint8_t> out) {
  std::u32string_view all(text.data(), text.size());
  for (std::u32string_view word : kJapaneseWholeWords) {
    for (size_t at = all.find(word); at != std::u32string_view::npos; at = all.find(word, at + 1))
      for (size_t i = at + 1; i < at + word.size(); ++i) out[i] = std::min(out[i], LineBreaker::kInWord);
  }
}

}  // namespace

bool isBreakSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

LineBreaker::~LineBreaker() = default;

// Null means there is no such iterator, as for the in-word kind of "th". The null is stored too,
// so a locale ICU refuses is tried only once per key. iterators_ keeps ownership of what is
// returned.
icu::BreakIterator* LineBreaker::iteratorFor(const std::string& language, bool inWord) {
  std::string key = inWord ? "+" + language : language;
  auto it = iterators_.find(key);
  if (it != iterators_.end()) return it->second.get();
  std::string code = lowerCode(language);
  std::string locale = inWord ? "" : code.empty() ? "en" : code;
  for (const BreakLocale& b : kBreakLocales)
    if (code == b.language) locale = inWord ? (b.inWord ? b.inWord : "") : b.locale;
  std::unique_ptr<icu::BreakIterator> made;
  if (!locale.empty()) {
    UErrorCode status = U_ZERO_ERROR;
    made.reset(icu::BreakIterator::createLineInstance(icu::Locale(locale.c_str()), status));
    if (U_FAILURE(status)) {
      log::warnOnce("text: ICU has no line breaking for \"" + locale + "\" (" + u_errorName(status) +
                    "); its lines break only where a word overflows");
      made.reset();
    }
  }
  return iterators_.emplace(key, std::move(made)).first->second.get();
}

void LineBreaker::mark(icu::BreakIterator& breaks, uint8_t value, std::span<uint8_t> out) {
  breaks.setText(utf16_);
  for (int32_t b = breaks.next(); b != icu::BreakIterator::DONE; b = breaks.next()) {
    uint32_t at = charAt_[static_cast<size_t>(b)];
    // The boundary at the end of the text maps to text.size(), which the range test drops.
    // std::max lets the two marking passes run in either order.
    if (at > 0 && at < out.size()) out[at] = std::max(out[at], value);
  }
}

void LineBreaker::find(std::span<const char32_t> text, const std::string& language, std::span<uint8_t> out) {
  std::fill(out.begin(), out.end(), 0);
  if (text.size() < 2) return;
  key_.assign(language);
  key_.push_back('\0');
  key_.append(reinterpret_cast<const char*>(text.data()), text.size_bytes());
  if (auto hit = cache_.find(key_); hit != cache_.end()) {
    std::copy(hit->second.begin(), hit->second.end(), out.begin());
    return;
  }
  icu::BreakIterator* breaks = iteratorFor(language, false);
  icu::BreakIterator* inWord = iteratorFor(language, true);
  utf16_.remove();
  charAt_.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    // ICU's iterator wants valid UTF-16; a stray surrogate code point is not one.
    char32_t c = text[i] >= 0xD800 && text[i] <= 0xDFFF ? 0xFFFD : text[i];
    utf16_.append(static_cast<UChar32>(c));
    // Adds one entry per UTF-16 unit just appended. U+20000 followed by 'a' gives 0, 0, 1, and the
    // entry pushed after the loop makes it 0, 0, 1, 2.
    charAt_.resize(static_cast<size_t>(utf16_.length()), static_cast<uint32_t>(i));
  }
  charAt_.push_back(static_cast<uint32_t>(text.size()));
  if (inWord) mark(*inWord, kInWord, out);
  if (breaks) mark(*breaks, kBreak, out);
  if (lowerCode(language) == "ja") keepWhole(text, out);
  if (cache_.size() >= kMaxCachedParagraphs) cache_.clear();
  cache_.emplace(key_, std::vector<uint8_t>(out.begin(), out.end()));
}

}  // namespace engine::text
