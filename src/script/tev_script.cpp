/*
 * Plays a story script as a list of records run from the per-frame Step. SetScript starts the
 * loads; Step takes in the text table, parses the script and waits for its characters and
 * backgrounds, and records run only once StartScript has cleared m_stop. runRecords works on from
 * m_scriptNo until execute asks for a pause, and m_wait, m_selectWait and m_bwoiFlag carry that
 * pause over to later frames. Taps and choices leave their mark in m_textSkip and m_selectButtonNo
 * for Step to act on. Load callbacks check alive_ before touching the object, since a load can
 * outlive it.
 */
#include "src/script/tev_script.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/types.h"
#include "src/script/adv_loader.h"

namespace {

// The cast is unchecked, so the caller must have matched record.kind to T first.
template <class T>
const T& as(const ADV_DATA_CLASS& record) {
  return static_cast<const T&>(record);
}

// Rounds toward zero: 10.7 gives 10 and -10.7 gives -10.
int32_t trunc32(float v) { return int32_t(std::trunc(v)); }

// Seconds a running change lasts: its time, or one second when it has none.
float duration(int32_t timeMs) { return timeMs <= 0 ? 1.0f : float(timeMs) / 1000.0f; }

}  // namespace

TevScript::TevScript() = default;

// Load callbacks hold alive_ weakly and also read its value, so they are turned away both after
// onDestroy and after destruction.
TevScript::~TevScript() { *alive_ = false; }

// Falls back to the current engine when the component has no node or its node is in no scene. The
// result can be null, and callers must handle that.
engine::Assets* TevScript::assets() const {
  engine::Engine* e = hasNode() && node().scene() ? &engine() : engine::Engine::current();
  return e ? e->service<engine::Assets>() : nullptr;
}

void TevScript::start() {
  if (TevScriptSelectButton* buttons = m_selectButton.get()) buttons->SetScript(*this);
}

// alive_ is cleared before anything is released, so a load that finishes later gives back its own
// handle instead of storing it in this object.
void TevScript::onDestroy() {
  *alive_ = false;
  engine::Assets* a = assets();
  if (a) {
    if (m_conditionDataFile) a->release(m_conditionDataFile);
    if (m_scriptDataFile) a->release(m_scriptDataFile);
  }
  m_conditionDataFile.reset();
  m_scriptDataFile.reset();
}

// ---------------------------------------------------------------------------------------------
// Files

void TevScript::SetScript(const std::string& scriptFileName, const std::string& textFileName,
                          std::shared_ptr<std::vector<int32_t>> flag) {
  // The old script is released and m_scriptInit cleared, so Step parses again when the new data
  // arrives. m_stop is set here, which means StartScript has to come after SetScript; it need not
  // wait for the load, because Step does.
  engine::Assets* a = assets();
  if (m_scriptDataFile && a) a->release(m_scriptDataFile);
  m_scriptDataFile.reset();
  m_scriptInit = false;
  m_stop = true;
  linesShown_ = 0;
  m_stringDataFile = std::make_unique<TevJsonString>(textFileName);
  // With two calls in a row, the first load carries generation 1 while loadGeneration_ is already
  // 2, so its callback releases the data and the second load is the one kept.
  int generation = ++loadGeneration_;
  if (a) {
    engine::AssetHandle load = a->loadData(scriptFileName);
    std::weak_ptr<bool> alive = alive_;
    // A strong handle captured here would make the load own itself through its onDone and never be
    // freed.
    std::weak_ptr<engine::AssetLoad> weak = load;
    load->onDone = [this, alive, weak, generation, a](engine::AssetLoad& done) {
      engine::AssetHandle handle = weak.lock();
      auto live = alive.lock();
      if (!live || !*live || generation != loadGeneration_) {
        if (handle && !done.failed) a->release(handle);
        return;
      }
      if (done.failed) {
        engine::log::error("script data \"", done.key, "\" did not load: ", done.error);
        return;
      }
      m_scriptDataFile = handle;
    };
  } else {
    engine::log::error("no asset service: script data \"", scriptFileName, "\" cannot load");
  }
  m_flag = std::move(flag);
  if (engine::Label* name = m_nameText.get()) name->SetText("");
  if (TevText* window = m_windowText.get()) window->SetText("");
}

