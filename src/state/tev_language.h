// TevLanguage: which language the game speaks. The device language is determined once per run
// (SetLanguage); the player's override (-1 for none) wins over it. The current language's name
// picks the string table's column. Main thread only.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum TEV_LANGUAGE : int {
  TEV_LANGUAGE_NON = -1,
  TEV_LANGUAGE_JA = 0,
  TEV_LANGUAGE_AF,
  TEV_LANGUAGE_AM,
  TEV_LANGUAGE_IT,
  TEV_LANGUAGE_ID_IN,
  TEV_LANGUAGE_UK,
  TEV_LANGUAGE_ET,
  TEV_LANGUAGE_NL,
  TEV_LANGUAGE_CA,
  TEV_LANGUAGE_EL,
  TEV_LANGUAGE_HR,
  TEV_LANGUAGE_SV,
  TEV_LANGUAGE_ZU,
  TEV_LANGUAGE_ES,
  TEV_LANGUAGE_SK,
  TEV_LANGUAGE_SL,
  TEV_LANGUAGE_SW,
  TEV_LANGUAGE_SR,
  TEV_LANGUAGE_TH,
  TEV_LANGUAGE_CS,
  TEV_LANGUAGE_DA,
  TEV_LANGUAGE_DE,
  TEV_LANGUAGE_TR,
  TEV_LANGUAGE_NO,
  TEV_LANGUAGE_HU,
  TEV_LANGUAGE_HI,
  TEV_LANGUAGE_FIL,
  TEV_LANGUAGE_FI,
  TEV_LANGUAGE_FR,
  TEV_LANGUAGE_BG,
  TEV_LANGUAGE_PL,
  TEV_LANGUAGE_PT,
  TEV_LANGUAGE_MS,
  TEV_LANGUAGE_LV,
  TEV_LANGUAGE_LT,
  TEV_LANGUAGE_RO,
  TEV_LANGUAGE_RU,
  TEV_LANGUAGE_EN,
  TEV_LANGUAGE_KO,
  TEV_LANGUAGE_ZH1,
  TEV_LANGUAGE_ZH2,
  TEV_LANGUAGE_AR,
};

class TevLanguage {
 public:
  TevLanguage() = delete;

  static constexpr int kCount = 42;  // the rows of src/state/language_columns.h
  // The column names, indexed by TEV_LANGUAGE. Dutch is "NL " with its trailing blank.
  static const std::array<std::string_view, kCount> name;

  // The override if there is one, else the device language.
  static TEV_LANGUAGE GetLang();
  // The override's name; else the device language's if it is in 0..41; else "EN". An override
  // outside 0..41 (only a damaged save can hold one) counts as no override.
  static std::string GetLanguageName();
  // Sets the override (-1 removes it).
  static void ChangeLang(TEV_LANGUAGE lang);
  static TEV_LANGUAGE GetChangeLang() { return g_changeLang; }
  static TEV_LANGUAGE GetOriginalLang();
  // Determines the device language: the language plugin's answer if it gives one (26 becomes
  // 37), else the system locale mapped by the language table (unknown gives 37).
  static TEV_LANGUAGE SetLanguage();

  // The device's language plugin: a TEV_LANGUAGE number, or a negative one / none when it has
  // no answer. This platform has no plugin; tests and other platforms install one.
  using Plugin = std::function<std::optional<int>()>;
  static void SetPlugin(Plugin plugin) { g_plugin = std::move(plugin); }
  // The system language tag ("nl-NL", "zh-Hant-TW"); defaults to the platform's.
  using LocaleSource = std::function<std::string()>;
  static void SetLocaleSource(LocaleSource source) { g_localeSource = std::move(source); }
  // Re-determines the device language (tests: after installing a plugin or a locale source).
  static void ResetDeviceLanguage() { g_langSet = false; }

  // The mapping of step 3 (the platform's): a language tag or locale name to the language it
  // stands for; 37 when not listed.
  static TEV_LANGUAGE LanguageFromLocale(std::string_view locale);
  // The decision of SetLanguage from a plugin answer and a locale.
  static TEV_LANGUAGE DecideLanguage(std::optional<int> plugin, std::string_view locale);

  // The name of a language number, or none outside 0..41.
  static std::optional<std::string_view> NameOf(int lang);

 private:
  static TEV_LANGUAGE g_lang;
  static TEV_LANGUAGE g_changeLang;
  static bool g_langSet;
  static Plugin g_plugin;
  static LocaleSource g_localeSource;
};
