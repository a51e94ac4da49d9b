#include "engine/text/line_break.h"

#include <algorithm>
#include <iterator>

#include <thai/thbrk.h>
#include <thai/thwbrk.h>

#include "engine/core/log.h"

namespace engine::text {
namespace {

// Characters a line must not start with (sorted).
constexpr char32_t kNoBreakBefore[] = {
    U'!', U')', U',', U'.', U':', U';', U'?', U']', U'}', 0x00BB, 0x2019, 0x201D, 0x2026, 0x203A,
    0x3001, 0x3002, 0x3005, 0x3009, 0x300B, 0x300D, 0x300F, 0x3011, 0x3015, 0x3017, 0x3019, 0x301B,
    0x301E, 0x301F, 0x3041, 0x3043, 0x3045, 0x3047, 0x3049, 0x3063, 0x3083, 0x3085, 0x3087, 0x308E,
    0x3095, 0x3096, 0x309D, 0x309E, 0x30A0, 0x30A1, 0x30A3, 0x30A5, 0x30A7, 0x30A9, 0x30C3, 0x30E3,
    0x30E5, 0x30E7, 0x30EE, 0x30F5, 0x30F6, 0x30FB, 0x30FC, 0x30FD, 0x30FE, 0xFF01, 0xFF09, 0xFF0C,
    0xFF0E, 0xFF1A, 0xFF1B, 0xFF1F, 0xFF3D, 0xFF5D, 0xFF60, 0xFF61, 0xFF63, 0xFF64, 0xFF65,
};
// Characters a line must not end with (sorted).
constexpr char32_t kNoBreakAfter[] = {
    U'(', U'[', U'{', 0x00AB, 0x2018, 0x201C, 0x2039, 0x3008, 0x300A, 0x300C, 0x300E, 0x3010,
    0x3014, 0x3016, 0x3018, 0x301A, 0x301D, 0xFF08, 0xFF3B, 0xFF5B, 0xFF5F, 0xFF62,
};

bool contains(std::span<const char32_t> sorted, char32_t c) {
  return std::binary_search(sorted.begin(), sorted.end(), c);
}

// Scripts written without spaces between words, where any character boundary may break.
bool breaksAnywhere(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) ||   // CJK radicals, punctuation, kana, ideographs
         (c >= 0xAC00 && c <= 0xD7AF) ||   // Hangul syllables
         (c >= 0xF900 && c <= 0xFAFF) ||   // compatibility ideographs
         (c >= 0xFF00 && c <= 0xFFEF) ||   // full- and half-width forms
         (c >= 0x20000 && c <= 0x3FFFF);   // supplementary ideographs
}

bool isThai(char32_t c) { return c >= 0x0E00 && c <= 0x0E7F; }

}  // namespace

bool isBreakSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000; }

LineBreaker::~LineBreaker() {
  if (thai_) th_brk_delete(thai_);
}

void LineBreaker::findThai(std::span<const char32_t> word, std::span<uint8_t> out) {
  if (!thai_ && !thaiFailed_) {
    thai_ = th_brk_new(nullptr);
    thaiFailed_ = thai_ == nullptr;
    if (thaiFailed_) log::warnOnce("libthai has no dictionary: Thai lines break only where a word overflows");
  }
  if (!thai_) return;
  wide_.assign(word.begin(), word.end());
  wide_.push_back(0);
  positions_.resize(word.size() + 1);
  int count = th_brk_wc_find_breaks(thai_, wide_.data(), positions_.data(), positions_.size());
  for (int k = 0; k < count; ++k) {
    int at = positions_[static_cast<size_t>(k)];
    if (at > 0 && static_cast<size_t>(at) < word.size()) out[static_cast<size_t>(at)] = 1;
  }
}

void LineBreaker::find(std::span<const char32_t> text, std::span<uint8_t> out) {
  std::fill(out.begin(), out.end(), 0);
  for (size_t i = 0; i < text.size();) {
    if (!isThai(text[i])) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < text.size() && isThai(text[j])) ++j;
    if (j - i > 1) findThai(text.subspan(i, j - i), out.subspan(i, j - i));
    i = j;
  }
  for (size_t i = 1; i < text.size(); ++i) {
    char32_t prev = text[i - 1], cur = text[i];
    if (isBreakSpace(cur)) continue;  // spaces stay on the line they follow
    if (contains(kNoBreakBefore, cur) || contains(kNoBreakAfter, prev)) continue;
    if (isBreakSpace(prev) || breaksAnywhere(prev) || breaksAnywhere(cur)) out[i] = 1;
  }
}

}  // namespace engine::text
