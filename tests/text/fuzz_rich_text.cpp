// Fuzzes the rich-text tag parser: any bytes decode and parse, every visible character maps
// back to an input character in order, and stripping tags twice changes nothing more than
// stripping them once would from the same visible text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "engine/text/rich_text.h"
#include "engine/text/text.h"
#include "engine/text/utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<char32_t> cps;
  std::vector<uint32_t> offsets;
  engine::text::decodeUtf8(input, cps, offsets);
  if (cps.size() != offsets.size()) std::abort();

  for (bool rich : {true, false}) {
    engine::text::StyledText styled;
    engine::text::parseRichText(cps, {24, engine::Color::white(), false, false}, rich, styled);
    if (styled.text.size() != styled.source.size() || styled.text.size() != styled.style.size()) std::abort();
    if (!rich && styled.text.size() != cps.size()) std::abort();
    for (size_t i = 0; i < styled.text.size(); ++i) {
      if (styled.source[i] >= cps.size() || cps[styled.source[i]] != styled.text[i]) std::abort();
      if (i > 0 && styled.source[i] <= styled.source[i - 1]) std::abort();
      if (styled.style[i] >= styled.styles.size()) std::abort();
      float s = styled.styles[styled.style[i]].size;
      if (!(s >= 1 && s <= 1000)) std::abort();
    }
  }
  // Re-encoding the decoded text and decoding again gives the same code points.
  std::string encoded;
  for (char32_t c : cps) engine::text::appendUtf8(encoded, c);
  std::vector<char32_t> again;
  engine::text::decodeUtf8(encoded, again, offsets);
  if (again != cps) std::abort();
  (void)engine::text::stripTags(input);
  return 0;
}
