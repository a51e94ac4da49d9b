// The game's fixed world facts hold together: flag names round-trip, every drawer's lock leads
// back to that drawer in its play, every door's outfit check returns to the door, and the
// targets are rooms.
#include <gtest/gtest.h>

#include <set>

#include "src/game/facts/facts.h"

namespace {

TEST(Facts, FlagNamesRoundTrip) {
  for (int bit = 0; bit < FLAG_MAX; ++bit) {
    const std::string_view name = facts::FlagName(static_cast<FLAG_ID>(bit));
    ASSERT_FALSE(name.empty()) << bit;
    EXPECT_EQ(facts::FlagFromName(name), bit) << name;
  }
  EXPECT_EQ(facts::FlagName(FLAG_ID_CLEAR), "CLEAR");
  EXPECT_EQ(facts::FlagFromName("FLAG_ID_CLEAR"), FLAG_ID_NON);
  EXPECT_EQ(facts::FlagFromName("BG099_CLEAR"), FLAG_ID_NON);
}

TEST(Facts, DrawerLocksLeadBackToTheirDrawer) {
  for (const facts::Drawer& d : facts::Drawers()) {
    if (d.lock == 0) {
      EXPECT_EQ(d.itemFlag, FLAG_ID_NON) << "room " << d.room << " drawer " << d.drawer;
      continue;
    }
    const facts::Lock* lock = facts::FindLock(d.lock);
    ASSERT_NE(lock, nullptr) << "room " << d.room << " drawer " << d.drawer;
    EXPECT_EQ(lock->to, d.room) << "lock " << d.lock;
    // The shelf of room 41 keeps its first-play lock in the second play.
    if (d.room != 41) {
      EXPECT_EQ(lock->play, d.play) << "lock " << d.lock;
    }
  }
}

TEST(Facts, DoorsAndTheirOutfitChecks) {
  for (const facts::Door& door : facts::Doors()) {
    const facts::Lock* lock = facts::FindLock(door.lock);
    ASSERT_NE(lock, nullptr) << "door " << door.room;
    EXPECT_EQ(lock->device, facts::Device::Outfit);
    EXPECT_EQ(lock->to, door.room);
    EXPECT_EQ(lock->flag, door.lockFlag);
  }
}

TEST(Facts, TargetsAreRoomsAndCardsAreEleven) {
  for (const facts::Hotspot& h : facts::Navigation()) {
    EXPECT_TRUE(h.room >= 1 && h.room <= facts::kRoomCount);
    EXPECT_TRUE(h.to >= 0 && h.to <= facts::kRoomCount) << "room " << h.room;
    EXPECT_TRUE(h.to > 0 || h.curtain >= 0) << "room " << h.room << " hotspot " << h.index;
  }
  const std::set<FLAG_ID> cards(facts::CardFlags().begin(), facts::CardFlags().end());
  EXPECT_EQ(cards.size(), 11u);
  EXPECT_EQ(facts::ClassOf(3), "QuizBG");
  EXPECT_EQ(facts::ClassOf(14), "BG014");
  EXPECT_EQ(facts::ClassOf(73), "BG071");
}

}  // namespace
