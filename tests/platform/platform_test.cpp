// Platform services: the browser opener, clipboard, share, quit and the device language.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <thread>

#include "engine/core/engine.h"
#include "engine/platform/paths.h"
#include "engine/platform/services.h"

namespace fs = std::filesystem;
namespace platform = engine::platform;

namespace {

// Runs the services for real, against a temporary folder, a child process and the process's own
// environment. The fixture swaps the opener for a shell command that writes what it was given to a
// file, and opened() polls for that file, since the opener runs as a separate process. The
// remaining tests need no folder: they check the clipboard, the quit request and the language
// lookup directly. Opener command and environment variables belong to the whole process, so the
// tests that change them put them back or clear them afterwards.
class OpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir = fs::temp_directory_path() / ("wardrobe-platform-" + std::to_string(rd()));
    fs::create_directories(dir);
    // With sh -c, the word after the script becomes $0 and the next one $1, so this path is where
    // the script writes and the address added behind it is what gets recorded.
    out = dir / "opened.txt";
    // A stand-in browser that records its last argument exactly as it arrived.
    platform::setOpenerCommand({"/bin/sh", "-c", "printf '%s' \"$1\" > \"$0\"", out.string()});
  }
  void TearDown() override {
    platform::setOpenerCommand({});
    fs::remove_all(dir);
  }
  std::optional<std::string> opened(double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (fs::exists(out)) {
        // The shell creates the file before printf fills it, so existing does not yet mean
        // complete.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::ifstream in(out);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::nullopt;
  }
  fs::path dir, out;
};

TEST_F(OpenerTest, RefusesEverythingButWebAddresses) {
  // Other schemes, a missing host, a leading dash, blanks and line breaks, and text with no
  // scheme.
  const char* refused[] = {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com/",
                           "mailto:a@b.c", "", "http://", "https:///path", "-http://x",
                           "http://a b", "http://a\nb", "/usr/bin/xterm", "example.com"};
  for (const char* url : refused) {
    EXPECT_FALSE(platform::isWebAddress(url)) << url;
    EXPECT_FALSE(platform::openUrl(url).ok()) << url;
  }
  // One wait after the loop covers every address, because a single run would leave the file
  // behind. A passing test always spends the whole 0.3 seconds here.
  EXPECT_FALSE(opened(0.3)) << "the opener ran for a refused address";
}

