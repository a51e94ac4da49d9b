/*
 * Gives scripts a handle on a character: the setters store position, rotation and scale in the
 * component and write them straight to the node, so the getters answer from the stored copy.
 * start() has to run first, since it fills that copy from the node and collects the face nodes
 * SetFace switches between. SetAnim and CheckAnim work as a pair around a frame counter that
 * update() runs down. CeapChara adds an alpha fade, advanced in the same update().
 */
#include "src/script/tev_script_chara.h"

#include <string>

#include "engine/core/types.h"

TevScriptChara::TevScriptChara() : m_face(7) {}

engine::Node* TevScriptChara::GetFace(engine::Node& obj) {
  for (const auto& child : obj.children()) {
    if (child->name == "face") return child.get();
    if (engine::Node* found = GetFace(*child)) return found;
  }
  return nullptr;
}

void TevScriptChara::fetchRect() {
  if (rectFetched_) return;
  m_rect = node().localRect();
  rectFetched_ = true;
}

void TevScriptChara::start() {
  fetchRect();
  engine::Node& n = node();
  m_pos = {n.position.x, n.position.y, 0};
  m_rot = {0, 0, n.rotation};
  m_scale = {n.scale.x, n.scale.y, 1};
  if (engine::Node* face = GetFace(n)) {
    size_t c = face->children().size();
    // At least 8 slots, otherwise one more than the face node has children: 3 children give 8
    // slots and a search for face1 to face7, 10 give 11 slots and face1 to face10. A slot whose
    // child isn't found stays empty, and SetFace skips it.
    size_t entries = c < 8 ? 8 : c + 1;
    m_face.assign(entries, {});
    for (size_t i = 1; i < entries; ++i)
      if (engine::Node* f = face->findChild("face" + std::to_string(i))) m_face[i - 1] = f->ref();
  }
  SetFace(1);
}

void TevScriptChara::update(float) {
  if (m_animTime > 0) --m_animTime;
}

void TevScriptChara::SetVisible(bool visible) {
  const auto& children = node().children();
  if (!children.empty()) children.front()->setActive(visible);
}

void TevScriptChara::applyPos() { node().position = {m_pos.x, m_pos.y}; }

void TevScriptChara::SetX(float x) {
  m_pos.x = x;
  applyPos();
}

void TevScriptChara::SetY(float y) {
  m_pos.y = y;
  applyPos();
}

void TevScriptChara::SetRot(float r) {
  m_rot.z = r;
  node().rotation = r;
}

void TevScriptChara::SetScale(float x, float y) {
  m_scale.x = x;
  m_scale.y = y;
  node().scale = {x, y};
}

void TevScriptChara::MovePos(int pos) {
  engine::Node& n = node();
  if (!n.parent()) return;
  n.setSiblingIndex(pos < 0 ? int(n.parent()->children().size()) - 1 : pos);
}

void TevScriptChara::SetFace(int no) {
  // 3 gives index 2; a negative number gives -1, which matches no slot.
  int shown = no > 0 ? no - 1 : (no == 0 ? 0 : -1);
  for (size_t i = 0; i < m_face.size(); ++i)
    if (engine::Node* f = m_face[i].get()) f->setActive(int(i) == shown);
}

void TevScriptChara::SetAnim(int no) {
  if (auto* anim = node().getComponent<engine::Animator>()) anim->SetTrigger("Start" + std::to_string(no));
  m_animTime = 10;
}

bool TevScriptChara::CheckAnim(int no) const {
  if (m_animTime > 0) return true;
  auto* anim = node().getComponent<engine::Animator>();
  // Animation number n is looked up on layer n - 1.
  if (!anim || !anim->hasController() || !anim->hasLayer(no - 1)) return false;
  engine::AnimatorState state = anim->GetCurrentState(no - 1);
  return !state.loop && state.normalizedTime < 1;
}

void CeapChara::applyAlpha(float alpha) {
  for (auto& image : m_image)
    if (engine::Image* i = image.get()) i->color.a = alpha;
}

void CeapChara::SetAlpha(float alpha, float t) {
  if (t != 0) {
    m_alphaTimeMax = t;
    m_alphaTime = 0;
    m_alpha = m_cAlpha;
    m_cAlpha = alpha;
    return;
  }
  m_alpha = m_cAlpha = alpha;
  applyAlpha(alpha);
}

void CeapChara::update(float dt) {
  TevScriptChara::update(dt);
  if (m_cAlpha == m_alpha || m_alphaTimeMax == 0) return;
  m_alphaTime += dt;
  if (m_alphaTime > m_alphaTimeMax) {
    m_alphaTime = m_alphaTimeMax;
    // The last frame shows the target exactly; with start == target no later frame does anything.
    applyAlpha(m_cAlpha);
    m_alpha = m_cAlpha;
    return;
  }
  // With start 1, target 0, a duration of 2 and 0.5 elapsed: 1 - 1 * 0.5 / 2 = 0.75.
  applyAlpha(m_alpha - (m_alpha - m_cAlpha) * m_alphaTime / m_alphaTimeMax);
}

void CeapChara::TextSkip() {
  if (m_cAlpha == m_alpha) return;
  // Making the start equal to the target is what ends the fade: update() returns early from then
  // on.
  m_alpha = m_cAlpha;
  applyAlpha(m_alpha);
}

WARDROBE_COMPONENT(TevScriptChara, "TevScriptChara") {}

WARDROBE_COMPONENT(CeapChara, "CeapChara") {
  t.base("TevScriptChara");
  t.field("m_image", &CeapChara::m_image);
}