// The callback changes at once, but the table held so far stays in use until the new one has
// loaded, and a failed load leaves it in place.
void TevScript::SetCondition(const std::string& fileName, TevScriptFunc func, std::any funcData) {
  m_conditionFunction = std::move(func);
  m_conditionFunctionData = std::move(funcData);
  engine::Assets* a = assets();
  if (!a) {
    engine::log::error("no asset service: condition table \"", fileName, "\" cannot load");
    return;
  }
  engine::AssetHandle load = a->loadData(fileName);
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<engine::AssetLoad> weak = load;
  load->onDone = [this, alive, weak, a](engine::AssetLoad& done) {
    engine::AssetHandle handle = weak.lock();
    auto live = alive.lock();
    if (!live || !*live) {
      if (handle && !done.failed) a->release(handle);
      return;
    }
    if (done.failed) {
      engine::log::error("condition table \"", done.key, "\" did not load: ", done.error);
      return;
    }
    if (m_conditionDataFile) a->release(m_conditionDataFile);
    m_conditionDataFile = handle;
  };
}

bool TevScript::ConditionIsLoad() const { return m_conditionDataFile && m_conditionDataFile->bytes; }

// The span is a view into the loaded file, valid only while m_conditionDataFile holds that file.
std::span<const uint8_t> TevScript::GetConditionData() const {
  if (!ConditionIsLoad()) return {};
  return {m_conditionDataFile->bytes->data(), m_conditionDataFile->bytes->size()};
}

// Reads the table anew on each call and lets the registered callback judge the single conditions.
// Without a callback the result is -1.
int32_t TevScript::CheckCondition() {
  if (!m_conditionFunction) return -1;
  AdvConditionTable table = ReadAdvConditions(GetConditionData());
  if (!table.problem.empty()) engine::log::warn("condition table \"", m_conditionDataFile->key, "\": ", table.problem);
  return CheckAdvConditions(table, [this](const ConditonFuncData& c) {
    return m_conditionFunction(std::any(c), m_conditionFunctionData);
  });
}

// ---------------------------------------------------------------------------------------------
// Callbacks and taps

void TevScript::SetFunction(TevScriptFunc func, int id, std::any setData) {
  // Replacing an entry with the same id keeps ids unique, so executeFunction finds at most one
  // function per number and a scene can register its set again.
  for (auto& f : m_function)
    if (f.id == id) {
      f.func = std::move(func);
      f.setData = std::move(setData);
      return;
    }
  m_function.push_back({id, std::move(func), std::move(setData)});
}

void TevScript::seRequest(int kind, int value) {
  if (m_seFunc) m_seFunc(std::any(std::vector<int32_t>{kind, value}), std::any());
}

// Only marks the tap; Step acts on it in the next frame, so several taps between two steps count
// as one.
void TevScript::TouchFunc() {
  if (m_scriptData && !m_scriptData->empty() && m_wait && m_selectWait <= 0) m_textSkip = true;
}

// The choice is only stored here. Step makes the jump, so the record position does not change in
// the middle of a click.
void TevScript::OnSelectButtonClick(int no) {
  seRequest(BUTTON_SELECT_SE, no);
  m_selectButtonNo = no;
}