TEST_F(OpenerTest, HandsTheAddressOverAsOneArgumentWithoutAShell) {
  // ${IFS} would expand to a blank in a shell, so the address holds no literal blank and still
  // passes isWebAddress, yet evaluating it would create the file "pwned".
  std::string url = "https://example.com/form?a=1&b=$(touch${IFS}" + (dir / "pwned").string() + ");c=`id`|x&d=%20'q'";
  ASSERT_TRUE(platform::isWebAddress(url));
  ASSERT_TRUE(platform::openUrl(url).ok());
  EXPECT_EQ(opened(), url);
  EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST_F(OpenerTest, ShareCopiesTheTextAndSavesTheFileIntoTheDataFolder) {
  fs::path data = dir / "data";
  platform::setDataDir(data);
  fs::path picture = dir / "ShareImage.png";
  std::ofstream(picture, std::ios::binary) << "png bytes";
  auto saved = platform::share("#TOFUMOCHI", "", picture);
  ASSERT_TRUE(saved.ok()) << saved.error().message;
  EXPECT_EQ(*saved, data / "shared" / "ShareImage.png");
  std::ifstream in(*saved, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "png bytes");
  EXPECT_EQ(platform::clipboardText(), "#TOFUMOCHI");
  // The opener receives the folder, not the saved picture, and as an absolute path.
  EXPECT_EQ(opened(), fs::absolute(data / "shared").string());

  EXPECT_FALSE(platform::share("text", "", dir / "missing.png").ok());
  auto textOnly = platform::share("body", "subject");
  ASSERT_TRUE(textOnly.ok());
  // An empty path with an ok result means there was no file to save; the clipboard then holds
  // subject and body on separate lines.
  EXPECT_TRUE(textOnly->empty());
  EXPECT_EQ(platform::clipboardText(), "subject\nbody");
}

TEST(Clipboard, KeepsTextHeadless) {
  platform::setClipboardText("コピー ✓");
  EXPECT_EQ(platform::clipboardText(), "コピー ✓");
  platform::setClipboardText("");
  EXPECT_EQ(platform::clipboardText(), "");
}

TEST(Quit, AsksTheRunningEngine) {
  platform::quit(3);  // no engine: nothing happens
  engine::Engine e{engine::EngineConfig{}};
  // The earlier quit(3) must not be remembered for an engine built later.
  EXPECT_FALSE(e.quitRequested());
  platform::quit(3);
  EXPECT_TRUE(e.quitRequested());
  EXPECT_EQ(e.quitStatus(), 3);
}

TEST(DeviceLanguage, TagsMapToTheGamesLanguages) {
  // 37 is the value for en_US and also the fallback for unlisted, empty, C and POSIX tags. For
  // Chinese the script outranks the region: zh-Hant-CN gives 39 although zh_CN gives 40.
  const std::pair<const char*, int> cases[] = {
      {"ja_JP.UTF-8", 0},  {"af_ZA", 1},   {"it-IT", 3},     {"id_ID", 4},    {"in", 4},
      {"uk_UA", 5},        {"et", 6},      {"nl_NL.UTF-8", 7}, {"nl-BE", 7},  {"ca_ES@valencia", 8},
      {"el_GR", 9},        {"hr_HR", 10},  {"sh", 10},       {"bs_BA", 10},   {"sv_SE", 11},
      {"es_MX", 13},       {"sk", 14},     {"sl", 15},       {"th_TH", 18},   {"cs_CZ", 19},
      {"da_DK", 20},       {"de_AT", 21},  {"tr_TR", 22},    {"nb_NO", 23},   {"nn_NO", 23},
      {"no", 23},          {"hu", 24},     {"fi_FI", 27},    {"fr_CA", 28},   {"bg", 29},
      {"pl_PL", 30},       {"pt_BR", 31},  {"pt_PT", 31},    {"lv", 33},      {"lt", 34},
      {"ro", 35},          {"ru_RU", 36},  {"en_US.UTF-8", 37}, {"ko_KR", 38}, {"zh_TW", 39},
      {"zh-Hant", 39},     {"zh_HK", 39},  {"zh-Hant-CN", 39}, {"zh_CN.UTF-8", 40}, {"zh", 40},
      {"zh-Hans-SG", 40},  {"ar_EG", 41},  {"AR", 41},
      // Languages the game does not list, including ones only its plugin reaches.
      {"eu_ES", 37},       {"be_BY", 37},  {"fo", 37},       {"he_IL", 37},   {"is", 37},
      {"vi_VN", 37},       {"fil_PH", 37}, {"tl", 37},       {"am_ET", 37},   {"zu", 37},
      {"sw_KE", 37},       {"sr_RS", 37},  {"hi_IN", 37},    {"ms_MY", 37},   {"", 37},
      {"C", 37},           {"POSIX", 37},  {"xx", 37},
  };
  for (auto [tag, lang] : cases) EXPECT_EQ(platform::languageForTag(tag), lang) << tag;
}

TEST(DeviceLanguage, TagComesFromTheLocaleEnvironmentInItsOrder) {
  const char* vars[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::map<std::string, std::optional<std::string>> saved;
  for (const char* v : vars) {
    const char* have = std::getenv(v);
    // Copied because later setenv calls may invalidate the pointer, and optional because unset and
    // empty are different states to restore.
    saved[v] = have ? std::optional<std::string>(have) : std::nullopt;
  }
  struct Case {
    std::map<std::string, std::string> env;
    std::string tag;
  };
  // LC_ALL beats LC_MESSAGES, which beats LANG. LANGUAGE also beats LANG and gives its first
  // entry, but is passed over when empty. POSIX in LC_ALL ends the search with no tag, even though
  // LANG names Japanese.
  const Case cases[] = {
      {{}, ""},
      {{{"LANG", "nl_NL.UTF-8"}}, "nl-NL"},
      {{{"LANG", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}}, "fr-FR"},
      {{{"LANG", "de_DE"}, {"LC_MESSAGES", "fr_FR"}, {"LC_ALL", "sv_SE.UTF-8@euro"}}, "sv-SE"},
      {{{"LANG", "de_DE"}, {"LANGUAGE", "pt_BR:pt:en"}}, "pt-BR"},
      {{{"LANG", "de_DE"}, {"LANGUAGE", ""}}, "de-DE"},
      {{{"LANG", "C.UTF-8"}}, ""},
      {{{"LC_ALL", "POSIX"}, {"LANG", "ja_JP"}}, ""},
  };
  for (const auto& c : cases) {
    // Without clearing all four, a variable from the previous case would leak into this one.
    for (const char* v : vars) unsetenv(v);
    for (const auto& [k, v] : c.env) setenv(k.c_str(), v.c_str(), 1);
    EXPECT_EQ(platform::systemLanguageTag(), c.tag) << (c.env.empty() ? "no variables" : c.env.begin()->second);
  }
  // The checks above use EXPECT, so a failed case still reaches this restore.
  for (const auto& [k, v] : saved) {
    if (v) setenv(k.c_str(), v->c_str(), 1);
    else unsetenv(k.c_str());
  }
}

}  // namespace
