// KeySprite: shows a picture loaded by asset key on its node's Image, optionally a crop of it.
// Pictures of the downloaded "okigae" group have no path in the asset folder, so the pieces and
// piece buttons of the shop name their pictures by key. A picture that does not load or decode
// leaves the image empty (logged once by the asset service). Main thread only.
//
// Scene type "KeySprite"; fields "key" (a picture key), "cropPos" and "cropSize" (a rectangle in
// the picture's pixels from its top-left corner; a zero size shows the whole picture).
#pragma once

#include <string>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/math.h"

class KeySprite : public engine::Component {
 public:
  std::string key;
  engine::Vec2 cropPos;
  engine::Vec2 cropSize;

  // True once the picture is on the image.
  bool IsShown() const { return m_shown; }

 protected:
  void start() override;

 private:
  engine::AssetHandle m_load;
  bool m_shown = false;
};
