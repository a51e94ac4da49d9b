/*
 * Resolves the active language from two static values: the player's override g_changeLang and the
 * device language g_lang, which is worked out on first demand and kept until g_langSet is cleared.
 * DecideLanguage weighs a plugin answer against a locale tag without touching that state, and
 * SetLanguage feeds it the real sources. A plugin or locale source installed after the first query
 * has no effect until ResetDeviceLanguage is called.
 */
#include "src/state/tev_language.h"

#include <utility>

#include "engine/platform/services.h"
#include "src/state/language_columns.h"

// Enum values index the column table directly, so its length and its JA, EN and AR rows are pinned
// here. The rows between them are not checked and must be kept in enum order by hand.
static_assert(kLanguageColumns.size() == TevLanguage::kCount);
static_assert(kLanguageColumns[TEV_LANGUAGE_JA].column == "JA" && kLanguageJa == TEV_LANGUAGE_JA);
static_assert(kLanguageColumns[TEV_LANGUAGE_EN].column == "EN" && kLanguageEn == TEV_LANGUAGE_EN);
static_assert(kLanguageColumns[TEV_LANGUAGE_AR].column == "AR", "the last language closes the list");

const std::array<std::string_view, TevLanguage::kCount> TevLanguage::name = [] {
  std::array<std::string_view, kCount> out;
  for (size_t i = 0; i < out.size(); ++i) out[i] = kLanguageColumns[i].column;
  return out;
}();

TEV_LANGUAGE TevLanguage::g_lang = TEV_LANGUAGE_EN;
TEV_LANGUAGE TevLanguage::g_changeLang = TEV_LANGUAGE_NON;
bool TevLanguage::g_langSet = false;
TevLanguage::Plugin TevLanguage::g_plugin;
TevLanguage::LocaleSource TevLanguage::g_localeSource;

std::optional<std::string_view> TevLanguage::NameOf(int lang) {
  if (lang < 0 || lang >= kCount) return std::nullopt;
  return name[static_cast<size_t>(lang)];
}

TEV_LANGUAGE TevLanguage::LanguageFromLocale(std::string_view locale) {
  // The engine's table follows the language table of this class, value for value.
  return static_cast<TEV_LANGUAGE>(engine::platform::languageForTag(locale));
}

TEV_LANGUAGE TevLanguage::DecideLanguage(std::optional<int> plugin, std::string_view locale) {
  // Zero is a real answer (Japanese), so only negative numbers count as none. A number above 41
  // passes through unchanged, and GetLanguageName then ends at "EN".
  if (plugin && *plugin >= 0)
    return *plugin == TEV_LANGUAGE_FIL ? TEV_LANGUAGE_EN : static_cast<TEV_LANGUAGE>(*plugin);
  return LanguageFromLocale(locale);
}

TEV_LANGUAGE TevLanguage::SetLanguage() {
  std::optional<int> answer;
  if (g_plugin) answer = g_plugin();
  std::string locale = g_localeSource ? g_localeSource() : engine::platform::systemLanguageTag();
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
  // NameOf serves as the range check: -1 and numbers above 41 both fall through to the device
  // language.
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
