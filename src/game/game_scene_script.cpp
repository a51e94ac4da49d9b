// The game scene's story-script side: the functions 19 and 21 to 28 it registers beside the
// scene base's, and the fast-forward button.
#include <string>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/node.h"
#include "engine/core/log.h"
#include "src/game/game_main_scene.h"
#include "src/script/tev_script.h"

namespace {

const std::vector<int32_t>& Args(const std::any& callData) { return TevScriptFuncArgs(callData); }
int32_t Arg(const std::vector<int32_t>& args, size_t k) { return TevScriptFuncArg(args, k); }

// Gives null both for an unset reference and for a node without an animator, so callers need one
// null test.
engine::Animator* AnimOf(const engine::Ref<engine::Node>& node) {
  engine::Node* n = node.get();
  return n ? n->getComponent<engine::Animator>() : nullptr;
}

// The tint of the fast-forward button while it is held.
constexpr engine::Color kSkipPressed{207 / 255.0f, 1, 247 / 255.0f, 1};

}  // namespace

// Needs m_script set, since it is used here unchecked. The functions form groups: 21 raises the
// mask and starts its animation, 22 waits for it, 23 removes the mask; 26 starts a background
// animation and 25 waits for it.
void GameMainScene::RegisterGameScriptFunctions() {
  TevScript* script = m_script.get();
  engine::Ref<GameMainScene> self = ref<GameMainScene>();
  auto reg = [&](int no, auto body) {
    // The callback holds a reference and resolves it on each call; if the scene is gone, the
    // script is told to continue instead of waiting forever.
    script->SetFunction(
        [self, body](std::any call, std::any) -> int32_t {
          GameMainScene* scene = self.get();
          return scene ? body(*scene, Args(call)) : ADV_FUNCTION_RETURN_CONTINUE;
        },
        no, std::any(script->ref<TevScript>()));
  };
  using A = const std::vector<int32_t>&;
  constexpr int32_t kGo = ADV_FUNCTION_RETURN_CONTINUE, kWait = ADV_FUNCTION_RETURN_STOP;
  reg(19, [](GameMainScene& s, A a) {
    // Scripts count characters from 1. Arguments 2, 128, 500 reach m_chara[1] with alpha 128/255,
    // about 0.5, and 500/1000 = 0.5. For 0 the subtraction wraps, so the test below also checks
    // the raw argument.
    size_t k = size_t(Arg(a, 0) - 1);
    if (Arg(a, 0) >= 1 && k < s.m_chara.size())
      if (auto* chara = dynamic_cast<CeapChara*>(s.m_chara[k].get()))
        chara->SetAlpha(float(Arg(a, 1)) / 255, float(Arg(a, 2)) / 1000);
    return kGo;
  });
  reg(21, [](GameMainScene& s, A) {
    if (engine::Image* mask = s.m_scriptMask.get()) mask->setEnabled(true);
    if (engine::Node* bg = s.m_scriptMaskBG.get()) bg->setActive(true);
    if (TevScript* sc = s.m_script.get())
      if (auto* anim = sc->node().getComponent<engine::Animator>()) anim->SetTrigger("MatStart");
    return kGo;
  });
  reg(22, [](GameMainScene& s, A) {
    TevScript* sc = s.m_script.get();
    auto* anim = sc ? sc->node().getComponent<engine::Animator>() : nullptr;
    // Looks at animator layer 1, where normalizedTime 1 means one full pass. Without a script or
    // animator it continues, so a missing part cannot stall the story.
    return anim && anim->GetCurrentState(1).normalizedTime < 1 ? kWait : kGo;
  });
  reg(23, [](GameMainScene& s, A) {
    if (engine::Image* mask = s.m_scriptMask.get()) mask->setEnabled(false);
    if (engine::Node* bg = s.m_scriptMaskBG.get()) bg->setActive(false);
    return kGo;
  });
  reg(24, [](GameMainScene&, A) { return kGo; });
  reg(25, [](GameMainScene& s, A) {
    // A latch rather than a clock: 26 clears it, the first call of 25 sets it and waits, and later
    // calls read the animation state.
    if (s.m_scriptAnimTimer == 0) {
      s.m_scriptAnimTimer = 1;  // the trigger of function 26 is taken in this frame
      return kWait;
    }
    engine::Animator* anim = s.m_scriptBg.size() > 1 ? AnimOf(s.m_scriptBg[1]) : nullptr;
    return anim && anim->GetCurrentState(0).normalizedTime < 1 ? kWait : kGo;
  });
  reg(26, [](GameMainScene& s, A a) {
    s.m_scriptAnimTimer = 0;
    // The argument picks the trigger by name: 3 fires "Start3".
    if (engine::Animator* anim = s.m_scriptBg.size() > 1 ? AnimOf(s.m_scriptBg[1]) : nullptr)
      anim->SetTrigger("Start" + std::to_string(Arg(a, 0)));
    return kGo;
  });
  reg(27, [](GameMainScene& s, A a) {
    s.ChangeBG(Arg(a, 0));
    return kGo;
  });
  reg(28, [](GameMainScene&, A) { return kGo; });
}

void GameMainScene::OnScriptSkip() {
  m_scriptSkip = !m_scriptSkip;
  KetteiSePlay();
}

void GameMainScene::OnScriptSkipDown() {
  // Keeps each element's own alpha and replaces only its colour.
  auto tint = [](engine::Color& c) { c = {kSkipPressed.r, kSkipPressed.g, kSkipPressed.b, c.a}; };
  if (!m_changeText.empty())
    if (engine::Label* label = m_changeText[0].get()) tint(label->color);
  for (const auto& img : m_skipImg)
    if (engine::Image* image = img.get()) tint(image->color);
}

void GameMainScene::OnScriptSkipUp() {
  // Restores plain white, not a remembered colour.
  auto white = [](engine::Color& c) { c = {1, 1, 1, c.a}; };
  if (!m_changeText.empty())
    if (engine::Label* label = m_changeText[0].get()) white(label->color);
  for (const auto& img : m_skipImg)
    if (engine::Image* image = img.get()) white(image->color);
}
