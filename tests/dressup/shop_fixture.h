// The dress-up shop as a player reaches it: the root scene boots on the built assets, the title
// checks the version against a real wardrobe-server (SQLite, seeded with content/server/seed.json,
// serving the "okigae" group of the content build), downloads the group, makes the account and
// opens "KigaeScene".
#pragma once

#include <cstdlib>
#include <string>

#include "src/dressup/kigae_list.h"
#include "src/dressup/kigae_list_btn.h"
#include "src/dressup/kigae_scene.h"
#include "tests/account/account_fixture.h"

class ShopTest : public AccountTest {
 protected:
  // The twelve found pieces' flags, the first ending and the first story.
  static constexpr FLAG_ID kFoundPieces[] = {
      FLAG_ID_BG010_ITEM_UP,    FLAG_ID_BG010_ITEM_CENTER, FLAG_ID_BG010_ITEM_DOWN, FLAG_ID_BG012_ITEM_UP,
      FLAG_ID_BG012_ITEM_CENTER, FLAG_ID_BG012_ITEM_DOWN,  FLAG_ID_BG035_ITEM_LEFT, FLAG_ID_BG035_ITEM_RIGHT,
      FLAG_ID_BG041_ITEM,       FLAG_ID_BG051_ITEM_UP,     FLAG_ID_BG051_ITEM_CENTER, FLAG_ID_BG051_ITEM_DOWN,
  };

  // A seeded server with the content build's groups; `extra` adds serve flags.
  void ServeSeeded(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> flags = {"--content", std::string(std::getenv("WARDROBE_ASSET_DIR")) + "/groups"};
    flags.insert(flags.end(), extra.begin(), extra.end());
    Serve(flags);
    auto seeded = wardrobe_test::runProcess({wardrobe_test::serverBinary(), "admin", "--db", server->dbUrl(), "seed",
                                             std::string(std::getenv("WARDROBE_SOURCE_DIR")) + "/content/server/seed.json"});
    ASSERT_EQ(seeded.status, 0) << seeded.out;
  }

  // A cleared first play with every found piece.
  void SaveClearedGame() {
    for (FLAG_ID flag : kFoundPieces) GlobalData::SetFlag(flag);
    SaveProgress(true, true);
  }

  // From the title: the shop button and the download; then, without a saved id, a new account.
  void LeaveTitleForShop() {
    StartOnline();
    TapTitle("ShopButton");
    ASSERT_TRUE(WaitFor([&] { return WindowText().rfind(GlobalData::GetStringData("ST_NET003"), 0) == 0 &&
                                     Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
    TapWindowButton(0);
    ASSERT_TRUE(WaitWindowText("ST_NET004"));
    Tap(*Find("PurposeWindow")->findDeep("WindowText"));
    if (!GlobalData::GetKigaePassID().empty()) return;
    ASSERT_TRUE(WaitFor([&] { return Acount()->IsLoginBG(); }));
    Tap(*Find("AcountWindow")->findDeep("CreateButton"));
  }
  void EnterShop() {
    LeaveTitleForShop();
    ASSERT_TRUE(WaitFor([&] { return Shop() && Shop()->m_phase == KIGAE_PARENT_SCENE_WAIT_PHASE; }));
  }

  KigaeScene* Shop() {
    engine::Scene* scene = eng->scenes().find("KigaeScene");
    engine::Node* n = scene ? scene->findPath("Kigae") : nullptr;
    return n ? n->getComponent<KigaeScene>() : nullptr;
  }
  KigaeList* List() { return Shop() ? Shop()->m_kigae.get() : nullptr; }
  // The first active node of that name in the shop scene.
  engine::Node* ShopNode(const std::string& name) {
    engine::Scene* scene = eng->scenes().find("KigaeScene");
    if (!scene) return nullptr;
    for (const auto& root : scene->roots())
      if (engine::Node* n = root->name == name && root->activeInHierarchy() ? root.get() : FindActive(*root, name)) return n;
    return nullptr;
  }
  static engine::Node* FindActive(engine::Node& from, const std::string& name) {
    for (const auto& child : from.children()) {
      if (!child->activeInHierarchy()) continue;
      if (child->name == name) return child.get();
      if (engine::Node* n = FindActive(*child, name)) return n;
    }
    return nullptr;
  }
  void TapShop(const std::string& name) {
    engine::Node* n = ShopNode(name);
    ASSERT_NE(n, nullptr) << name << " is not shown";
    Tap(*n);
  }
  // Closes a plain message (no buttons: a tap on the window).
  void CloseMessage() {
    Tap(*Find("PurposeWindow")->findDeep("WindowText"));
    ASSERT_TRUE(WaitFor([&] { return !Window()->IsWindow(); }));
  }
  bool WaitNetIdle() { return WaitFor([&] { return Shop()->IsNetIdle(); }); }
  bool Owned(int id) { return GlobalData::IsKigaeFlag(id); }
};
