// TevScript: plays a story script. Loads the script data, its text table and an optional
// condition table by asset key; keeps the registries of the characters and backgrounds a script
// may show; and each frame executes records until one has to wait (a tap on a finished line, a
// choice, a fade, character changes, or a registered function that asks to be polled).
//
// Game behaviour (scene changes, sounds, masks) is reached only through numbered callbacks the
// owning scene registers (SetFunction) and the sound callback (SetSeFunc). A registered function
// receives the record's arguments as `const std::vector<int32_t>*` in its first std::any and
// the registration's data in the second; a sound request is a `std::vector<int32_t>` {kind,
// value}. Everything runs on the main loop; the component is stepped once per frame.
#pragma once

#include <any>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/node.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "src/frame/bo_mat_script.h"
#include "src/script/adv_data.h"
#include "src/script/adv_loader.h"
#include "src/script/tev_script_chara.h"
#include "src/script/tev_script_select_button.h"
#include "src/script/tev_text.h"
#include "src/state/tev_json_file.h"

struct ScriptCharaData {
  int32_t id = 0;
  engine::Ref<engine::Node> obj;  // absent while it loads
  engine::Ref<TevScriptChara> chara;
  bool resLoadFlag = false;  // instantiated here from an asset key: released here
  engine::Ref<engine::Node> parent;
  engine::AssetHandle load;
};

struct ScriptBgData {
  int32_t id = 0;
  engine::Ref<engine::Node> obj;
  bool resLoadFlag = false;
  engine::Ref<engine::Node> parent;
  engine::AssetHandle load;
};

// The record's arguments as a registered function receives them in its first std::any (none
// when the call carries none), and argument k of them (0 when the record has fewer).
inline const std::vector<int32_t>& TevScriptFuncArgs(const std::any& callData) {
  static const std::vector<int32_t> none;
  auto* args = std::any_cast<const std::vector<int32_t>*>(&callData);
  return args && *args ? **args : none;
}
inline int32_t TevScriptFuncArg(const std::vector<int32_t>& args, size_t k) { return k < args.size() ? args[k] : 0; }

struct TevScriptFuncData {
  int32_t id = 0;
  TevScriptFunc func;
  std::any setData;
};

struct TevScriptMoveCharaPos {
  int32_t id = 0, time = 0, sx = 0, sy = 0, ex = 0, ey = 0;
  float deltaTime = 0;
};
struct TevScriptMoveCharaRot {
  int32_t id = 0, time = 0, sr = 0, er = 0;
  float deltaTime = 0;
};
struct TevScriptMoveCharaScale {
  int32_t id = 0, time = 0, sx = 0, sy = 0, ex = 0, ey = 0;
  float deltaTime = 0;
};

class TevScript : public engine::Component {
 public:
  static constexpr int TEXT_SKIP_SE = 0;
  static constexpr int BUTTON_SELECT_SE = 1;

  TevScript();
  ~TevScript() override;

  engine::Ref<BOMatScript> m_bwoiNode;
  engine::Ref<engine::Node> m_charaNode;
  engine::Ref<engine::Node> m_bgNode;
  engine::Ref<engine::Label> m_nameText;
  engine::Ref<TevText> m_windowText;
  int m_selectButtonNo = -1;
  engine::Ref<TevScriptSelectButton> m_selectButton;
  bool m_wait = false;
  bool m_stop = true;
  bool m_textSkip = false;
  bool m_bwoiFlag = false;
  bool m_charaLoad = false;
  int m_scriptNo = 0;
  int m_selectWait = 0;
  std::shared_ptr<std::vector<int32_t>> m_flag;  // shared with the owner that keeps the bits
  std::unique_ptr<AdvRecordList> m_scriptData;
  std::vector<TevScriptFuncData> m_function;
  std::unique_ptr<TevJsonString> m_stringDataFile;
  std::vector<StringIdData> m_nameString, m_textString;
  engine::AssetHandle m_conditionDataFile, m_scriptDataFile;
  bool m_scriptInit = false;
  TevScriptFunc m_conditionFunction;
  std::any m_conditionFunctionData;
  std::vector<ScriptCharaData> m_charaData;
  std::vector<ScriptBgData> m_bgData;
  TevScriptFunc m_seFunc;
  std::vector<TevScriptMoveCharaPos> m_charaPos;
  std::vector<TevScriptMoveCharaRot> m_charaRot;
  std::vector<TevScriptMoveCharaScale> m_charaScale;
  std::vector<TevScriptTextQ> m_q;  // choices of the line being shown (empty: none)

  // Files.
  void SetScript(const std::string& scriptFileName, const std::string& textFileName,
                 std::shared_ptr<std::vector<int32_t>> flag);
  void SetCondition(const std::string& fileName, TevScriptFunc func, std::any funcData);
  bool ConditionIsLoad() const;
  std::span<const uint8_t> GetConditionData() const;
  int32_t CheckCondition();
  const std::string& GetNameString(int id) const { return FindAdvString(m_nameString, id); }
  const std::string& GetTextString(int id) const { return FindAdvString(m_textString, id); }

  // Callbacks.
  void SetSeFunc(TevScriptFunc func) { m_seFunc = std::move(func); }
  void SetFunction(TevScriptFunc func, int id, std::any setData);

  // A tap; taken only while a line waits and no choice is pending.
  void TouchFunc();

  // Registries.
  void SetCharaData(int id, const std::string& fileName);
  void SetCharaData(int id, engine::Node& obj);
  bool CharaDataRepos(int id);
  TevScriptChara* GetCharaData(int id) const;
  void ChangeCharaOrder(int id, int pos);
  void SetBgNode(int id, const std::string& fileName);
  void SetBgNode(int id, engine::Node& obj);
  void ClearCharaNode();
  void ClearBgNode();
  void AllClear();

  void SetFlagArray(std::shared_ptr<std::vector<int32_t>> flag) { m_flag = std::move(flag); }
  void SetBwoiNode(BOMatScript* node) { m_bwoiNode = node ? node->ref<BOMatScript>() : engine::Ref<BOMatScript>(); }
  bool IsScriptLoad() const;
  void StartScript() { m_stop = false; }
  bool IsStop() const { return m_stop; }
  // For automation: the text lines this script has shown so far.
  int LinesShown() const { return linesShown_; }
  void OnSelectButtonClick(int no);
  void SetJumpNo(int id);

  // The per-frame step (called by update; public for tools that step a script themselves).
  void Step(float dt);

 protected:
  void start() override;
  void update(float dt) override { Step(dt); }
  void onDestroy() override;

 private:
  engine::Assets* assets() const;
  void seRequest(int kind, int value);
  void parseScript();
  void runRecords();
  // Executes one record; false when the loop must return (the record stays current when
  // `advance` is cleared).
  bool execute(const ADV_DATA_CLASS& record, bool& advance);
  void advanceChanges(float dt);
  void setVisible(engine::Node& obj, bool visible);
  bool flagBit(int bit) const;
  bool flagInRange(int32_t bit) const;
  void executeSetFlag(const TevScriptSetFlag& r);
  void executeCheckFlag(const TevScriptCheckFlag& r);
  bool executeText(const TevScriptText& r);
  void executeFade(const TevScriptBwoi& r);
  bool executeFunction(const TevScriptFunction& r);
  void addChange(const ADV_DATA_CLASS& record);
  void showCharacter(const TevScriptAdvChara& r);
  void showBackground(int32_t id);
  bool releaseLoaded(const engine::AssetHandle& load, engine::Node* obj);

  int linesShown_ = 0;
  int loadGeneration_ = 0;  // a script load finishing after a newer SetScript is dropped
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
