// The game's 42 languages in language-number order (TEV_LANGUAGE): the column each has in a
// string table, the code authors write it with and its name in itself. Dependency-free, for
// the game and the content tools alike.
#pragma once

#include <array>
#include <string_view>

struct LanguageColumn {
  std::string_view column;   // the table's column name; Dutch is "NL " with its trailing blank
  std::string_view code;     // the authors' code ("ja", "nl", "zh-hant")
  std::string_view endonym;  // the language's name in itself, as a language list shows it
};

inline constexpr std::array<LanguageColumn, 42> kLanguageColumns = {{
    {"JA", "ja", "日本語"}, {"AF", "af", "Afrikaans"}, {"AM", "am", "አማርኛ"},
    {"IT", "it", "Italiano"}, {"ID_IN", "id", "Bahasa Indonesia"}, {"UK", "uk", "Українська"},
    {"ET", "et", "Eesti"}, {"NL ", "nl", "Nederlands"}, {"CA", "ca", "Català"},
    {"EL", "el", "Ελληνικά"}, {"HR", "hr", "Hrvatski"}, {"SV", "sv", "Svenska"},
    {"ZU", "zu", "isiZulu"}, {"ES", "es", "Español"}, {"SK", "sk", "Slovenčina"},
    {"SL", "sl", "Slovenščina"}, {"SW", "sw", "Kiswahili"}, {"SR", "sr", "Српски"},
    {"TH", "th", "ไทย"}, {"CS", "cs", "Čeština"}, {"DA", "da", "Dansk"},
    {"DE", "de", "Deutsch"}, {"TR", "tr", "Türkçe"}, {"NO", "no", "Norsk"},
    {"HU", "hu", "Magyar"}, {"HI", "hi", "हिन्दी"}, {"FIL", "fil", "Filipino"},
    {"FI", "fi", "Suomi"}, {"FR", "fr", "Français"}, {"BG", "bg", "Български"},
    {"PL", "pl", "Polski"}, {"PT", "pt", "Português"}, {"MS", "ms", "Bahasa Melayu"},
    {"LV", "lv", "Latviešu"}, {"LT", "lt", "Lietuvių"}, {"RO", "ro", "Română"},
    {"RU", "ru", "Русский"}, {"EN", "en", "English"}, {"KO", "ko", "한국어"},
    {"ZH1", "zh-hant", "繁體中文"}, {"ZH2", "zh-hans", "简体中文"}, {"AR", "ar", "العربية"},
}};

inline constexpr int kLanguageJa = 0, kLanguageEn = 37;

// The language number of an authors' code; -1 for a code the game does not know.
constexpr int LanguageOfCode(std::string_view code) {
  for (size_t i = 0; i < kLanguageColumns.size(); ++i)
    if (kLanguageColumns[i].code == code) return static_cast<int>(i);
  return -1;
}
