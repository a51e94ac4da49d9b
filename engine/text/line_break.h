// Where a line may break: after spaces, between CJK characters (not before closing
// punctuation, small kana or the long-vowel mark, not after opening punctuation), and between
// Thai words (found with libthai's dictionary, as Thai has no spaces between words).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct _ThBrk;  // libthai's word breaker

namespace engine::text {

bool isBreakSpace(char32_t c);

class LineBreaker {
 public:
  LineBreaker() = default;
  ~LineBreaker();
  LineBreaker(const LineBreaker&) = delete;
  LineBreaker& operator=(const LineBreaker&) = delete;

  // out[i] is 1 when a line may start at character i (i > 0); out[0] is 0.
  void find(std::span<const char32_t> text, std::span<uint8_t> out);

 private:
  void findThai(std::span<const char32_t> word, std::span<uint8_t> out);

  ::_ThBrk* thai_ = nullptr;  // the Thai dictionary, loaded on first Thai text
  bool thaiFailed_ = false;
  std::vector<wchar_t> wide_;
  std::vector<int> positions_;
};

}  // namespace engine::text
