// The rich-text tag parser: turns marked-up text into visible characters with a style each.
// The tag rules are documented in text.h.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine::text {

struct SpanStyle {
  float size = 32;
  Color color;
  bool bold = false;
  bool italic = false;
  bool operator==(const SpanStyle&) const = default;
};

struct StyledText {
  std::vector<char32_t> text;    // visible characters
  std::vector<uint32_t> source;  // the input index of each
  std::vector<uint32_t> style;   // index into styles, per visible character
  std::vector<SpanStyle> styles;
};

// With `richText` off every character is visible in the base style.
void parseRichText(std::span<const char32_t> input, const SpanStyle& base, bool richText, StyledText& out);

}  // namespace engine::text
