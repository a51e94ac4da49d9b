// The game scene driven through taps on its named nodes: start-up, the arrows, the script
// triggers and ends, the save service, the input block, the information line and leaving.
#include <filesystem>

#include "src/state/save_data.h"
#include "tests/game/game_fixture.h"

namespace {

TEST_F(GameTest, DebugSkipHit) {
  StartGame(false);
  ASSERT_TRUE(RunUntil([&] { return Game()->m_phase == GAME_PARENT_SCENE_SCRIPT_WAIT_PHASE + 2; }));
  Frames(30);
  EXPECT_EQ(HitAt(*At("Story/SkipButton")), "Game/Story/SkipButton");
}

}  // namespace
