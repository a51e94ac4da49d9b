/*
 * Gives a screen its access to the shared objects of the root scene: fade overlay, root object,
 * message window and banner. Start looks them up by node name and keeps Refs; the wrappers forward
 * through those Refs and fall back to a fixed answer or do nothing when the object is absent. Save
 * files are read in two steps, a start call and then CheckLoadData polled until it stops returning
 * 0. A screen that overrides start has to call this one first, as BootScene does.
 */
#include "src/frame/parent_scene.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/platform/backend.h"
#include "engine/platform/services.h"
#include "src/state/global_data.h"

namespace {

// Indexed by SCENE_NO, so a new screen needs its name here at the same position as in the enum.
constexpr std::array<const char*, 7> kSceneNames = {
    "BootScene", "TitleScene", "GameMainScene", "RankingScene", "CreditScene", "HelpScene", "KigaeScene",
};

engine::Node* findShared(engine::Engine& e, const char* name) {
  engine::Node* n = e.scenes().findNode(name);
  if (!n) engine::log::warnOnce(std::string("screen scene runs without \"") + name + "\"");
  return n;
}

}  // namespace

void ParentScene::start() {
  engine::Engine& e = engine();
  // Cleared first, because the early return below has to leave them empty.
  m_bo.reset();
  m_main_scene.reset();
  m_purposeWindow.reset();
  m_myBanner.reset();

  engine::Node* bannerNode = findShared(e, "MyBannerCanvas");
  if (bannerNode)
    for (const auto& c : bannerNode->components())
      if (auto* banner = dynamic_cast<BannerSlot*>(c.get())) {
        // BannerSlot is not a component, so the Ref holds the component and the banner methods
        // cast it back. Should several match, the last one is kept.
        m_myBanner = c->ref<engine::Component>();
        banner->InitPos(GLOBAL_DATA_DEFINE::STANDARD_WIDTH, GLOBAL_DATA_DEFINE::STANDARD_HEIGHT);
      }
  engine::Node* boNode = findShared(e, "BOMat");
  engine::Node* rootNode = findShared(e, "MainSceneCamera");
  engine::Node* windowNode = findShared(e, "PurposeWindow");
  BOMatScript* bo = boNode ? boNode->getComponent<BOMatScript>() : nullptr;
  MainSceneClass* root = rootNode ? rootNode->getComponent<MainSceneClass>() : nullptr;
  PurposeWindow* window = windowNode ? windowNode->getComponent<PurposeWindow>() : nullptr;
  // All or nothing: one missing part leaves the overlay, root and window Refs empty together, and
  // the wrappers then take their fallbacks. A missing banner node counts as well, a node without a
  // BannerSlot does not.
  if (!bannerNode || !bo || !root || !window) {
    if (boNode && !bo) engine::log::warnOnce("\"BOMat\" has no BOMatScript");
    if (rootNode && !root) engine::log::warnOnce("\"MainSceneCamera\" has no MainSceneClass");
    if (windowNode && !window) engine::log::warnOnce("\"PurposeWindow\" has no PurposeWindow");
    return;  // all three stay none
  }
  m_bo = bo->ref<BOMatScript>();
  m_main_scene = root->ref<MainSceneClass>();
  m_purposeWindow = window->ref<PurposeWindow>();
  // The window can outlive this screen, so the callback holds a Ref and does nothing once the
  // screen is gone.
  engine::Ref<ParentScene> self = ref<ParentScene>();
  window->SetSePlay([self](int no) {
    if (ParentScene* scene = self.get()) scene->PurposeWindowSePlay(no);
  });
}

