// Where a line may break: after spaces, between CJK characters (not before closing
// punctuation, small kana or the long-vowel mark, not after opening punctuation).
#pragma once

#include <cstdint>
#include <span>

namespace engine::text {

bool isBreakSpace(char32_t c);

// out[i] is 1 when a line may start at character i (i > 0); out[0] is 0.
void findBreaks(std::span<const char32_t> text, std::span<uint8_t> out);

}  // namespace engine::text
