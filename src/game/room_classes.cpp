/*
 * Runs the rooms that mainly lead elsewhere. StartDraw sets a room's pictures from the progress
 * flags, and a tap is looked up in the fact tables by room number and hotspot index. Door rooms
 * add a use sequence that plays the opening and then sets the door's flag, and the exit door steps
 * through m_clear in update until the ending script starts. The registrations at the end tie the
 * classes to their room names, from which Room() finds its number.
 */
#include "src/game/room_classes.h"

#include "engine/core/node.h"
#include "engine/core/types.h"
#include "src/game/game_facts.h"
#include "src/game/game_main_scene.h"
#include "src/state/global_data.h"

namespace {

void Show(const engine::Ref<engine::Node>& n, bool visible) {
  if (engine::Node* node = n.get()) node->setActive(visible);
}

// True when every flag listed for the current play is set. An empty list has to be caught before
// the loop, which would otherwise find nothing unset and close the hotspot.
bool Closed(const facts::Condition& c) {
  if (c.never) return false;
  std::vector<FLAG_ID> flags = game_facts::Flags(game_facts::SecondPlay() ? c.second : c.first);
  if (flags.empty()) return false;
  for (FLAG_ID f : flags)
    if (!GlobalData::IsFlag(f)) return false;
  return true;
}

}  // namespace

// The number is looked up by the registered type name, which is how one class can serve many
// rooms; 0 when there is no type.
int NavigationRoom::Room() const { return type() ? game_facts::RoomOfClass(type()->name) : 0; }

// Marks by a play's flag list; marks that the play lists no flag for stay hidden.
void ShowMarks(const std::vector<engine::Ref<engine::Node>>& marks, const std::vector<FLAG_ID>& flags) {
  // With five marks and three flags, marks 3 and 4 are hidden here and the first three follow
  // their flags.
  for (size_t i = flags.size(); i < marks.size(); ++i) Show(marks[i], false);
  QuizBG::SetQuizMarks(marks, flags);
}

void NavigationRoom::StartDraw() {
  QuizBG::StartDraw();
  Show(m_endItem, game_facts::SecondPlay());
  Show(m_nekutai, GlobalData::IsFlag(FLAG_ID_BG011_ITEM));
  if (Room() == 20) {
    // Room 20's object appears once the tower's outfit check is passed.
    for (const auto& q : m_q) Show(q, GlobalData::IsFlag(FLAG_ID_BG074_CLEAR));
  } else {
    SetQuizMarks(m_q, game_facts::Marks(Room(), "m_q"));
  }
  ShowMarks(m_q1, game_facts::Marks(Room(), "m_q1"));
  ShowMarks(m_q2, game_facts::Marks(Room(), "m_q2"));
}

void NavigationRoom::ActiveAfterDraw() {
  if (Room() == 33 && game_facts::SecondPlay()) StartAnimTrigger("Start");
}

bool NavigationHotspot(GameMainScene& scene, int room, int index,
                       const std::vector<engine::Ref<engine::Node>>& curtains) {
  for (const facts::Hotspot& h : facts::Navigation()) {
    // A table index of -1 stands for a hotspot bound without a number, so it also accepts a tap
    // that arrives as 0 or below.
    if (h.room != room || (h.index != index && !(h.index == -1 && index <= 0))) continue;
    if (h.behind >= 0) {
      engine::Node* curtain = size_t(h.behind) < curtains.size() ? curtains[size_t(h.behind)].get() : nullptr;
      // The curtain picture in front is not active yet, so the tap belongs to the curtain: the
      // rule is run again for the hotspot that opens it. If the table has none, the tap goes on
      // with its own hotspot.
      if (curtain && !curtain->activeSelf()) {
        for (const facts::Hotspot& c : facts::Navigation())
          if (c.room == room && c.curtain == h.behind) return NavigationHotspot(scene, room, c.index, curtains);
      }
    }
    // True means the tap was dealt with, which keeps OnClick from playing its sound.
    if (Closed(h.closed)) return true;
    if (h.curtain >= 0) {
      engine::Node* curtain = size_t(h.curtain) < curtains.size() ? curtains[size_t(h.curtain)].get() : nullptr;
      // The first tap only opens the curtain. Later taps find it active and go on to the room
      // behind, or end silently where the hotspot leads nowhere.
      if (curtain && !curtain->activeSelf()) {
        curtain->setActive(true);
        scene.SEPlay(GLOBAL_SE_CURTAIN_NO);
        return true;
      }
      if (h.to == 0) return true;
    }
    bool alt = h.altFlag != FLAG_ID_NON && GlobalData::IsFlag(h.altFlag);
    scene.ChangeBG(alt ? h.altTo : h.to);
    scene.KetteiSePlay();
    return true;
  }
  // Room 46 leads from hotspot 3 on to room 50.
  if (room == 46 && index > 3) return NavigationHotspot(scene, room, 3, curtains);
  return false;
}

