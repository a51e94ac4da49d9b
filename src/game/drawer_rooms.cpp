/*
 * Runs the rooms where drawers, a shelf or a loose card give up items. StartDraw puts the room's
 * objects in line with the progress flags, update advances drawers or windows, and OnClick takes
 * the taps. DrawerRoom finds its rows in the drawer table through the number in its registered
 * class name and leaves the opening of a drawer to HikidashiData, one entry per drawer.
 * FLAG_ID_CLEAR, read through SecondPlay, decides whether first-play items or cards are at stake.
 * StartDraw has to run before taps count, since it sizes the drawer data.
 */
#include "src/game/drawer_rooms.h"

#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/game/game_facts.h"
#include "src/game/game_main_scene.h"
#include "src/game/room_classes.h"
#include "src/state/global_data.h"

namespace {

// Gives null past the end of the list, so a scene may set fewer objects than the table has
// drawers.
engine::Node* At(const std::vector<engine::Ref<engine::Node>>& list, size_t i) {
  return i < list.size() ? list[i].get() : nullptr;
}

void Show(engine::Node* n, bool visible) {
  if (n) n->setActive(visible);
}

facts::Play CurrentPlay() {
  return game_facts::SecondPlay() ? facts::Play::Second : facts::Play::First;
}

// FLAG_ID_NON stands for a lock number that has no row in the lock table.
FLAG_ID LockFlag(int lockRoom) {
  const facts::Lock* lock = facts::FindLock(lockRoom);
  return lock ? lock->flag : FLAG_ID_NON;
}

}  // namespace

// One class serves five rooms, so the number comes from the registered name: "BG035" gives 35.
// Without a type it is 0, which has no drawers.
int DrawerRoom::Room() const { return type() ? game_facts::RoomOfClass(type()->name) : 0; }

void DrawerRoom::StartDraw() {
  QuizBG::StartDraw();
  SetQuizMarks(m_q, game_facts::Marks(Room(), "m_q"));
  size_t count = size_t(game_facts::DrawerCount(Room()));
  // The count covers both plays, so a drawer keeps its index whichever play is on. Entries are
  // rebuilt only when the count differs; the loop below resets them in either case.
  if (m_hikidashiData.size() != count) m_hikidashiData.assign(count, HikidashiData{});
  bool second = game_facts::SecondPlay();
  for (size_t i = 0; i < count; ++i) {
    m_hikidashiData[i].Reset();
    Show(At(m_hikidashi, i), false);
    Show(At(m_hikidashiItem, i), !second);
    Show(At(m_hikidashiCard, i), second);
  }
  // Both plays' locks are checked in every play, first play first.
  for (facts::Play play : {facts::Play::First, facts::Play::Second})
    for (const facts::Drawer* d : game_facts::Drawers(Room(), play)) {
      // Lock 0 marks a drawer this play leaves unused.
      if (!d || d->lock == 0) continue;
      FLAG_ID clear = LockFlag(d->lock), open = d->openFlag;
      // A solved lock whose drawer has not been opened yet asks for an automatic opening. With
      // FLAG_ID_BG052_CLEAR set and FLAG_ID_BG010_OPEN_UP not set, drawer 0 of room 10 gets
      // SetAutoOpen(1), because drawers are numbered from 1 there.
      if (GlobalData::IsFlag(clear) && !GlobalData::IsFlag(open))
        m_hikidashiData[size_t(d->drawer)].SetAutoOpen(d->drawer + 1);
    }
}

void DrawerRoom::update(float dt) {
  UpdateUseItem(dt);
  GameMainScene* scene = Scene();
  if (!scene) return;
  auto drawers = game_facts::Drawers(Room(), CurrentPlay());
  GLOBAL_SE_DEFINE se = Shelf() ? GLOBAL_SE_TANA_OPEN_NO : GLOBAL_SE_HIKIDASHI_OPEN_NO;
  for (size_t i = 0; i < m_hikidashiData.size(); ++i) {
    // A drawer without a row in this play is updated with FLAG_ID_NON as its open flag.
    FLAG_ID open = i < drawers.size() && drawers[i] ? drawers[i]->openFlag : FLAG_ID_NON;
    m_hikidashiData[i].Update(*scene, At(m_hikidashi, i), open, se, dt);
  }
}

