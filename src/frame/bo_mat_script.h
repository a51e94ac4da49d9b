// BOMatScript: the full-screen fade overlay on "BOMat". It starts opaque and idle (a finished
// fade-out); In fades it away, Out covers the screen in a colour. The opacity is linear in
// time, a duration of 0 completes in one frame, and the overlay blocks input while it covers
// or fades in, so nothing beneath is tapped through a fade.
#pragma once

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/image_component.h"

class BOMatScript : public engine::Component {
 public:
  engine::Ref<engine::Image> m_sprite;
  float m_timeMax = 0;
  float m_timer = 0;
  float m_alpha = 1;
  bool m_in = false;

  // Fade-in: from the current opacity to transparent over `timer` seconds.
  void In(float timer);
  // Fade-out to the colour (r, g, b), components 0..1.
  void Out(float timer, float r, float g, float b);
  void BlackOut(float timer) { Out(timer, 0, 0, 0); }
  void WhiteOut(float timer) { Out(timer, 1, 1, 1); }
  // The current fade has finished: transparent after In, opaque after Out.
  bool IsEnd() const;

 protected:
  void awake() override;
  void update(float dt) override;
};