void NavigationRoom::OnClick(int no) {
  GameMainScene* scene = Scene();
  // Taps that the table doesn't know still get the confirm sound.
  if (scene && !NavigationHotspot(*scene, Room(), no, m_carten)) scene->KetteiSePlay();
}

// ---------------------------------------------------------------------------------------------
// Doors

void DoorRoom::StartDraw() {
  NavigationRoom::StartDraw();
  const facts::Door* door = game_facts::Door(Room());
  if (!door) return;
  // Only the first mark shows the lock's state, so it is drawn again by the lock flag after the
  // base has drawn them all; the minimum keeps an empty m_q from being read past its end.
  std::vector<engine::Ref<engine::Node>> mark(m_q.begin(), m_q.begin() + std::min<std::ptrdiff_t>(1, std::ssize(m_q)));
  SetQuizMarks(mark, {door->lockFlag});
  FLAG_ID doorFlag = door->flag;
  if (GlobalData::IsFlag(doorFlag)) {
    SetDrawObject(m_door.get());
    return;
  }
  Show(m_door, false);
  GameMainScene* scene = Scene();
  // From here on the door is still shut but its lock has been passed, so this visit plays the
  // opening.
  if (!scene || !GlobalData::IsFlag(door->lockFlag)) return;
  scene->SEPlay(GLOBAL_SE_DOOR_OPEN_NO);
  scene->ClickNG(true);
  // The sequence sets doorFlag when it ends, so the next visit takes the early return above. The
  // last argument lifts the input block set just before; without it the room would stay deaf to
  // taps.
  StartUseItem(std::make_unique<UseItem>(std::string(door->trigger), 0, doorFlag, 0, nullptr, 0.5f, true));
}

bool DoorRoom::UseItemEndFunc() {
  SetDrawObject(m_door.get());
  return true;
}

// ---------------------------------------------------------------------------------------------
// The layered painting and the hat

void LayerRoom::StartDraw() {
  QuizBG::StartDraw();
  for (const auto& layer : m_img) Show(layer, true);
  m_count = 0;
}

void LayerRoom::OnClick() {
  // With three sheets, taps one to three hide sheets 0 to 2, and the fourth shows them all and
  // starts over.
  if (m_count < int(m_img.size())) {
    Show(m_img[size_t(m_count)], false);
    ++m_count;
  } else {
    for (const auto& layer : m_img) Show(layer, true);
    m_count = 0;
  }
  Kettei();
}

void HatRoom::StartDraw() {
  QuizBG::StartDraw();
  Show(m_hat, false);
}

void HatRoom::OnClick() {
  if (engine::Node* hat = m_hat.get()) hat->setActive(!hat->activeSelf());
  Kettei();
}

void DoorRoom::ActiveAfterDraw() {
  if (Room() == 16 && game_facts::SecondPlay()) StartAnimTrigger("StartLoop");
}

void DoorRoom::OnClick(int no) {
  GameMainScene* scene = Scene();
  const facts::Door* door = game_facts::Door(Room());
  if (!scene || !door) return;
  bool open = GlobalData::IsFlag(door->flag);
  // Room 27 has a door entry too, but its taps follow the hotspot table.
  if (Room() == 27) return NavigationRoom::OnClick(no);
  if (Room() != 16) {
    scene->ChangeBG(open ? door->to : door->lock);
    scene->KetteiSePlay();
    return;
  }
  // Taps are ignored while the exit is asking or opening, so the ending can't be started twice.
  if (m_clear != 0) return;
  scene->KetteiSePlay();
  if (!open) {
    scene->ChangeBG(door->lock);
  } else if (game_facts::SecondPlay()) {
    scene->StartYNWindow(GlobalData::GetStringData("ST_GAME003"));
    // From state 10, update polls the window for its answer.
    m_clear = 10;
  } else {
    ClearExit();
  }
}

