// A fonts folder with a missing, empty, truncated or foreign file is an error naming the file.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/text/text_fixture.h"

namespace fs = std::filesystem;

namespace {

// Runs each test on a temporary folder of links to the built fonts, so that a single file can be
// removed or replaced while the rest stay intact.
class BadFonts : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("wardrobe_text_fonts_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted run may have left; create_symlink throws if the name already
    // exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    for (const auto& entry : fs::directory_iterator(textTest::fontDir()))
      fs::create_symlink(entry.path(), dir_ / entry.path().filename());
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Replaces `name` in the folder by a file with `bytes`.
  void replace(const std::string& name, const std::string& bytes) {
    // The link has to go first: opening it for writing would follow it and overwrite the built
    // font itself.
    fs::remove(dir_ / name);
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string head(const std::string& name, size_t n) {
    // Reads from the built fonts, not from dir_, so earlier replacements do not affect the result.
    // If the file is shorter than n, gcount() cuts the string to what was read.
    std::ifstream in(textTest::fontDir() / name, std::ios::binary);
    std::string bytes(n, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(n));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
  }
  std::string loadError() {
    auto loaded = engine::text::TextSystem::load(dir_);
    EXPECT_FALSE(loaded.ok());
    // An unexpected success gives an empty message, so the callers' searches for a file name fail
    // as well.
    return loaded.ok() ? "" : loaded.error().message;
  }

  fs::path dir_;
};

TEST_F(BadFonts, TheIntactFolderLoads) {
  auto loaded = engine::text::TextSystem::load(dir_);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
}

TEST_F(BadFonts, MissingFileIsNamed) {
  fs::remove(dir_ / "NotoSansThai-Bold.ttf");
  std::string message = loadError();
  EXPECT_NE(message.find("NotoSansThai-Bold.ttf"), std::string::npos) << message;
  EXPECT_NE(message.find("cannot open"), std::string::npos) << message;
  EXPECT_NE(engine::text::TextSystem::load(dir_ / "nowhere").ok(), true);
}

TEST_F(BadFonts, DamagedFilesAreNamedWithWhatIsWrong) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* what;
  } cases[] = {
      {"NotoSans-Regular.ttf", "", "empty"},
      {"NotoSans-Bold.ttf", "GIF89a this is not a font at all", "not a TrueType or OpenType font"},
      {"NotoSansArabic-Regular.ttf", head("NotoSansArabic-Regular.ttf", 4000), "truncated"},
      {"NotoSansCJK-Regular.ttc", head("NotoSansCJK-Regular.ttc", 20000), "truncated"},
      {"NotoSansEthiopic-Bold.ttf", head("NotoSansEthiopic-Bold.ttf", 7), "too short"},
      {"NotoSansCJK-Bold.ttc", std::string("ttcf\0\1\0\0\0\0\0\1\0\0\0\20", 16), "truncated"},
  };
  for (const Case& c : cases) {
    // Rebuilds the folder for each case; otherwise the previous damaged file would still be there
    // and could be the one reported.
    SetUp();
    replace(c.file, c.bytes);
    std::string message = loadError();
    EXPECT_NE(message.find(c.file), std::string::npos) << message;
    EXPECT_NE(message.find(c.what), std::string::npos) << c.file << ": " << message;
  }
}

TEST_F(BadFonts, CorruptTablesInsideAnIntactDirectoryDoNotCrash) {
  // The table directory is intact, the tables behind it are noise: loading may succeed or
  // fail, but laying out and drawing with whatever loaded must not crash.
  std::string bytes = head("NotoSans-Italic.ttf", 1 << 22);
  // Changes every seventh byte from 400 on (400, 407, 414 and so on) by a fixed formula, so each
  // run sees the same noise. A zero byte becomes 17, and no touched byte keeps its value, since 30
  // * b + 17 is odd and so not a multiple of 256.
  for (size_t i = 400; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(bytes[i] * 31 + 17);
  replace("NotoSans-Italic.ttf", bytes);
  auto loaded = engine::text::TextSystem::load(dir_);
  if (!loaded.ok()) {
    EXPECT_NE(loaded.error().message.find("NotoSans-Italic.ttf"), std::string::npos);
    return;
  }
  engine::text::TextStyle style;
  // Italic is what makes the layout ask for the damaged face.
  style.italic = true;
  auto layout = loaded.value()->layout("Italic text, shaped from noise", style, {400, 60});
  loaded.value()->render(layout);
}

}  // namespace
