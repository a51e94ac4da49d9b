// Start-up faults and the scene's script functions: memo pages from files of every shape, the
// memo and progress writes sharing one file job, a scene file with a reference that does not
// resolve, and the numbered functions the game scene offers its story scripts.
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "src/tools/memo.h"
#include "src/tools/memo_file.h"
#include "src/script/tev_script.h"
#include "src/state/tev_language.h"
#include "tests/game/game_fixture.h"

namespace {

class StartupTest : public GameSceneTest {
 protected:
  Memo* StartWithMemo() {
    SaveProgress({FLAG_ID_SCRIPT_001}, 1);
    StartGame();
    EXPECT_TRUE(UntilFreePlay());
    return Game()->m_memo.get();
  }
  int32_t Call(int no, std::vector<int32_t> args) {
    TevScript* script = Game()->m_script.get();
    for (auto& f : script->m_function)
      if (f.id == no) return f.func(std::any(static_cast<const std::vector<int32_t>*>(&args)), f.setData);
    ADD_FAILURE() << "function " << no << " is not registered";
    return 0;
  }
};

TEST_F(StartupTest, MemoPagesLoadFromFilesOfTheirSizeOnlyAndStartUpGoesOn) {
  // A page has a texel per pixel of the pad's blank picture ("MemoDraw"'s sprite).
  std::ifstream png(std::string(std::getenv("WARDROBE_ASSET_DIR")) + "/art/memo/paper.png", std::ios::binary);
  std::vector<uint8_t> head(24);
  png.read(reinterpret_cast<char*>(head.data()), 24);
  auto be32 = [&](size_t at) { return size_t(head[at]) << 24 | size_t(head[at + 1]) << 16 | size_t(head[at + 2]) << 8 | head[at + 3]; };
  const size_t size = be32(16) * be32(20) * 3;
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> good(size);
  for (size_t i = 0; i < good.size(); ++i) good[i] = uint8_t(i * 7);
  WriteFile("memo0.bin", good);
  WriteFile("memo1.bin", std::vector<uint8_t>(size - 1, 7));  // short
  WriteFile("memo2.bin", std::vector<uint8_t>(size + 3, 7));  // long
  std::filesystem::create_directory(data.path() / "memo3.bin");  // unreadable
  Memo* memo = StartWithMemo();
  ASSERT_NE(memo, nullptr);
  ASSERT_EQ(memo->GetBuffer(0)->size() * 3, size);
  EXPECT_EQ(MemoFileBytes(*memo->GetBuffer(0)), good);
  const MemoPixels& blank = *memo->GetBuffer(9);  // no file: as the pad made it
  for (int page : {1, 2, 3}) EXPECT_TRUE(*memo->GetBuffer(page) == blank) << page;
  EXPECT_EQ(BgNo(), 1);
}

TEST_F(StartupTest, AProgressSaveAskedWhileMemoPagesAreWrittenGoesBeforeTheNextPage) {
  Memo* memo = StartWithMemo();
  ASSERT_NE(memo, nullptr);
  MemoPixels& page4 = *memo->GetBuffer(4);
  page4[0] = page4[0] ^ 0x00ffffffu;
  Game()->StartMemoSave();
  Frame();  // page 0 starts
  GlobalData::SetFlag(FLAG_ID_BG052_CLEAR);
  Game()->StartGameSave();
  ASSERT_TRUE(RunUntil([&] { return !Game()->m_saveGameData; }));
  EXPECT_LE(Game()->m_memoSaveNo, 2);  // the progress went before the next page
  ASSERT_TRUE(RunUntil([&] { return !Game()->IsSaving(); }));
  for (int page = 0; page < GameMainScene::MEMO_MAX; ++page)
    EXPECT_EQ(ReadFile(MemoFileName(page)), MemoFileBytes(*memo->GetBuffer(page))) << page;
  EXPECT_TRUE(SavedFlag("FLAG_ID_BG052_CLEAR"));
}

TEST_F(StartupTest, AnImmediateSaveWhileAnotherWriteRunsWaitsForItAndIsNotLost) {
  SaveProgress({FLAG_ID_SCRIPT_001}, 1);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  GlobalData::SetFlag(FLAG_ID_BG052_CLEAR);
  Game()->RequestImmediateSave();
  TevFile* first = Game()->m_file.get();
  GlobalData::SetFlag(FLAG_ID_BG053_CLEAR);
  Game()->RequestImmediateSave();  // the first write may still run: this one waits for it
  EXPECT_TRUE(Game()->m_file.get() == first || first->IsEnd());
  EXPECT_TRUE(SavedFlag("FLAG_ID_BG052_CLEAR"));
  EXPECT_TRUE(SavedFlag("FLAG_ID_BG053_CLEAR"));
}

TEST_F(StartupTest, ASceneFileWithAMissingReferenceFailsNamingTheNodeAndField) {
  StartAtTitle();
  std::ifstream in(std::string(std::getenv("WARDROBE_ASSET_DIR")) + "/scenes/GameMainScene.json");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  auto doc = engine::parseJsonFile(text, "GameMainScene.json");
  ASSERT_TRUE(doc.ok());
  nlohmann::json scene = doc.value();
  scene["nodes"][1]["components"][0]["m_quiz"] = "Game/NoSuchRoomController#QuizData";
  auto loaded = eng->scenes().loadFromJson("Broken", scene, "GameMainScene.json");
  ASSERT_FALSE(loaded.ok());
  EXPECT_NE(loaded.error().message.find("m_quiz"), std::string::npos) << loaded.error().message;
  EXPECT_NE(loaded.error().message.find("Game"), std::string::npos) << loaded.error().message;
}

TEST_F(StartupTest, ScriptFunctionsOfTheSceneAndItsBase) {
  SaveProgress({FLAG_ID_SCRIPT_001}, 1);
  StartGame();
  ASSERT_TRUE(UntilFreePlay());
  // 16: at once with one argument, later with two; a second delayed request replaces the first.
  EXPECT_EQ(Call(16, {3, 500}), ADV_FUNCTION_RETURN_CONTINUE);
  EXPECT_EQ(Game()->m_scriptSeNo, 3);
  Call(16, {4, 100});
  EXPECT_EQ(Game()->m_scriptSeNo, 4);
  Frames(int(0.15f / kDt));
  EXPECT_EQ(Game()->m_scriptSeNo, -1);
  // 17 jumps for Japanese only; 18 once story 7 has been seen.
  TevLanguage::ChangeLang(TEV_LANGUAGE_JA);
  EXPECT_EQ(Call(17, {12}), 12);
  TevLanguage::ChangeLang(TEV_LANGUAGE_NON);
  if (TevLanguage::GetLang() != TEV_LANGUAGE_JA) {
    EXPECT_EQ(Call(17, {12}), ADV_FUNCTION_RETURN_CONTINUE);
  }
  EXPECT_EQ(Call(18, {5}), ADV_FUNCTION_RETURN_CONTINUE);
  GlobalData::SetFlag(FLAG_ID_SCRIPT_SP_002);
  EXPECT_EQ(Call(18, {5}), 5);
  // 20: the review prompt asks once; its answer lets the script go on.
  EXPECT_EQ(Call(20, {}), ADV_FUNCTION_RETURN_STOP);
  ASSERT_TRUE(RunUntil([&] { return Find("Button2_1") && Find("Button2_1")->activeInHierarchy(); }));
  Frames(20);
  Tap(*Find("Button2_1"));
  EXPECT_TRUE(RunUntil([&] { return Game()->m_reviewCheck == 1; }, 60));
  EXPECT_EQ(Call(20, {}), ADV_FUNCTION_RETURN_CONTINUE);
  // 25 right after 26 waits a frame even without a background animation.
  Call(26, {1});
  EXPECT_EQ(Call(25, {}), ADV_FUNCTION_RETURN_STOP);
  EXPECT_EQ(Call(25, {}), ADV_FUNCTION_RETURN_CONTINUE);
  // 19 fades character 2 (entry 1 of the scene's characters).
  Call(19, {2, 0, 1000});
  auto* mochi = dynamic_cast<CeapChara*>(Game()->m_chara[1].get());
  ASSERT_NE(mochi, nullptr);
  EXPECT_FLOAT_EQ(mochi->m_cAlpha, 0);
  EXPECT_FLOAT_EQ(mochi->m_alphaTimeMax, 1);
  // 27 changes room through the scene, so the story triggers apply.
  GlobalData::SetScriptSkipFlag(true);
  Call(27, {34});
  EXPECT_EQ(BgNo(), 34);
  EXPECT_EQ(Game()->m_scriptNo, 3);
  // The condition callback knows only f 1000, against 0 in the game scene.
  EXPECT_TRUE(Game()->_CheckScriptCond({1000, ADV_CONDITION_EQ, 0}, {}, false));
  EXPECT_FALSE(Game()->_CheckScriptCond({1000, ADV_CONDITION_ABOVE, 0}, {}, false));
  EXPECT_FALSE(Game()->_CheckScriptCond({7, ADV_CONDITION_EQ, 0}, {}, true));
  EXPECT_FALSE(ParentScene::IsCond(1, 1, 9));
}

}  // namespace