void DoorRoom::ClearExit() {
  GameMainScene* scene = Scene();
  scene->SEPlay(GLOBAL_SE_DOOR_OPEN_NO);
  scene->ClickNG(true);
  StartAnimTrigger("Start2");
  m_clear = 1;
}

void DoorRoom::update(float dt) {
  // This override replaces the base's update, so without this call the door's opening sequence
  // would never advance.
  UpdateUseItem(dt);
  GameMainScene* scene = Scene();
  if (!scene) return;
  switch (m_clear) {
    case 1:
      // Lets one update pass after the trigger is fired before IsAnim is first asked.
      m_clear = 2;
      return;
    case 2:
      if (IsAnim(0)) return;
      m_clear = 0;
      // Ten cards or fewer start script 5, eleven or more script 8.
      scene->StartScript(scene->GetCardNum() <= 10 ? 5 : 8);  // the block stays: the ending leaves
      return;
    case 10: {
      int answer = scene->GetWindowSelectButton();
      // 1 goes back to idle and 0 opens the exit; on other values the state stays at 10 and the
      // window is asked again at the next update.
      if (answer == 1) m_clear = 0;
      else if (answer == 0) ClearExit();
      return;
    }
    default:
      return;
  }
}

namespace {

// R is the class being registered. OnClick is not virtual, so binding it through R is what makes a
// door room's buttons reach DoorRoom::OnClick.
template <class R, class T>
void DescribeRoom(engine::TypeBuilder<T>& t) {
  t.base("QuizBG");
  t.field("m_endItem", &NavigationRoom::m_endItem);
  t.field("m_nekutai", &NavigationRoom::m_nekutai);
  t.field("m_q", &NavigationRoom::m_q);
  t.field("m_q1", &NavigationRoom::m_q1);
  t.field("m_q2", &NavigationRoom::m_q2);
  t.field("m_carten", &NavigationRoom::m_carten);
  t.method("OnClick", &R::OnClick);
}

}  // namespace

#define WARDROBE_NAV_ROOM(name) \
  WARDROBE_COMPONENT(NavigationRoom, name) { DescribeRoom<NavigationRoom>(t); }
WARDROBE_NAV_ROOM("BG001")
WARDROBE_NAV_ROOM("BG002")
WARDROBE_NAV_ROOM("BG008")
WARDROBE_NAV_ROOM("BG013")
WARDROBE_NAV_ROOM("BG017")
WARDROBE_NAV_ROOM("BG019")
WARDROBE_NAV_ROOM("BG020")
WARDROBE_NAV_ROOM("BG024")
WARDROBE_NAV_ROOM("BG028")
WARDROBE_NAV_ROOM("BG031")
WARDROBE_NAV_ROOM("BG032")
WARDROBE_NAV_ROOM("BG033")
WARDROBE_NAV_ROOM("BG034")
WARDROBE_NAV_ROOM("BG036")
WARDROBE_NAV_ROOM("BG039")
WARDROBE_NAV_ROOM("BG043")
WARDROBE_NAV_ROOM("BG044")
WARDROBE_NAV_ROOM("BG046")
#undef WARDROBE_NAV_ROOM

WARDROBE_COMPONENT(LayerRoom, "BG014") {
  t.base("QuizBG");
  t.field("m_img", &LayerRoom::m_img);
  t.method("OnClick", &LayerRoom::OnClick);
}

WARDROBE_COMPONENT(HatRoom, "BG047") {
  t.base("QuizBG");
  t.field("m_hat", &HatRoom::m_hat);
  t.method("OnClick", &HatRoom::OnClick);
}

#define WARDROBE_DOOR_ROOM(name)                     \
  WARDROBE_COMPONENT(DoorRoom, name) {               \
    DescribeRoom<DoorRoom>(t);                       \
    t.field("m_door", &DoorRoom::m_door);            \
  }
WARDROBE_DOOR_ROOM("BG016")
WARDROBE_DOOR_ROOM("BG022")
WARDROBE_DOOR_ROOM("BG026")
WARDROBE_DOOR_ROOM("BG027")
#undef WARDROBE_DOOR_ROOM
