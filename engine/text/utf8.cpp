/*
 * Converts between UTF-8 bytes and code points; the decoder fills two parallel vectors, one entry
 * per code point, and resynchronises after bad input instead of failing.
 */
#include "engine/text/utf8.h"

namespace engine::text {

void decodeUtf8(std::string_view text, std::vector<char32_t>& out, std::vector<uint32_t>& offsets) {
  out.clear();
  offsets.clear();
  out.reserve(text.size());
  offsets.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  size_t n = text.size(), i = 0;
  while (i < n) {
    offsets.push_back(static_cast<uint32_t>(i));
    unsigned char c = s[i];
    if (c < 0x80) {
      out.push_back(c);
      ++i;
      continue;
    }
    int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    // The lead byte gives the top bits and each continuation byte adds six: E2 82 AC goes 0x2,
    // 0x82, 0x20AC.
    char32_t cp = len == 4 ? c & 0x07 : len == 3 ? c & 0x0F : c & 0x1F;
    bool good = len != 0 && i + len <= n;
    for (int k = 1; good && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) good = false;
      else cp = cp << 6 | (s[i + k] & 0x3F);
    }
    static constexpr char32_t minimum[5] = {0, 0, 0x80, 0x800, 0x10000};
    // The minimum for each length catches overlong forms: C0 80 would give 0, below 0x80.
    if (good && (cp < minimum[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) good = false;
    if (!good) {
      out.push_back(0xFFFD);
      // Skips a single byte so that a valid character after a broken sequence survives: E2 41
      // gives U+FFFD, then "A".
      ++i;
      continue;
    }
    out.push_back(cp);
    i += len;
  }
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace engine::text
