// The scene base's story-script side: the functions every screen offers scripts, the sound and
// condition callbacks and the review prompt. Declared in src/frame/parent_scene.h.
#include <vector>

#include "engine/core/log.h"
#include "src/frame/parent_scene.h"
#include "src/script/tev_script.h"
#include "src/state/global_data.h"
#include "src/state/tev_language.h"

namespace {

const std::vector<int32_t>& Args(const std::any& callData) { return TevScriptFuncArgs(callData); }
int32_t Arg(const std::vector<int32_t>& args, size_t k) { return TevScriptFuncArg(args, k); }

// The registration data comes back as the Ref that ScriptInit stored. Any other type, or an empty
// Ref, gives null, so the function bodies test for it.
TevScript* Script(const std::any& setData) {
  auto* ref = std::any_cast<engine::Ref<TevScript>>(&setData);
  return ref ? ref->get() : nullptr;
}

}  // namespace

// Registers each function with a wrapper that looks the scene up again on every call; without a
// scene the script simply goes on. The body's result steers TevScript::executeFunction: zero or
// more is a jump id, STOP runs the same record again on the next step, and CONTINUE moves to the
// next record.
void ParentScene::ScriptInit(TevScript& script) {
  engine::Ref<ParentScene> self = ref<ParentScene>();
  auto reg = [&](int no, auto body) {
    script.SetFunction(
        [self, body](std::any call, std::any data) -> int32_t {
          ParentScene* scene = self.get();
          return scene ? body(*scene, Args(call), Script(data)) : ADV_FUNCTION_RETURN_CONTINUE;
        },
        no, std::any(script.ref<TevScript>()));
  };
  using A = const std::vector<int32_t>&;
  reg(1, [](ParentScene&, A a, TevScript* s) {
    if (s) s->ChangeCharaOrder(Arg(a, 0), -1);
    return ADV_FUNCTION_RETURN_CONTINUE;
  });
  reg(2, [](ParentScene&, A a, TevScript* s) {
    if (TevScriptChara* c = s ? s->GetCharaData(Arg(a, 0)) : nullptr) c->SetAnim(Arg(a, 1));
    return ADV_FUNCTION_RETURN_CONTINUE;
  });
  // Holds the script for as long as CheckAnim is true. A character that is not registered or still
  // loading cannot hold it.
  reg(5, [](ParentScene&, A a, TevScript* s) {
    TevScriptChara* c = s ? s->GetCharaData(Arg(a, 0)) : nullptr;
    return c && c->CheckAnim(Arg(a, 1)) ? ADV_FUNCTION_RETURN_STOP : ADV_FUNCTION_RETURN_CONTINUE;
  });
  reg(6, [](ParentScene& scene, A, TevScript*) {
    scene.ScriptChangeSceneFunc();
    return ADV_FUNCTION_RETURN_CONTINUE;
  });
  reg(14, [](ParentScene& scene, A a, TevScript*) {
    scene.BGMFadePlay(Arg(a, 0));
    return ADV_FUNCTION_RETURN_CONTINUE;
  });
  reg(15, [](ParentScene& scene, A, TevScript*) {
    scene.BGMFadeStop();
    return ADV_FUNCTION_RETURN_CONTINUE;
  });
  reg(16, [](ParentScene& scene, A a, TevScript*) {
    if (a.size() >= 2) {
      scene.m_scriptSeNo = a[0];  // a second delayed request replaces the first
      // Arguments 7 and 1500 store sound 7 with a timer of 1.5.
      scene.m_scriptSeTimer = float(a[1]) / 1000;
    } else {
      scene.SEPlay(static_cast<GLOBAL_SE_DEFINE>(Arg(a, 0)));
    }
    return ADV_FUNCTION_RETURN_CONTINUE;
  });
  // The argument is a jump id, followed only when the language is Japanese; otherwise the next
  // record runs.
  reg(17, [](ParentScene&, A a, TevScript*) {
    return TevLanguage::GetLang() == TEV_LANGUAGE_JA ? Arg(a, 0) : int32_t(ADV_FUNCTION_RETURN_CONTINUE);
  });
  reg(18, [](ParentScene&, A a, TevScript*) {
    return GlobalData::IsFlag(FLAG_ID_SCRIPT_SP_002) ? Arg(a, 0) : int32_t(ADV_FUNCTION_RETURN_CONTINUE);
  });
  reg(20, [](ParentScene& scene, A, TevScript*) { return scene.PleaseReview(); });
  script.SetBwoiNode(m_bo.get());
  script.SetSeFunc([self](std::any call, std::any data) -> int32_t {
    ParentScene* scene = self.get();
    return scene ? scene->ScriptSePlay(call, data) : 0;
  });
  m_scriptSeNo = -1;
}

// Takes the {kind, value} pair built by TevScript::seRequest. For a text tap, value 0 means the
// script moves past the line and 1 that the line was not complete yet, so the page sound plays for
// 0 alone.
int32_t ParentScene::ScriptSePlay(const std::any& setData, const std::any&) {
  auto* request = std::any_cast<std::vector<int32_t>>(&setData);
  if (!request || request->size() < 2) return 0;
  int kind = (*request)[0], value = (*request)[1];
  if (kind == TevScript::BUTTON_SELECT_SE) KetteiSePlay();
  else if (kind == TevScript::TEXT_SKIP_SE && value == 0 && !m_scriptSkip) SEPlay(GLOBAL_SE_PAGE_NO);
  return 0;
}

// Polled through function 20. At -2 it opens the window and moves to -1, which keeps later polls
// from opening it again; the script is held until the value is zero or more.
int32_t ParentScene::PleaseReview() {
  if (m_reviewCheck == -2) {
    m_reviewCheck = -1;
    StartYNWindow(GlobalData::GetStringData("ST_GAME001"));
  }
  return m_reviewCheck < 0 ? ADV_FUNCTION_RETURN_STOP : ADV_FUNCTION_RETURN_CONTINUE;
}

bool ParentScene::IsCond(int a, int b, int cond) {
  switch (cond) {
    case ADV_CONDITION_EQ: return a == b;
    case ADV_CONDITION_NOT_EQ: return a != b;
    case ADV_CONDITION_ABOVE: return a > b;
    case ADV_CONDITION_ABOVE_EQ: return a >= b;
    case ADV_CONDITION_BELOW: return a < b;
    case ADV_CONDITION_BELOW_EQ: return a <= b;
    default: return false;
  }
}

// The scene's value is the left operand: with a value of 5, n of 3 and ABOVE, the test is 5 > 3
// and holds. checkNext skips this comparison but not the test on f.
bool ParentScene::_CheckScriptCond(const ConditonFuncData& setData, const std::any&, bool checkNext) {
  if (setData.f != 1000) return false;
  return checkNext || IsCond(ScriptCondValue(), setData.n, setData.c);
}

int32_t ParentScene::CheckScriptCond(const std::any& setData, const std::any& scliptData) {
  auto* cond = std::any_cast<ConditonFuncData>(&setData);
  return cond && _CheckScriptCond(*cond, scliptData, false) ? 1 : 0;
}
