// SoundList: an extension of the root object's music and effect tables, filled in its asset.
// Numbers past the end of a built-in table continue into the matching table here.
#pragma once

#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/component.h"

class SoundList : public engine::Component {
 public:
  std::vector<engine::AudioClipPtr> m_bgmData;
  std::vector<engine::AudioClipPtr> m_seData;
};
