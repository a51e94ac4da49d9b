// The device language from the locale environment, and its mapping to the game's languages.
#include <algorithm>
#include <cstdlib>

#include "engine/platform/services.h"

namespace engine::platform {
namespace {

// Language codes (ISO 639-1, plus old and macro-language forms) of the device languages the
// game lists, and their language numbers. Languages it does not list fall to English (37).
struct LanguageRow {
  std::string_view code;
  int lang;
};
constexpr LanguageRow kLanguages[] = {
    {"ja", 0},  {"af", 1},  {"it", 3},  {"id", 4},  {"in", 4},  {"uk", 5},  {"et", 6},
    {"nl", 7},  {"ca", 8},  {"el", 9},  {"hr", 10}, {"sh", 10}, {"bs", 10}, {"sv", 11},
    {"es", 13}, {"sk", 14}, {"sl", 15}, {"th", 18}, {"cs", 19}, {"da", 20}, {"de", 21},
    {"tr", 22}, {"no", 23}, {"nb", 23}, {"nn", 23}, {"hu", 24}, {"fi", 27}, {"fr", 28},
    {"bg", 29}, {"pl", 30}, {"pt", 31}, {"lv", 33}, {"lt", 34}, {"ro", 35}, {"ru", 36},
    {"en", 37}, {"ko", 38}, {"ar", 41},
};
constexpr int kEnglish = 37, kChineseTraditional = 39, kChineseSimplified = 40;

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// "nl_NL.UTF-8@euro" -> "nl-NL"; "C" and "POSIX" -> "".
std::string tagOf(std::string_view locale) {
  locale = locale.substr(0, locale.find_first_of(".@"));
  if (locale == "C" || locale == "POSIX") return {};
  std::string tag(locale);
  std::replace(tag.begin(), tag.end(), '_', '-');
  return tag;
}

}  // namespace

std::string systemLanguageTag() {
  if (const char* v = std::getenv("LANGUAGE"); v && *v) {
    std::string_view list(v);
    std::string first = tagOf(list.substr(0, list.find(':')));
    if (!first.empty()) return first;
  }
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (!v || !*v) continue;
    // The first variable that is set decides, as the C library's lookup does.
    return tagOf(v);
  }
  return {};
}

int languageForTag(std::string_view tag) {
  std::string t = lower(tagOf(tag));
  std::replace(t.begin(), t.end(), '_', '-');
  std::string code = t.substr(0, t.find('-'));
  if (code == "zh") {
    std::string rest = "-" + t.substr(std::min(t.size(), code.size())) + "-";
    for (std::string_view mark : {"-hant-", "-tw-", "-hk-", "-mo-"})
      if (rest.find(mark) != std::string::npos) return kChineseTraditional;
    return kChineseSimplified;
  }
  for (const auto& row : kLanguages)
    if (row.code == code) return row.lang;
  return kEnglish;
}

}  // namespace engine::platform
