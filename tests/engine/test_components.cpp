/*
 * Holds the shared journal and registers Recorder, tying the names used in scene files to its
 * fields and methods.
 */
#include "test_components.h"

namespace testing_components {

std::vector<std::string>& journal() {
  // Created on the first call; every caller gets a reference to this same vector.
  static std::vector<std::string> j;
  return j;
}

}  // namespace testing_components

using testing_components::Recorder;

// updates, lastArg and lastText are not registered, so a scene cannot set them.
WARDROBE_COMPONENT(Recorder, "Recorder") {
  t.field("tag", &Recorder::tag);
  t.field("number", &Recorder::number);
  t.field("amount", &Recorder::amount);
  t.field("flag", &Recorder::flag);
  t.field("tint", &Recorder::tint);
  t.field("offset", &Recorder::offset);
  t.field("numbers", &Recorder::numbers);
  t.field("other", &Recorder::other);
  t.field("peer", &Recorder::peer);
  t.field("anyComponent", &Recorder::anyComponent);
  t.field("list", &Recorder::list);
  t.field("onPoke", &Recorder::onPoke);
  t.field("destroyInUpdate", &Recorder::destroyInUpdate);
  t.method("Poke", &Recorder::Poke);
  t.method("PokeWith", &Recorder::PokeWith);
  t.method("Say", &Recorder::Say);
}
