/*
 * Splits marked-up text into its visible characters, each with an index into a list of styles.
 * parseRichText scans the input and hands each candidate between '<' and '>' to applyTag, which
 * either updates the open-tag State or refuses and leaves it untouched. A refused tag comes out as
 * ordinary characters. The style in force is always derived from State, so closing a tag brings
 * back whatever lay beneath it.
 */
#include "engine/text/rich_text.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "engine/core/types.h"

namespace engine::text {
namespace {

// Longer "tags" are text: it bounds the search for '>' so a run of '<' stays linear.
constexpr size_t kMaxTag = 128;
constexpr float kMinSize = 1, kMaxSize = 1000;

struct NamedColor {
  std::string_view name;
  uint8_t r, g, b;
};
constexpr NamedColor kNamedColors[] = {
    {"black", 0, 0, 0},       {"white", 255, 255, 255}, {"red", 255, 0, 0},
    {"green", 0, 255, 0},     {"blue", 0, 0, 255},      {"yellow", 255, 255, 0},
    {"orange", 255, 128, 0},  {"purple", 160, 32, 240}, {"cyan", 0, 255, 255},
    {"magenta", 255, 0, 255}, {"grey", 128, 128, 128},  {"gray", 128, 128, 128},
    {"brown", 165, 42, 42},   {"pink", 255, 192, 203},
};

bool parseColor(std::string value, Color& out) {
  // The length test keeps a lone quote character from counting as both the opening and the closing
  // one.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    value = value.substr(1, value.size() - 2);
  if (!value.empty() && value[0] == '#') return parseHexColor(value, out);
  std::transform(value.begin(), value.end(), value.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  for (const NamedColor& c : kNamedColors) {
    if (c.name == value) {
      out = Color::rgba8(c.r, c.g, c.b);
      return true;
    }
  }
  return false;
}

// Percentages are taken of the label's base size, while a sign works from the size in force. With
// base 32 and current 40, "50%" gives 16, "+50%" gives 56 and "-10" gives 30. Results are clamped,
// so "0" becomes 1; out is written only on success.
bool parseSize(std::string_view value, float base, float current, float& out) {
  if (value.empty()) return false;
  char sign = value[0] == '+' || value[0] == '-' ? value[0] : 0;
  if (sign) value.remove_prefix(1);
  bool percent = !value.empty() && value.back() == '%';
  if (percent) value.remove_suffix(1);
  else if (value.size() > 2 && value.substr(value.size() - 2) == "px") value.remove_suffix(2);
  float v = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
  // The whole value must be consumed, so "12abc" fails, as does a bare "+". Writing the test as
  // !(v >= 0) also refuses NaN, and a second minus sign as in "--5".
  if (ec != std::errc() || end != value.data() + value.size() || !(v >= 0)) return false;
  if (percent) v = base * v / 100;
  if (sign == '+') v = current + v;
  if (sign == '-') v = current - v;
  out = std::clamp(v, kMinSize, kMaxSize);
  return true;
}

enum class Kind { Bold, Italic, Color, Size };
struct TagName {
  std::string_view name;
  Kind kind;
  bool takesValue;
};
constexpr TagName kTags[] = {
    {"b", Kind::Bold, false},
    {"i", Kind::Italic, false},
    {"color", Kind::Color, true},
    {"size", Kind::Size, true},
};

// What is open at the current position. Bold and italic need only a count, but colours and sizes
// are stacks, because closing one must restore the value before it. Each kind is tracked
// separately, so tags of different kinds may close in any order.
struct State {
  SpanStyle base;
  int bold = 0, italic = 0;
  std::vector<Color> colors;
  std::vector<float> sizes;

  SpanStyle current() const {
    return {sizes.empty() ? base.size : sizes.back(), colors.empty() ? base.color : colors.back(),
            base.bold || bold > 0, base.italic || italic > 0};
  }
  int depth(Kind k) const {
    switch (k) {
      case Kind::Bold: return bold;
      case Kind::Italic: return italic;
      case Kind::Color: return static_cast<int>(colors.size());
      case Kind::Size: return static_cast<int>(sizes.size());
    }
    return 0;
  }
};

// Applies the tag text between '<' and '>' if it is a valid tag; false leaves it as text.
bool applyTag(std::u32string_view body, State& state) {
  std::string tag;
  for (char32_t c : body) {
    if (c >= 0x80) return false;  // tag names and values are ASCII
    tag += static_cast<char>(c);
  }
  bool closing = !tag.empty() && tag[0] == '/';
  if (closing) tag.erase(0, 1);
  size_t eq = tag.find('=');
  std::string name = tag.substr(0, eq), value = eq == std::string::npos ? "" : tag.substr(eq + 1);
  // The loop above has refused anything from 0x80 up, so tolower is never given a negative char
  // here.
  std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  const TagName* known = nullptr;
  for (const TagName& t : kTags)
    if (t.name == name) known = &t;
  if (!known) return false;
  if (closing) {
    // Depth counts tags only, not the base style: in a label that is bold throughout, a stray </b>
    // is still refused. This test also keeps pop_back from running on an empty stack.
    if (eq != std::string::npos || state.depth(known->kind) == 0) return false;
    switch (known->kind) {
      case Kind::Bold: --state.bold; break;
      case Kind::Italic: --state.italic; break;
      case Kind::Color: state.colors.pop_back(); break;
      case Kind::Size: state.sizes.pop_back(); break;
    }
    return true;
  }
  if (known->takesValue != (eq != std::string::npos)) return false;
  switch (known->kind) {
    case Kind::Bold: ++state.bold; return true;
    case Kind::Italic: ++state.italic; return true;
    case Kind::Color: {
      Color c;
      if (!parseColor(value, c)) return false;
      state.colors.push_back(c);
      return true;
    }
    case Kind::Size: {
      float s = 0;
      if (!parseSize(value, state.base.size, state.current().size, s)) return false;
      state.sizes.push_back(s);
      return true;
    }
  }
  return false;
}

}  // namespace

// For "a<b>c</b>" the result is text "ac", source 0 and 4, style 0 and 1, and three styles: base,
// bold, base. A style can therefore appear twice in the list, or be used by no character.
void parseRichText(std::span<const char32_t> input, const SpanStyle& base, bool richText, StyledText& out) {
  out.text.clear();
  out.source.clear();
  out.style.clear();
  out.styles.assign(1, base);
  State state{base, 0, 0, {}, {}};
  for (size_t i = 0; i < input.size(); ++i) {
    if (richText && input[i] == '<') {
      // The limit counts both brackets, so '>' may stand at most 127 places after '<'. Stopping at
      // another '<' lets a real tag after a stray one still be found.
      size_t limit = std::min(input.size(), i + kMaxTag), j = i + 1;
      while (j < limit && input[j] != '>' && input[j] != '<') ++j;
      if (j < limit && input[j] == '>' &&
          applyTag(std::u32string_view(input.data() + i + 1, j - i - 1), state)) {
        SpanStyle now = state.current();
        if (!(now == out.styles.back())) out.styles.push_back(now);
        i = j;
        continue;
      }
    }
    out.text.push_back(input[i]);
    out.source.push_back(static_cast<uint32_t>(i));
    out.style.push_back(static_cast<uint32_t>(out.styles.size() - 1));
  }
}

}  // namespace engine::text