void DrawerRoom::OnClick(int no) {
  GameMainScene* scene = Scene();
  auto drawers = game_facts::Drawers(Room(), CurrentPlay());
  if (!scene || no < 0) return;
  // Room 35 has two drawers, so index 2 is the first that goes to navigation instead of a drawer.
  if (size_t(no) >= drawers.size()) {  // room 35's way on: hotspots 2 to 5
    if (!NavigationHotspot(*scene, Room(), no, {})) scene->KetteiSePlay();
    return;
  }
  if (size_t(no) >= m_hikidashiData.size()) return;
  const facts::Drawer* mine = drawers[size_t(no)];
  if (!mine || mine->itemFlag == FLAG_ID_NON) return;  // unused in this play
  bool second = game_facts::SecondPlay();
  bool decide = false;
  for (size_t i = 0; i < drawers.size(); ++i) {
    if (!drawers[i] || drawers[i]->lock == 0) continue;
    // The other drawers in use are reset and hidden, so a tap leaves at most the tapped one open.
    if (i != size_t(no)) {
      m_hikidashiData[i].Reset();
      Show(At(m_hikidashi, i), false);
      continue;
    }
    int item = second ? GameMainScene::ITEM_ID_CARD : game_facts::ItemId(mine->item);
    // Passes the number from 1 while the tables count from 0. The result tells whether the confirm
    // sound is due after the loop.
    decide = m_hikidashiData[i].Hikidashi(
        *scene, no + 1, mine->itemFlag, mine->openFlag,
        second ? At(m_hikidashiCard, i) : At(m_hikidashiItem, i), At(m_hikidashi, i), item,
        Shelf() ? GLOBAL_SE_TANA_OPEN_NO : GLOBAL_SE_HIKIDASHI_OPEN_NO,
        Shelf() ? GLOBAL_SE_TANA_CLOSE_NO : GLOBAL_SE_HIKIDASHI_CLOSE_NO, 0, mine->lock, {}, nullptr, 0);
  }
  if (decide) scene->KetteiSePlay();
  // The tutorial starts from a tap in room 10 once one of its three first-play items is taken, and
  // no longer after FLAG_ID_TUTORIAL is set.
  if (Room() == 10 && !second && !GlobalData::IsFlag(FLAG_ID_TUTORIAL) &&
      (GlobalData::IsFlag(FLAG_ID_BG010_ITEM_UP) || GlobalData::IsFlag(FLAG_ID_BG010_ITEM_CENTER) ||
       GlobalData::IsFlag(FLAG_ID_BG010_ITEM_DOWN)))
    scene->TutoStart();
}

// ---------------------------------------------------------------------------------------------
// Cards outside drawers

void CardAskRoom::StartDraw() {
  QuizBG::StartDraw();
  Show(m_nekutai.get(), GlobalData::IsFlag(FLAG_ID_BG011_ITEM));
}

void CardAskRoom::OnClick() {
  GameMainScene* scene = Scene();
  // A tap counts only while no question is pending (step 0), in the second play and with the card
  // not yet taken.
  if (!scene || m_step != 0 || !game_facts::SecondPlay() || GlobalData::IsFlag(FLAG_ID_BG011_ITEM)) return;
  scene->KetteiSePlay();
  scene->StartYNWindow(GlobalData::GetStringData("ST_INFO_100"));
  m_step = 1;
}

