/*
 * Registers both clip tables by name so an asset can fill them.
 */
#include "src/frame/sound_list.h"

#include "engine/core/types.h"

WARDROBE_COMPONENT(SoundList, "SoundList") {
  t.field("m_bgmData", &SoundList::m_bgmData);
  t.field("m_seData", &SoundList::m_seData);
}