// Leaves m_scriptNo on the first JUMP record with this id. When runRecords made the call, its
// increment then steps past that marker. An unknown id leaves the position alone, so the script
// carries on as if no jump had been asked for.
void TevScript::SetJumpNo(int id) {
  if (!m_scriptData) return;
  for (size_t i = 0; i < m_scriptData->size(); ++i) {
    const ADV_DATA_CLASS& r = *(*m_scriptData)[i];
    if (r.kind == ADV_DATA_KIND_JUMP && as<TevScriptJump>(r).id == id) {
      m_scriptNo = int(i);
      return;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Registries

void TevScript::setVisible(engine::Node& obj, bool visible) { obj.setActive(visible); }

void TevScript::SetCharaData(int id, const std::string& fileName) {
  // Loads can finish in any order, so this asks Step to put the layer's children in registry order
  // once all of them are there.
  m_charaLoad = true;
  ScriptCharaData entry;
  entry.id = id;
  entry.resLoadFlag = true;
  entry.parent = m_charaNode;
  engine::Assets* a = assets();
  if (!a) {
    engine::log::error("no asset service: character \"", fileName, "\" cannot load");
    m_charaData.push_back(std::move(entry));
    return;
  }
  engine::AssetHandle load = a->instantiate(fileName, m_charaNode.get());
  entry.load = load;
  // The entry is registered before its node exists. Step waits on the missing obj, and the
  // callback finds the entry again by its load handle, because the vector may have been reordered
  // or reallocated by then.
  m_charaData.push_back(std::move(entry));
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<engine::AssetLoad> weak = load;
  load->onDone = [this, alive, weak, a](engine::AssetLoad& done) {
    engine::AssetHandle handle = weak.lock();
    auto live = alive.lock();
    ScriptCharaData* entry = nullptr;
    if (live && *live)
      for (auto& c : m_charaData)
        if (c.load == handle) entry = &c;
    if (!entry) {  // cleared (or the script gone) while it loaded
      if (handle && !done.failed) a->release(handle);
      return;
    }
    engine::Node* obj = done.instance.get();
    if (done.failed || !obj) {
      engine::log::error("character \"", done.key, "\" did not load: ", done.error);
      return;
    }
    entry->obj = obj->ref();
    if (auto* chara = obj->getComponent<TevScriptChara>()) {
      entry->chara = chara->ref<TevScriptChara>();
      // Hidden until a CHARA record places and shows it.
      chara->SetVisible(false);
    }
  };
}

// Registers a node the caller made. resLoadFlag stays false, so ClearCharaNode forgets the entry
// without destroying the node.
void TevScript::SetCharaData(int id, engine::Node& obj) {
  if (engine::Node* parent = m_charaNode.get()) parent->addChild(obj.shared_from_this());
  ScriptCharaData entry;
  entry.id = id;
  entry.obj = obj.ref();
  entry.parent = m_charaNode;
  if (auto* chara = obj.getComponent<TevScriptChara>()) {
    entry.chara = chara->ref<TevScriptChara>();
    chara->SetVisible(false);
  }
  m_charaData.push_back(std::move(entry));
}

// Moves a registered character to the end of the registry, which saves parseScript from loading it
// again and makes the order follow the new script. With ids 1, 2, 3 and a script that asks for 2
// and then 1, the registry becomes 1, 3, 2 and then 3, 2, 1.
bool TevScript::CharaDataRepos(int id) {
  for (size_t i = 0; i < m_charaData.size(); ++i)
    if (m_charaData[i].id == id) {
      ScriptCharaData entry = std::move(m_charaData[i]);
      m_charaData.erase(m_charaData.begin() + long(i));
      m_charaData.push_back(std::move(entry));
      return true;
    }
  return false;
}

// Null for an unknown id, for a character still loading and for a node without the component;
// callers skip their work in all three cases.
TevScriptChara* TevScript::GetCharaData(int id) const {
  for (const auto& c : m_charaData)
    if (c.id == id) return c.chara.get();
  return nullptr;
}

void TevScript::ChangeCharaOrder(int id, int pos) {
  if (TevScriptChara* chara = GetCharaData(id)) chara->MovePos(pos);
}

void TevScript::SetBgNode(int id, const std::string& fileName) {
  // An id already registered is kept even while it is still loading, so a script may ask for the
  // same background twice.
  for (const auto& b : m_bgData)
    if (b.id == id) return;
  ScriptBgData entry;
  entry.id = id;
  entry.resLoadFlag = true;
  entry.parent = m_bgNode;
  engine::Assets* a = assets();
  if (!a) {
    engine::log::error("no asset service: background \"", fileName, "\" cannot load");
    m_bgData.push_back(std::move(entry));
    return;
  }
  engine::AssetHandle load = a->instantiate(fileName, m_bgNode.get());
  entry.load = load;
  m_bgData.push_back(std::move(entry));
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<engine::AssetLoad> weak = load;
  load->onDone = [this, alive, weak, a](engine::AssetLoad& done) {
    engine::AssetHandle handle = weak.lock();
    auto live = alive.lock();
    ScriptBgData* entry = nullptr;
    if (live && *live)
      for (auto& b : m_bgData)
        if (b.load == handle) entry = &b;
    if (!entry) {
      if (handle && !done.failed) a->release(handle);
      return;
    }
    engine::Node* obj = done.instance.get();
    if (done.failed || !obj) {
      engine::log::error("background \"", done.key, "\" did not load: ", done.error);
      return;
    }
    entry->obj = obj->ref();
    setVisible(*obj, false);
  };
}

void TevScript::SetBgNode(int id, engine::Node& obj) {
  if (engine::Node* parent = m_bgNode.get()) parent->addChild(obj.shared_from_this());
  ScriptBgData entry;
  entry.id = id;
  entry.obj = obj.ref();
  entry.parent = m_bgNode;
  m_bgData.push_back(std::move(entry));
  setVisible(obj, false);
}

// Gives the node back through the asset service when its load completed there, and destroys it
// directly when that is not possible. True means the service took it.
bool TevScript::releaseLoaded(const engine::AssetHandle& load, engine::Node* obj) {
  engine::Assets* a = assets();
  if (a && load && load->done && !load->failed && a->release(load)) return true;
  if (obj) obj->destroy();
  return false;
}

// An entry whose load is still running has no obj and is simply dropped; its callback then finds
// no entry and releases the handle itself.
void TevScript::ClearCharaNode() {
  for (auto& c : m_charaData)
    if (c.resLoadFlag && c.obj) releaseLoaded(c.load, c.obj.get());
  m_charaData.clear();
}

void TevScript::ClearBgNode() {
  for (auto& b : m_bgData)
    if (b.resLoadFlag && b.obj) releaseLoaded(b.load, b.obj.get());
  m_bgData.clear();
}

void TevScript::AllClear() {
  ClearCharaNode();
  ClearBgNode();
}

// m_stringDataFile is dropped by Step once the texts are taken over, so this cannot turn true
// unless Step is being called. Characters are not checked here, although Step does wait for them.
bool TevScript::IsScriptLoad() const {
  if (!m_scriptDataFile || m_stringDataFile) return false;
  for (const auto& b : m_bgData)
    if (!b.obj) return false;
  return true;
}

// ---------------------------------------------------------------------------------------------
// The per-frame step

void TevScript::parseScript() {
  // Changes left from the previous script name characters only by id and would move those of the
  // new one, so they go first. The fade wait goes too, or the new script would sit behind an old
  // fade.
  auto parsed = std::make_unique<AdvParseResult>();
  m_charaPos.clear();
  m_charaRot.clear();
  m_charaScale.clear();
  m_bwoiFlag = false;
  AdvLoadActions actions;
  // Asset keys are built from the record's id: background 12 loads "bg12" and character 3 loads
  // "chara3".
  actions.loadBg = [this](int32_t id) { SetBgNode(id, "bg" + std::to_string(id)); };
  actions.loadChara = [this](int32_t id) {
    if (!CharaDataRepos(id)) SetCharaData(id, "chara" + std::to_string(id));
  };
  const auto& bytes = *m_scriptDataFile->bytes;
  ParseAdvScript(std::span<const uint8_t>(bytes.data(), bytes.size()), actions, *parsed);
  // A problem is logged, but the records that were read are still kept and played.
  if (!parsed->problem.empty())
    engine::log::error("script data \"", m_scriptDataFile->key, "\": ", parsed->problem);
  m_scriptData = std::make_unique<AdvRecordList>(std::move(parsed->records));
  m_q.clear();
  m_scriptInit = true;
  m_scriptNo = 0;
}

void TevScript::Step(float dt) {
  // 1. The text table.
  if (m_stringDataFile) {
    // Nothing further happens until the text table is ready, because the records look their lines
    // up in it.
    if (!m_stringDataFile->IsInit()) return;
    std::vector<std::string> ids, texts;
    ids.reserve(m_stringDataFile->m_stringData.size());
    texts.reserve(m_stringDataFile->m_stringData.size());
    for (const auto& s : m_stringDataFile->m_stringData) {
      ids.push_back(s.id);
      texts.push_back(s.data);
    }
    m_nameString.clear();
    m_textString.clear();
    BuildAdvStringLists(ids, texts, m_nameString, m_textString);
    // Dropping the file marks the texts as taken over, so this block runs once per SetScript.
    m_stringDataFile.reset();
  }
  // 2, 3. The script data, parsed once.
  if (!m_scriptDataFile || !m_scriptDataFile->bytes) return;
  if (!m_scriptInit) parseScript();
  // 4. The only load wait.
  for (const auto& b : m_bgData)
    if (!b.obj) return;
  for (const auto& c : m_charaData)
    if (!c.obj) return;
  // 5. Drawing order follows the registry, whatever order the loads finished in.
  if (m_charaLoad) {
    if (engine::Node* layer = m_charaNode.get())
      for (size_t k = 0; k < m_charaData.size(); ++k) {
        const auto& children = layer->children();
        engine::Node* obj = m_charaData[k].obj.get();
        if (k >= children.size() || children[k].get() != obj)
          if (TevScriptChara* chara = m_charaData[k].chara.get()) chara->MovePos(int(k));
      }
    m_charaLoad = false;
  }
  // 6, 7. Running records.
  if (m_stop) return;
  // Runs before the changes and the fade are advanced, so records held by either resume no earlier
  // than the frame after it ends.
  if (!m_wait && !m_bwoiFlag) runRecords();
  // 8. A tap ends what can be ended at once.
  if (m_textSkip)
    for (const auto& c : m_charaData)
      if (TevScriptChara* chara = c.chara.get()) chara->TextSkip();
  // 9.
  advanceChanges(dt);
  // 10.
  if (m_bwoiFlag) {
    // Without a fade node there is nothing to wait for, and the flag is cleared at once so that
    // the script is not held forever.
    BOMatScript* bo = m_bwoiNode.get();
    if (!bo || bo->IsEnd()) m_bwoiFlag = false;
  }
  // 11. The tap on a line.
  if (m_selectWait < 1) {
    // A tap on an unfinished line leaves m_wait set, so another tap is needed to move on. Only a
    // complete line clears m_wait and lets records run in the next frame.
    if (m_textSkip) {
      TevText* window = m_windowText.get();
      // Without a window there is nothing left to show: the line counts as complete.
      if (!window || window->OnClick()) {
        seRequest(TEXT_SKIP_SE, 0);
        m_wait = false;
      } else {
        seRequest(TEXT_SKIP_SE, 1);
      }
    }
    // A tap lasts for one step; if it were kept, it would also act on later frames.
    m_textSkip = false;
    return;
  }
  // 12. A choice made: jump, and let the pending tap move on from the question.
  if (m_selectWait == 1 && m_selectButtonNo >= 0) {
    m_selectWait = 0;
    // The button number indexes m_q, the choices of the line on screen. The jump lands on a
    // marker, which runRecords passes in the next frame.
    if (m_selectButtonNo < int(m_q.size())) SetJumpNo(m_q[m_selectButtonNo].jump);
    m_wait = false;
    m_textSkip = true;
  }
}

// Needs a flag array and a bit inside it, so flagInRange comes first. Bit 37 is bit 5 of word 1.
inline bool TevScript::flagBit(int bit) const {
  return ((*m_flag)[size_t(bit / 32)] >> (bit % 32)) & 1;
}

// Kept out of line so that the inlined range check stays small on its usual path.
[[gnu::noinline, gnu::cold]] static void warnFlagOutside(int32_t bit, size_t words) {
  engine::log::warn("script flag bit ", bit, " is outside the flag array (", words, " words)");
}

[[gnu::always_inline]] inline bool TevScript::flagInRange(int32_t bit) const {
  if (bit >= 0 && size_t(bit / 32) < m_flag->size()) return true;
  warnFlagOutside(bit, m_flag->size());
  return false;
}

[[gnu::always_inline]] inline void TevScript::executeSetFlag(const TevScriptSetFlag& r) {
  // Without a flag array the record does nothing and the script goes on.
  if (!m_flag) {
    engine::log::debug("エラー FLAG USED");
    return;
  }
  if (!flagInRange(r.id)) return;
  // Works on unsigned values so that bit 31 of a word can be set without shifting into a sign bit.
  // For id 37 the mask is 1 << 5 in word 1, and the other bits keep their values.
  uint32_t word = uint32_t((*m_flag)[size_t(r.id / 32)]);
  uint32_t bit = 1u << (r.id % 32);
  (*m_flag)[size_t(r.id / 32)] = int32_t(r.flag != 0 ? word | bit : word & ~bit);
}

// Jumps only when the flag is set. A clear flag, a bit outside the array or a missing array falls
// through to the next record.
void TevScript::executeCheckFlag(const TevScriptCheckFlag& r) {
  if (!m_flag) engine::log::debug("エラー FLAG USED");
  else if (flagInRange(r.id) && flagBit(r.id)) SetJumpNo(r.jump);
}

bool TevScript::executeText(const TevScriptText& r) {
  // Ids below 1 mean no string, so they clear the label or the window instead of leaving the
  // previous line there.
  if (engine::Label* name = m_nameText.get()) name->SetText(r.name >= 1 ? GetNameString(r.name) : std::string());
  TevText* window = m_windowText.get();
  if (window) window->SetText(r.text >= 1 ? GetTextString(r.text) : std::string());
  m_q = r.q ? *r.q : std::vector<TevScriptTextQ>{};
  if (!m_q.empty()) {
    // From here TouchFunc refuses taps until a choice is made. The button number goes back to -1,
    // or the answer to an earlier question would be taken for this one.
    m_selectWait = 1;
    m_selectButtonNo = -1;
    std::vector<std::string> texts;
    for (const auto& q : m_q) texts.push_back(GetTextString(q.text));
    if (TevScriptSelectButton* buttons = m_selectButton.get()) buttons->StartButton(texts);
    if (window) window->OnClick();
  }
  if (r.text >= 1) {
    // A tap from before this line, including the one Step sets after a choice, must not skip it.
    m_textSkip = false;
    m_wait = true;
    ++linesShown_;
    return false;
  }
  return true;
}

void TevScript::executeFade(const TevScriptBwoi& r) {
  float t = float(r.time) / 1000.0f;
  if (BOMatScript* bo = m_bwoiNode.get()) {
    if (r.flag == ADV_BLACK_OUT) bo->BlackOut(t);
    else if (r.flag == ADV_WHITE_OUT) bo->WhiteOut(t);
    else if (r.flag == ADV_BLACK_IN || r.flag == ADV_WHITE_IN) bo->In(t);
  }
  // execute returns false but leaves advance set, so the record after the fade is the next to run.
  m_bwoiFlag = true;
}

bool TevScript::executeFunction(const TevScriptFunction& r) {
  // By index, on a copy: a function may register others while it runs.
  for (size_t i = 0; i < m_function.size(); ++i) {
    if (m_function[i].id != r.funcNo) continue;
    TevScriptFunc func = m_function[i].func;
    if (!func) continue;
    // The arguments travel as a pointer to a const vector, the exact type TevScriptFuncArgs casts
    // to; any other type would reach the function as no arguments.
    int32_t result = func(std::any(&r.argArray), m_function[i].setData);
    // The jump leaves m_scriptNo on the marker, and the true returned below lets runRecords step
    // past it. STOP returns false instead, so the same record calls the function again in the next
    // frame.
    if (result >= 0) SetJumpNo(result);
    else if (result == ADV_FUNCTION_RETURN_CONTINUE) break;
    else if (result == ADV_FUNCTION_RETURN_STOP) return false;
  }
  return true;
}

// Records a change from the character's present state, cut to whole numbers, to the record's
// target. It does not hold the script, so changes can run side by side until a CHARA_MOVE_WAIT
// record.
void TevScript::addChange(const ADV_DATA_CLASS& record) {
  switch (record.kind) {
    case ADV_DATA_KIND_CHARA_MOVE: {
      const auto& r = as<TevScriptCharaMove>(record);
      if (TevScriptChara* chara = GetCharaData(r.id))
        m_charaPos.push_back({r.id, r.time, trunc32(chara->GetX()), trunc32(chara->GetY()), r.x, r.y, 0});
      break;
    }
    case ADV_DATA_KIND_CHARA_ROT: {
      const auto& r = as<TevScriptCharaRot>(record);
      if (TevScriptChara* chara = GetCharaData(r.id)) m_charaRot.push_back({r.id, r.time, trunc32(chara->GetRot()), r.r, 0});
      break;
    }
    case ADV_DATA_KIND_CHARA_SCALE: {
      const auto& r = as<TevScriptCharaScale>(record);
      if (TevScriptChara* chara = GetCharaData(r.id))
        m_charaScale.push_back({r.id, r.time, trunc32(chara->GetScaleX()), trunc32(chara->GetScaleY()), r.x, r.y, 0});
      break;
    }
    default:
      break;
  }
}

void TevScript::showCharacter(const TevScriptAdvChara& r) {
  if (TevScriptChara* chara = GetCharaData(r.id)) {
    chara->SetX(float(r.x));
    chara->SetY(float(r.y));
    chara->SetFace(r.face);
    chara->SetVisible(true);
  }
}

// Goes through every background, so showing one hides the others; an id that is not registered
// hides them all.
void TevScript::showBackground(int32_t id) {
  for (const auto& b : m_bgData)
    if (engine::Node* obj = b.obj.get()) setVisible(*obj, b.id == id);
}

// Kept small so that the record loop stays tight: the work of each kind lives in its own
// function.
[[gnu::always_inline]] inline bool TevScript::execute(const ADV_DATA_CLASS& record, bool& advance) {
  switch (record.kind) {
    case ADV_DATA_KIND_JUMP:
      // A marker for SetJumpNo, with no effect when it is reached.
      return true;
    case ADV_DATA_KIND_SET_FLAG:
      executeSetFlag(as<TevScriptSetFlag>(record));
      return true;
    case ADV_DATA_KIND_CHECK_FLAG:
      executeCheckFlag(as<TevScriptCheckFlag>(record));
      return true;
    case ADV_DATA_KIND_MOVE:
      SetJumpNo(as<TevScriptMove>(record).id);
      return true;
    case ADV_DATA_KIND_BG:
      showBackground(as<TevScriptBg>(record).id);
      return true;
    case ADV_DATA_KIND_CHARA:
      showCharacter(as<TevScriptAdvChara>(record));
      return true;
    case ADV_DATA_KIND_TEXT:
      return executeText(as<TevScriptText>(record));
    case ADV_DATA_KIND_BWOI:
      executeFade(as<TevScriptBwoi>(record));
      return false;
    case ADV_DATA_KIND_CHARA_MOVE:
    case ADV_DATA_KIND_CHARA_ROT:
    case ADV_DATA_KIND_CHARA_SCALE:
      addChange(record);
      return true;
    case ADV_DATA_KIND_CHARA_OFF:
      if (TevScriptChara* chara = GetCharaData(as<TevScriptCharaOff>(record).id)) chara->SetVisible(false);
      return true;
    case ADV_DATA_KIND_CHARA_SET_FACE:
      if (TevScriptChara* chara = GetCharaData(as<TevScriptCharaSetFace>(record).id))
        chara->SetFace(as<TevScriptCharaSetFace>(record).face);
      return true;
    case ADV_DATA_KIND_FUNCTION:
      if (executeFunction(as<TevScriptFunction>(record))) return true;
      advance = false;
      return false;
    case ADV_DATA_KIND_CHARA_MOVE_WAIT:
      // With advance cleared the record stays current and is tried again each frame until all
      // three lists are empty.
      if (m_charaPos.empty() && m_charaRot.empty() && m_charaScale.empty()) return true;
      advance = false;
      return false;
    default:
      return true;
  }
}

void TevScript::runRecords() {
  if (!m_scriptData) return;
  const AdvRecordList& list = *m_scriptData;
  // Reached on a step after the last record, once any wait it started is over, so a final line
  // stays up until it is tapped away.
  if (m_scriptNo >= int(list.size())) {
    m_stop = true;
    ClearCharaNode();
    ClearBgNode();
    return;
  }
  // The list is only replaced by a parse, never while records run.
  const int size = int(list.size());
  const std::unique_ptr<ADV_DATA_CLASS>* records = list.data();
  while (m_scriptNo >= 0 && m_scriptNo < size) {
    bool advance = true;
    bool go = execute(*records[m_scriptNo], advance);
    // Added after the record has run, so it also applies to a jump: a marker at index 7 leaves
    // m_scriptNo at 7, and the next record run is 8.
    if (advance) ++m_scriptNo;
    if (!go) return;
  }
}

void TevScript::advanceChanges(float dt) {
  // Each entry reaches p = deltaTime / duration; finished entries leave the list, and the
  // entry that moves into the freed slot is processed in the same pass.
  auto step = [&](auto& list, auto apply) {
    for (size_t i = 0; i < list.size();) {
      auto& e = list[i];
      // Never zero, since a time of 0 or less counts as one second, so the division below is
      // sound.
      float d = duration(e.time);
      // The cap makes p exactly 1 on the last step, so the character ends on its target even after
      // a long frame.
      e.deltaTime = std::min(e.deltaTime + dt, d);
      if (m_textSkip) e.deltaTime = d;
      float p = e.deltaTime / d;
      if (TevScriptChara* chara = GetCharaData(e.id)) apply(*chara, e, p);
      if (e.deltaTime >= d) list.erase(list.begin() + long(i));
      else ++i;
    }
  };
  step(m_charaPos, [](TevScriptChara& c, const TevScriptMoveCharaPos& e, float p) {
    // For a move from 100 to 200 with a time of 500, a first step of 0.1 s gives p = 0.2 and x =
    // 40 + 80 = 120.
    c.SetX(p * float(e.ex) + (1 - p) * float(e.sx));
    c.SetY(p * float(e.ey) + (1 - p) * float(e.sy));
  });
  step(m_charaRot, [](TevScriptChara& c, const TevScriptMoveCharaRot& e, float p) {
    c.SetRot(p * float(e.er) + (1 - p) * float(e.sr));
  });
  step(m_charaScale, [](TevScriptChara& c, const TevScriptMoveCharaScale& e, float p) {
    c.SetScale(p * float(e.ex) + (1 - p) * float(e.sx), p * float(e.ey) + (1 - p) * float(e.sy));
  });
}

WARDROBE_COMPONENT(TevScript, "TevScript") {
  // Only the links to other nodes and the tap method are listed; the running state, such as
  // m_scriptNo, is not. The strings are names that outside data may refer to, so renaming a member
  // should leave its string as it is.
  t.field("m_bwoiNode", &TevScript::m_bwoiNode);
  t.field("m_charaNode", &TevScript::m_charaNode);
  t.field("m_bgNode", &TevScript::m_bgNode);
  t.field("m_nameText", &TevScript::m_nameText);
  t.field("m_windowText", &TevScript::m_windowText);
  t.field("m_selectButton", &TevScript::m_selectButton);
  t.method("TouchFunc", &TevScript::TouchFunc);
}
