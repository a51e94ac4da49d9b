// The game's 42 languages in language-number order (TEV_LANGUAGE): the column each has in a
// string table and the code authors write it with. Dependency-free, for the game and the
// content tools alike.
#pragma once

#include <array>
#include <string_view>

struct LanguageColumn {
  std::string_view column;  // the table's column name; Dutch is "NL " with its trailing blank
  std::string_view code;    // the authors' code ("ja", "nl", "zh-hant")
};

inline constexpr std::array<LanguageColumn, 42> kLanguageColumns = {{
    {"JA", "ja"},   {"AF", "af"},   {"AM", "am"},   {"IT", "it"},   {"ID_IN", "id"}, {"UK", "uk"},
    {"ET", "et"},   {"NL ", "nl"},  {"CA", "ca"},   {"EL", "el"},   {"HR", "hr"},    {"SV", "sv"},
    {"ZU", "zu"},   {"ES", "es"},   {"SK", "sk"},   {"SL", "sl"},   {"SW", "sw"},    {"SR", "sr"},
    {"TH", "th"},   {"CS", "cs"},   {"DA", "da"},   {"DE", "de"},   {"TR", "tr"},    {"NO", "no"},
    {"HU", "hu"},   {"HI", "hi"},   {"FIL", "fil"}, {"FI", "fi"},   {"FR", "fr"},    {"BG", "bg"},
    {"PL", "pl"},   {"PT", "pt"},   {"MS", "ms"},   {"LV", "lv"},   {"LT", "lt"},    {"RO", "ro"},
    {"RU", "ru"},   {"EN", "en"},   {"KO", "ko"},   {"ZH1", "zh-hant"}, {"ZH2", "zh-hans"}, {"AR", "ar"},
}};

inline constexpr int kLanguageJa = 0, kLanguageEn = 37;

// The language number of an authors' code; -1 for a code the game does not know.
constexpr int LanguageOfCode(std::string_view code) {
  for (size_t i = 0; i < kLanguageColumns.size(); ++i)
    if (kLanguageColumns[i].code == code) return static_cast<int>(i);
  return -1;
}
