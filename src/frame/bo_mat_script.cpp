/*
 * Fades an Image by timer: In and Out store a duration and a direction, update turns the elapsed
 * share into opacity, and callers poll IsEnd.
 */
#include "src/frame/bo_mat_script.h"

#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"

void BOMatScript::awake() {
  // Taken before the first start so a fade asked for by a scene that starts earlier works.
  if (auto* image = node().getComponent<engine::Image>()) m_sprite = image->ref<engine::Image>();
  else engine::log::warnOnce("BOMat \"" + node().path() + "\" has no Image; fades draw nothing");
}

void BOMatScript::In(float timer) {
  m_timeMax = timer;
  m_timer = 0;
  m_in = true;
}

void BOMatScript::Out(float timer, float r, float g, float b) {
  if (engine::Image* image = m_sprite.get()) {
    image->raycastTarget = true;
    image->color = {r, g, b, 0};
  }
  m_timer = 0;
  m_timeMax = timer;
  m_in = false;
}

bool BOMatScript::IsEnd() const { return m_in ? m_alpha <= 0 : m_alpha >= 1; }

void BOMatScript::update(float dt) {
  if (IsEnd()) return;
  m_timer += dt;
  // A zero duration or an overshoot gives exactly 1, so the opacity lands on the limit IsEnd
  // tests. With m_timeMax 0.5 and m_timer 0.125, p is 0.25: opacity 0.75 fading in, 0.25 fading
  // out.
  float p = (m_timeMax <= 0 || m_timer / m_timeMax > 1) ? 1.0f : m_timer / m_timeMax;
  m_alpha = m_in ? 1 - p : p;
  engine::Image* image = m_sprite.get();
  // m_alpha has advanced already, so a fade without an Image still ends.
  if (!image) return;
  if (m_in && m_alpha <= 0) image->raycastTarget = false;
  image->color.a = m_alpha;
}

WARDROBE_COMPONENT(BOMatScript, "BOMatScript") {
  t.field("m_sprite", &BOMatScript::m_sprite);
  t.method("In", &BOMatScript::In);
  t.method("BlackOut", &BOMatScript::BlackOut);
  t.method("WhiteOut", &BOMatScript::WhiteOut);
}
