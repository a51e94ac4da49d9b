// The other-games panel: its labelling rule on panels of several shapes, and its buttons
// reaching the store pages and the title through the real scene.
#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include "engine/platform/services.h"
#include "src/title/title_links.h"
#include "tests/title/title_fixture.h"

namespace {

// Adds to the title fixture a panel built from JSON, so the labelling rule can be tested with
// numbers of entries that the real scene does not have.
class OtherGameTest : public TitleTest {
 protected:
  // A panel of its own beside the title: `captions` caption labels, as many first short texts,
  // and second short texts only where `second` says so.
  OtherGame* LoadPanel(int captions, const std::vector<bool>& second) {
    nlohmann::json children = nlohmann::json::array();
    nlohmann::json other = {{"type", "OtherGame"}, {"m_otherText", nlohmann::json::array()},
                            {"m_otherNoText1", nlohmann::json::array()}, {"m_otherNoText2", nlohmann::json::array()}};
    // Entry i gets three child labels, Ci, Ai and Bi, all starting as "unset", and the component
    // refers to them by path. Bi exists even if the component does not refer to it, so a test can
    // see that it was left alone.
    for (int i = 0; i < captions; ++i) {
      for (const char* kind : {"C", "A", "B"})
        children.push_back({{"name", kind + std::to_string(i)}, {"components", {{{"type", "Label"}, {"text", "unset"}}}}});
      other["m_otherText"].push_back("Panel/C" + std::to_string(i));
      other["m_otherNoText1"].push_back("Panel/A" + std::to_string(i));
      // A missing second text is stored as null, not left out, which keeps index i meaning the
      // same entry in all three lists. Entries past the end of `second` count as missing, so {}
      // gives none.
      other["m_otherNoText2"].push_back(i < int(second.size()) && second[i] ? nlohmann::json("Panel/B" + std::to_string(i)) : nlohmann::json());
    }
    nlohmann::json doc = {{"nodes", {{{"name", "Panel"}, {"components", {other}}, {"children", children}}}}};
    auto scene = eng->scenes().loadFromJson("PanelProbe", doc, "panel.json");
    EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error().message);
    // Null after a failed load; callers assert on it before using the panel.
    return scene.ok() ? scene.value()->findPath("Panel")->getComponent<OtherGame>() : nullptr;
  }
  std::string Text(const std::string& name) {
    // Looks the scene up by name, so LoadPanel must have succeeded first; a wrong node name is not
    // checked for.
    return eng->scenes().find("PanelProbe")->findPath("Panel/" + name)->getComponent<engine::Label>()->text;
  }
};

TEST_F(OtherGameTest, TenCaptionsCountFromThirteenAndTheSeventhBecomesTheBadge) {
  StartTitle();
  OtherGame* panel = LoadPanel(10, {true, false, true});
  ASSERT_NE(panel, nullptr);
  panel->ChangeSetLang();
  EXPECT_EQ(Text("C0"), GlobalData::GetStringData("ST_TITLE013"));
  EXPECT_EQ(Text("C9"), GlobalData::GetStringData("ST_TITLE022"));
  // Captions are numbered from 13 by index, so C9 is 13 + 9 = 22. C7 would be 20 by that count,
  // but index 7 is the badge and takes text 100 instead. The short texts count from 20, so A9 is
  // 29.
  EXPECT_EQ(Text("C7"), GlobalData::GetStringData("ST_TITLE100"));
  EXPECT_NE(Text("C7"), GlobalData::GetStringData("ST_TITLE020"));
  EXPECT_EQ(Text("A0"), GlobalData::GetStringData("ST_TITLE020"));
  EXPECT_EQ(Text("A9"), GlobalData::GetStringData("ST_TITLE029"));
  EXPECT_EQ(Text("B2"), Text("A2")) << "the second short text repeats the first";
  EXPECT_EQ(Text("B1"), "unset") << "an entry without a second text is skipped";
}

TEST_F(OtherGameTest, APanelWithoutAnEighthCaptionHasNoBadgeToSet) {
  StartTitle();
  OtherGame* panel = LoadPanel(5, {});
  ASSERT_NE(panel, nullptr);
  panel->ChangeSetLang();
  // 13 + 4 = 17. With five captions there is no index 7, and ChangeSetLang must cope without it.
  EXPECT_EQ(Text("C4"), GlobalData::GetStringData("ST_TITLE017"));
  EXPECT_EQ(Text("B0"), "unset");
}