// Has to be called from a screen's own update; BootScene overrides update without calling it, so
// the delayed effect and the review question do not run there.
void ParentScene::ParentUpdate(float dt) {
  if (m_scriptSeNo >= 0) {
    m_scriptSeTimer -= dt;
    // Zero is not yet due: a delay of 0.5 at steps of 0.25 goes 0.25, 0, -0.25 and plays on the
    // third call. -1 then marks nothing pending.
    if (m_scriptSeTimer < 0) {
      SEPlay(static_cast<GLOBAL_SE_DEFINE>(m_scriptSeNo));
      m_scriptSeNo = -1;
    }
  }
  // -1 means the review question is open. Answer 1 declines and 0 accepts; other values keep
  // waiting. Without a window the answer reads 1, so no page is opened.
  if (m_reviewCheck == -1) {
    int answer = GetWindowSelectButton();
    if (answer == 1) {
      m_reviewCheck = 1;
    } else if (answer == 0) {
      if (engine::Status s = engine::platform::openUrl(std::string(GLOBAL_DATA_CONST::REVIEW_SITE)); !s)
        engine::log::warn("review page: ", s.error().message);
      m_reviewCheck = 0;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Self-promotion banner

void ParentScene::MyBannerStart() {
  if (auto* banner = dynamic_cast<BannerSlot*>(m_myBanner.get())) banner->BannerStart(std::string(HTML_ID), m_google, m_debug);
}

void ParentScene::MyBannerStop() {
  if (auto* banner = dynamic_cast<BannerSlot*>(m_myBanner.get())) banner->BannerStop();
}

bool ParentScene::IsMyBannerStop() const {
  auto* banner = dynamic_cast<BannerSlot*>(m_myBanner.get());
  return banner && banner->IsStop();
}

bool ParentScene::IsMyBannerSuccess() const {
  auto* banner = dynamic_cast<BannerSlot*>(m_myBanner.get());
  // An absent banner counts as a success, yet IsMyBannerStop above answers false for it.
  return !banner || banner->IsSuccess();
}

// ---------------------------------------------------------------------------------------------
// Scenes and indicators

std::string ParentScene::GetSceneString(SCENE_NO scene) {
  int i = static_cast<int>(scene);
  // An unknown id gives an empty name, which makes the root object unload the screen and load
  // nothing.
  return i >= 0 && i < static_cast<int>(kSceneNames.size()) ? kSceneNames[static_cast<size_t>(i)] : "";
}

void ParentScene::NextScene(SCENE_NO scene) {
  if (MainSceneClass* root = m_main_scene.get()) root->NextScene(GetSceneString(scene));
}

void ParentScene::SetLoadingVisible(bool visible) {
  if (MainSceneClass* root = m_main_scene.get()) root->SetLoadingVisible(visible);
}

void ParentScene::SetNetAnim(bool value) {
  if (MainSceneClass* root = m_main_scene.get()) root->SetNetAnim(value, false);
}

void ParentScene::SetDebugText(const std::string& text) {
  if (MainSceneClass* root = m_main_scene.get()) root->SetDebugText(text);
}

engine::Component* ParentScene::GetTevAcount() const {
  MainSceneClass* root = m_main_scene.get();
  return root ? root->GetTevAcount() : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Fades

void ParentScene::BWIn(float timer) {
  if (BOMatScript* bo = m_bo.get()) bo->In(timer);
}

void ParentScene::BlackOut(float timer) {
  if (BOMatScript* bo = m_bo.get()) bo->BlackOut(timer);
}

void ParentScene::WhiteOut(float timer) {
  if (BOMatScript* bo = m_bo.get()) bo->WhiteOut(timer);
}

bool ParentScene::IsBWOIEnd() const {
  BOMatScript* bo = m_bo.get();
  // Without an overlay a fade counts as finished, so code waiting for it, such as BootScene's
  // phase 3, is not held up.
  return !bo || bo->IsEnd();
}

// ---------------------------------------------------------------------------------------------
// Message window

void ParentScene::StartWindow(const std::string& text, int buttonNum, const std::array<std::string, 2>& buttonText) {
  if (PurposeWindow* window = m_purposeWindow.get()) window->StartWindow(text, buttonNum, buttonText);
}

void ParentScene::StartYNWindow(const std::string& text) {
  // The order matters: ParentUpdate takes answer 0 as consent and 1 as refusal.
  StartWindow(text, 2, {GlobalData::GetStringData("ST_YES"), GlobalData::GetStringData("ST_NO")});
}

void ParentScene::CloseWindow() {
  if (PurposeWindow* window = m_purposeWindow.get()) window->CloseWindow();
}

bool ParentScene::IsWindow() const {
  PurposeWindow* window = m_purposeWindow.get();
  return window && window->IsWindow();
}

int ParentScene::GetWindowSelectButton() const {
  PurposeWindow* window = m_purposeWindow.get();
  return window ? window->GetWindowSelectButton() : 1;
}

void ParentScene::PurposeWindowSePlay(int no) {
  SEPlay(no == 0 ? GLOBAL_SE_KETTEI_NO : GLOBAL_SE_CANCEL_NO);
}

// ---------------------------------------------------------------------------------------------
// Sound

void ParentScene::BGMPlay(int no) {
  if (MainSceneClass* root = m_main_scene.get()) root->BGMPlay(no);
}

void ParentScene::BGMPlay(const engine::AudioClipPtr& clip) {
  if (MainSceneClass* root = m_main_scene.get()) root->BGMPlay(clip);
}

void ParentScene::BGMStop() {
  if (MainSceneClass* root = m_main_scene.get()) root->BGMStop();
}

void ParentScene::BGMPause(bool pause) {
  if (MainSceneClass* root = m_main_scene.get()) root->BGMPause(pause);
}

bool ParentScene::IsBGMPlay() const {
  MainSceneClass* root = m_main_scene.get();
  return root && root->IsBGMPlay();
}

void ParentScene::BGMFadePlay(int no) {
  MainSceneClass* root = m_main_scene.get();
  // The root object remembers the number across screens, so music already playing goes on without
  // a restart when the next screen asks for it again.
  if (root && no != root->GetBgmNo()) root->BGMFadePlay(no, kBgmFadeTime);
}

void ParentScene::BGMFadeStop() {
  if (MainSceneClass* root = m_main_scene.get()) root->BGMFadeStop(kBgmFadeTime);
}

void ParentScene::SetBGMVolume(float vol) {
  if (MainSceneClass* root = m_main_scene.get()) root->SetBGMVolume(vol);
}

void ParentScene::SetSEVolume(float vol) {
  if (MainSceneClass* root = m_main_scene.get()) root->SetSEVolume(vol);
}

bool ParentScene::SEPlay(GLOBAL_SE_DEFINE se, bool loop) {
  MainSceneClass* root = m_main_scene.get();
  // False also when the number has no clip, as with GLOBAL_SE_NON_NO, or no channel is free.
  return root && root->SEPlay(static_cast<int>(se), loop);
}

void ParentScene::SEPlay(int no, const engine::AudioClipPtr& clip) {
  if (MainSceneClass* root = m_main_scene.get()) root->SEPlay(no, clip);
}

void ParentScene::SEPlay(int no, GLOBAL_SE_DEFINE se) {
  if (MainSceneClass* root = m_main_scene.get()) root->SEPlay(no, static_cast<int>(se));
}

bool ParentScene::SEPlay(const engine::AudioClipPtr& clip) {
  MainSceneClass* root = m_main_scene.get();
  return root && root->SEPlay(clip);
}

bool ParentScene::IsSePlay(int no) const {
  MainSceneClass* root = m_main_scene.get();
  return root && root->IsSePlay(no);
}

bool ParentScene::IsAllSePlay() const {
  MainSceneClass* root = m_main_scene.get();
  return root && root->IsAllSePlay();
}

int ParentScene::GetSeNo() const {
  MainSceneClass* root = m_main_scene.get();
  return root ? root->GetSeNo() : -1;
}

void ParentScene::SeAllLoopStop() {
  if (MainSceneClass* root = m_main_scene.get()) root->SeAllLoopStop();
}

// ---------------------------------------------------------------------------------------------
// Settings, files and labels

void ParentScene::SetFps(int fps) {
  // The clamped value is what gets stored: a request of 7 is kept as 3 and sets a vsync count of
  // 4, while 0 gives 1.
  fps = std::clamp(fps, 0, 3);
  GlobalData::SetFps(fps);
  if (auto* backend = engine().service<engine::Backend>()) backend->setVsyncCount(fps + 1);
}

// Starts both reads together; the results are taken over by CheckLoadData, not here.
void ParentScene::StartLoadData() {
  m_file = std::make_unique<TevFile>();
  m_file->LoadFileData(std::string(GLOBAL_DATA_CONST::SAVE_DATA_FILE_NAME));
  m_kigaeFile = std::make_unique<TevFile>();
  m_kigaeFile->LoadFileData(std::string(GLOBAL_DATA_CONST::KIGAE_SAVE_DATA_FILE_NAME));
}

int ParentScene::CheckLoadData() {
  if ((m_file && !m_file->IsEnd()) || (m_kigaeFile && !m_kigaeFile->IsEnd())) return 0;
  // Remembered rather than returned at once, so that a good second file is still taken over when
  // the main save is rejected.
  bool saveRejected = false;
  // A finished file without data is no rejection: GlobalData keeps what it holds and the result
  // can still be 1.
  if (m_file && m_file->GetData()) {
    if (auto record = SaveData::SaveDataFromByte(*m_file->GetData())) GlobalData::SetSaveData(std::move(*record));
    else saveRejected = true;
  }
  if (m_kigaeFile && m_kigaeFile->GetData()) {
    auto record = KigaeSaveData::SaveDataFromByte(*m_kigaeFile->GetData());
    if (!record) return -1;
    GlobalData::SetSaveKigaeData(std::move(*record));
  }
  return saveRejected ? -1 : 1;
}

void ParentScene::StartSaveData() {
  // m_file is shared with loading, so a save started before CheckLoadData is finished would
  // replace the read it polls.
  m_file = std::make_unique<TevFile>();
  m_file->SaveFileData(std::string(GLOBAL_DATA_CONST::SAVE_DATA_FILE_NAME), GlobalData::GetSaveBin());
}

void ParentScene::StartSaveKigaeData() {
  // Uses its own TevFile, so it does not replace a main save in progress.
  m_kigaeFile = std::make_unique<TevFile>();
  m_kigaeFile->SaveFileData(std::string(GLOBAL_DATA_CONST::KIGAE_SAVE_DATA_FILE_NAME), GlobalData::GetKigaeSaveBin());
}

void ParentScene::SetText(const std::string& nodeName, const std::string& textId) {
  engine::Engine* e = engine::Engine::current();
  engine::Node* n = e ? e->scenes().findNode(nodeName) : nullptr;
  // A missing node or label is skipped without a warning.
  if (auto* label = n ? n->getComponent<engine::Label>() : nullptr) SetText(*label, textId);
}

void ParentScene::SetText(engine::Label& label, const std::string& textId) {
  label.SetText(GlobalData::GetStringData(textId));
}

// Registered so screen types can inherit the bindable sound shorthands (t.base("ParentScene")).
WARDROBE_COMPONENT(ParentScene, "ParentScene") {
  t.method("KetteiSePlay", &ParentScene::KetteiSePlay);
  t.method("CancelSePlay", &ParentScene::CancelSePlay);
  t.method("CursorSePlay", &ParentScene::CursorSePlay);
  t.method("ClearSePlay", &ParentScene::ClearSePlay);
  t.method("BGMStop", &ParentScene::BGMStop);
  t.method("BGMFadeStop", &ParentScene::BGMFadeStop);
  t.method("SetFps", &ParentScene::SetFps);
}