void CardAskRoom::update(float dt) {
  UpdateUseItem(dt);
  GameMainScene* scene = Scene();
  if (!scene) return;
  // Step 1 waits for the answer and step 2 for the closing of the message. Answer 1 goes back to
  // step 0, so the card can be asked for again; answer 0 moves on to the message; other values
  // keep waiting.
  if (m_step == 1) {
    int answer = scene->GetWindowSelectButton();
    if (answer == 1) {
      m_step = 0;
    } else if (answer == 0) {
      scene->StartWindow(GlobalData::GetStringData("ST_INFO_101"), 0);
      m_step = 2;
    }
  } else if (m_step == 2 && !scene->IsWindow()) {
    // The card is given after the message has closed, so the two windows do not overlap.
    HikidashiData::GetItem(*scene, FLAG_ID_BG011_ITEM, nullptr, GameMainScene::ITEM_ID_CARD, 0);
    Show(m_nekutai.get(), true);
    m_step = 0;
  }
}

FLAG_ID CardRoom::Flag() const {
  int room = type() ? game_facts::RoomOfClass(type()->name) : 0;
  return room == 21 ? FLAG_ID_BG021_ITEM : FLAG_ID_BG030_ITEM;
}

void CardRoom::StartDraw() {
  QuizBG::StartDraw();
  Show(m_endItem.get(), game_facts::SecondPlay());
  if (engine::Node* lid = m_hako.get()) {
    lid->setActive(true);
    Show(m_card.get(), true);
  } else {
    Show(m_card.get(), game_facts::SecondPlay() && !GlobalData::IsFlag(Flag()));
  }
  // The lid branch above shows the card regardless of progress, so a card already taken is hidden
  // again here.
  if (m_hako && GlobalData::IsFlag(Flag())) Show(m_card.get(), false);
}

void CardRoom::OnClick() {
  GameMainScene* scene = Scene();
  if (!scene || !game_facts::SecondPlay() || GlobalData::IsFlag(Flag())) return;
  engine::Node* lid = m_hako.get();
  // With a lid the card takes two taps: the first removes the lid, the second collects. Without
  // one the first tap collects. StartDraw puts the lid back, so leaving in between starts over.
  if (lid && lid->activeSelf()) lid->setActive(false);
  else HikidashiData::GetItem(*scene, Flag(), m_card.get(), GameMainScene::ITEM_ID_CARD, 0);
  scene->KetteiSePlay();
}

namespace {

template <class T>
void DescribeDrawerRoom(engine::TypeBuilder<T>& t) {
  t.base("QuizBG");
  t.field("m_hikidashi", &DrawerRoom::m_hikidashi);
  t.field("m_hikidashiItem", &DrawerRoom::m_hikidashiItem);
  t.field("m_hikidashiCard", &DrawerRoom::m_hikidashiCard);
  t.field("m_q", &DrawerRoom::m_q);
  t.method("OnClick", &DrawerRoom::OnClick);
}

template <class T>
void DescribeCardRoom(engine::TypeBuilder<T>& t) {
  t.base("QuizBG");
  t.field("m_hako", &CardRoom::m_hako);
  t.field("m_card", &CardRoom::m_card);
  t.field("m_endItem", &CardRoom::m_endItem);
  t.method("OnClick", &CardRoom::OnClick);
}

}  // namespace

// Room() parses these names, so each must stay "BG" plus the three-digit room number used in the
// drawer table.
WARDROBE_COMPONENT(DrawerRoom, "BG010") { DescribeDrawerRoom(t); }
WARDROBE_COMPONENT(DrawerRoom, "BG012") { DescribeDrawerRoom(t); }
WARDROBE_COMPONENT(DrawerRoom, "BG035") { DescribeDrawerRoom(t); }
WARDROBE_COMPONENT(DrawerRoom, "BG041") { DescribeDrawerRoom(t); }
WARDROBE_COMPONENT(DrawerRoom, "BG051") { DescribeDrawerRoom(t); }
WARDROBE_COMPONENT(CardAskRoom, "BG011") {
  t.base("QuizBG");
  t.field("m_nekutai", &CardAskRoom::m_nekutai);
  t.method("OnClick", &CardAskRoom::OnClick);
}
WARDROBE_COMPONENT(CardRoom, "BG021") { DescribeCardRoom(t); }
WARDROBE_COMPONENT(CardRoom, "BG030") { DescribeCardRoom(t); }