TEST(TitleLinks, EveryNumberedGameHasItsOwnPageAndOthersShareOne) {
  std::set<std::string_view> pages;
  for (int no : {1, 2, 3, 4, 5, 6, 7, 8, 201, 202, 203, 204, 205, 206}) {
    EXPECT_TRUE(engine::platform::isWebAddress(std::string(title::StorePage(no)))) << no;
    pages.insert(title::StorePage(no));
  }
  // Eight numbers from 1 to 8 and six from 201 to 206: a set of 14 means that no two share a page.
  EXPECT_EQ(pages.size(), 14u);
  // These are the values just outside both ranges, and a negative one. They must all give the page
  // for 0, which none of the numbered games uses.
  for (int no : {0, 9, 200, 207, -1}) {
    EXPECT_EQ(title::StorePage(no), title::StorePage(0)) << no;
    EXPECT_EQ(pages.count(title::StorePage(no)), 0u) << no;
  }
}

// After the ending the bonus picture carries the web form's button; headless runs record the page
// instead of starting a browser.
TEST_F(OtherGameTest, TheWebFormButtonShowsAfterTheEndingAndOpensItsPage) {
  // Recording has to be on before the tap, or a browser would be started. It is a setting outside
  // the fixture, so it is switched off again at the end.
  engine::platform::setOpenerRecording(true);
  SaveProgress(true, true);
  StartTitle();
  ASSERT_TRUE(TitleNode("Omake/FormButton")->activeInHierarchy());
  EXPECT_EQ(TextOf("Omake/FormButton/Text"), GlobalData::GetStringData("ST_TITLE031"));
  TapTitle("Omake/FormButton");
  EXPECT_EQ(engine::platform::recordedOpens(), std::vector<std::string>{std::string(title::kWebForm)});
  engine::platform::setOpenerRecording(false);
}

// The opener records what it is handed instead of starting a browser.
TEST_F(OtherGameTest, PanelButtonsOpenStorePagesAndCloseIt) {
  std::filesystem::path opened = data.path() / "opened.txt";
  // The opener adds the address after these arguments, and sh -c hands the first one after its
  // script over as $0. Each opened page thus appends one line to the file.
  engine::platform::setOpenerCommand({"/bin/sh", "-c", "printf '%s\\n' \"$0\" >> '" + opened.string() + "'"});
  StartTitle();
  TapTitle("OtherMat/Panel/List/Game0");
  TapTitle("OtherMat/Panel/List/Game6");
  TapTitle("SocialButton");  // under the open panel: not reached
  EXPECT_TRUE(TitleNode("OtherMat")->activeSelf());
  TapTitle("OtherMat/Panel/Close");
  EXPECT_FALSE(TitleNode("OtherMat")->activeSelf());
  // The same button as before, now that the panel is closed. The social page is expected once, so
  // the earlier tap must have opened nothing.
  TapTitle("SocialButton");
  std::vector<std::string> lines;
  // The commands run on their own, so the file is polled, with a pause of 1 ms, up to 5000 times.
  // Each pass rereads it from the start, hence the clear().
  for (int i = 0; i < 5000 && lines.size() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::ifstream in(opened);
    lines.clear();
    for (std::string line; std::getline(in, line);) lines.push_back(line);
  }
  engine::platform::setOpenerCommand({"xdg-open"});
  // Separate processes may write in either order, so order is ignored, but a multiset still
  // notices a page opened twice. Game0 opens page 1 and Game6 page 7: the store number is the
  // button's index plus one.
  std::multiset<std::string> got(lines.begin(), lines.end());
  std::multiset<std::string> want = {std::string(title::StorePage(1)), std::string(title::StorePage(7)),
                                     std::string(title::kSocialPage)};
  EXPECT_EQ(got, want);
  TapTitle("OtherGameButton");
  EXPECT_TRUE(TitleNode("OtherMat")->activeSelf()) << "the title's button shows it again";
}

}  // namespace
