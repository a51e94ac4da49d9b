#include "src/state/tev_language.h"

#include <cctype>
#include <cstdlib>
#include <utility>

const std::array<std::string_view, TevLanguage::kCount> TevLanguage::name = {
    "JA", "AF", "AM", "IT", "ID_IN", "UK", "ET", "NL ", "CA", "EL", "HR", "SV", "ZU", "ES",
    "SK", "SL", "SW", "SR", "TH", "CS", "DA", "DE", "TR", "NO", "HU", "HI", "FIL", "FI",
    "FR", "BG", "PL", "PT", "MS", "LV", "LT", "RO", "RU", "EN", "KO", "ZH1", "ZH2", "AR",
};

TEV_LANGUAGE TevLanguage::g_lang = TEV_LANGUAGE_EN;
TEV_LANGUAGE TevLanguage::g_changeLang = TEV_LANGUAGE_NON;
bool TevLanguage::g_langSet = false;
TevLanguage::Plugin TevLanguage::g_plugin;
TevLanguage::LocaleSource TevLanguage::g_localeSource;

namespace {

// Locale language codes (ISO 639) of the device languages the table lists. Serbo-Croatian
// covers the codes a system reports for it; Serbian, Amharic and the others without a device
// language are reached only through the plugin.
struct LocaleRow {
  std::string_view code;
  TEV_LANGUAGE lang;
};
constexpr LocaleRow kLocales[] = {
    {"ja", TEV_LANGUAGE_JA}, {"af", TEV_LANGUAGE_AF}, {"it", TEV_LANGUAGE_IT},
    {"id", TEV_LANGUAGE_ID_IN}, {"in", TEV_LANGUAGE_ID_IN}, {"uk", TEV_LANGUAGE_UK},
    {"et", TEV_LANGUAGE_ET}, {"nl", TEV_LANGUAGE_NL}, {"ca", TEV_LANGUAGE_CA},
    {"el", TEV_LANGUAGE_EL}, {"hr", TEV_LANGUAGE_HR}, {"sh", TEV_LANGUAGE_HR},
    {"bs", TEV_LANGUAGE_HR}, {"sv", TEV_LANGUAGE_SV}, {"es", TEV_LANGUAGE_ES},
    {"sk", TEV_LANGUAGE_SK}, {"sl", TEV_LANGUAGE_SL}, {"th", TEV_LANGUAGE_TH},
    {"cs", TEV_LANGUAGE_CS}, {"da", TEV_LANGUAGE_DA}, {"de", TEV_LANGUAGE_DE},
    {"tr", TEV_LANGUAGE_TR}, {"no", TEV_LANGUAGE_NO}, {"nb", TEV_LANGUAGE_NO},
    {"nn", TEV_LANGUAGE_NO}, {"hu", TEV_LANGUAGE_HU}, {"fi", TEV_LANGUAGE_FI},
    {"fr", TEV_LANGUAGE_FR}, {"bg", TEV_LANGUAGE_BG}, {"pl", TEV_LANGUAGE_PL},
    {"pt", TEV_LANGUAGE_PT}, {"lv", TEV_LANGUAGE_LV}, {"lt", TEV_LANGUAGE_LT},
    {"ro", TEV_LANGUAGE_RO}, {"ru", TEV_LANGUAGE_RU}, {"ko", TEV_LANGUAGE_KO},
    {"ar", TEV_LANGUAGE_AR},
};

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Traditional Chinese is told apart by script or by the regions that write it.
bool isTraditionalChinese(std::string_view rest) {
  for (std::string_view tag : {"hant", "tw", "hk", "mo"})
    if (rest.find(tag) != std::string_view::npos) return true;
  return false;
}

std::string environmentLocale() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(var);
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

}  // namespace

std::optional<std::string_view> TevLanguage::NameOf(int lang) {
  if (lang < 0 || lang >= kCount) return std::nullopt;
  return name[static_cast<size_t>(lang)];
}

TEV_LANGUAGE TevLanguage::LanguageFromLocale(std::string_view locale) {
  std::string l = lower(locale);
  size_t end = l.find_first_of("_-.@");
  std::string_view code = std::string_view(l).substr(0, end);
  std::string_view rest = end == std::string::npos ? std::string_view() : std::string_view(l).substr(end);
  if (code == "zh") return isTraditionalChinese(rest) ? TEV_LANGUAGE_ZH1 : TEV_LANGUAGE_ZH2;
  for (const LocaleRow& row : kLocales)
    if (row.code == code) return row.lang;
  return TEV_LANGUAGE_EN;
}

TEV_LANGUAGE TevLanguage::DecideLanguage(std::optional<int> plugin, std::string_view locale) {
  if (plugin && *plugin >= 0)
    return *plugin == TEV_LANGUAGE_FIL ? TEV_LANGUAGE_EN : static_cast<TEV_LANGUAGE>(*plugin);
  return LanguageFromLocale(locale);
}

TEV_LANGUAGE TevLanguage::SetLanguage() {
  std::optional<int> answer;
  if (g_plugin) answer = g_plugin();
  std::string locale = g_localeSource ? g_localeSource() : environmentLocale();
  return DecideLanguage(answer, locale);
}

TEV_LANGUAGE TevLanguage::GetOriginalLang() {
  if (!g_langSet) {
    g_lang = SetLanguage();
    g_langSet = true;
  }
  return g_lang;
}

TEV_LANGUAGE TevLanguage::GetLang() {
  if (NameOf(g_changeLang)) return g_changeLang;
  return GetOriginalLang();
}

std::string TevLanguage::GetLanguageName() {
  if (auto n = NameOf(g_changeLang)) return std::string(*n);
  if (auto n = NameOf(GetOriginalLang())) return std::string(*n);
  return "EN";
}

void TevLanguage::ChangeLang(TEV_LANGUAGE lang) {
  g_changeLang = lang;
}
