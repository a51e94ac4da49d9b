// UTF-8 decoding and encoding for the text pipeline.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

// Decodes `text` into code points and the byte offset each starts at. A malformed or
// overlong sequence, a surrogate or a value above U+10FFFF becomes U+FFFD for one byte.
void decodeUtf8(std::string_view text, std::vector<char32_t>& out, std::vector<uint32_t>& offsets);

void appendUtf8(std::string& out, char32_t cp);

}  // namespace engine::text
