/*
 * Picks which of two pictures to show from the current play, deciding again whenever the component
 * is enabled.
 */
#include "src/game/play_picture.h"

#include "engine/core/types.h"
#include "src/game/game_facts.h"

void PlayPicture::onEnable() {
  const bool second = game_facts::SecondPlay();
  if (engine::Node* n = m_first.get()) n->setActive(!second);
  if (engine::Node* n = m_second.get()) n->setActive(second);
}

WARDROBE_COMPONENT(PlayPicture, "PlayPicture") {
  t.field("m_first", &PlayPicture::m_first);
  t.field("m_second", &PlayPicture::m_second);
}
