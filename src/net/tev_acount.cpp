/*
 * Runs the account windows and their server calls as a state machine. A button or a scene sets
 * m_phase and either sends a request, which raises m_httpWait, or opens a yes/no question; update
 * then waits for the reply or the answer. HandleResult passes a finished reply to the handler of
 * the current phase, which may send the next request. Login turns the lasting id in m_idPass into
 * the one-time pass in m_onePass, which the later calls send. When a call finds that pass refused,
 * LoginAgain logs in anew and m_nextPhase remembers what to resume.
 */
#include "src/net/tev_acount.h"

#include <regex>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/node.h"
#include "engine/core/types.h"
#include "engine/platform/services.h"
#include "src/frame/frame_defines.h"
#include "src/net/http_error_message.h"
#include "src/net/kigae_http.h"
#include "src/net/protocol/protocol.h"
#include "src/state/global_data.h"
#include "src/state/server_save.h"
#include "src/state/tev_main.h"

namespace {

// The fixed labels by m_btnText index; index 2 is the login prompt set when the login opens.
// 16 on: the login window's heading and id caption, its paste button and the field's prompt.
constexpr const char* kLabelIds[TevAcount::kLabelCount] = {
    "ST_ACOUNT001", "ST_ACOUNT002", nullptr,        "ST_ERROR006",  "ST_ACOUNT003", "ST_ACOUNT004",
    "ST_ACOUNT007", "ST_ACOUNT008", "ST_ACOUNT009", "ST_ACOUNT010", "ST_ACOUNT011", "ST_ACOUNT012",
    "ST_ACOUNT005", "ST_ACOUNT006", "ST_ACOUNT013", "ST_ACOUNT014", "ST_ACOUNT001", "ST_ACOUNT005",
    "ST_ACOUNT031", "ST_ACOUNT030",
};
constexpr size_t kIdGroup = 4;

void Show(const engine::Ref<engine::Node>& node, bool visible) {
  if (engine::Node* n = node.get()) n->setActive(visible);
}

bool Showing(const engine::Ref<engine::Node>& node) {
  const engine::Node* n = node.get();
  return n && n->activeSelf();
}

// Calls a method by its registered name, so this code need not know the concrete scene class. An
// unknown name, or a method that takes an argument, is skipped silently.
void CallBound(engine::Component* target, const char* method) {
  if (!target || !target->type()) return;
  const engine::MethodInfo* m = target->type()->findMethod(method);
  if (m && m->arg == engine::ArgKind::None)
    m->invoke(*target, {});
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Called by the scenes

void TevAcount::start() {
  engine::Engine* e = hasNode() && node().scene() ? node().scene()->engine() : nullptr;
  if (!e) return;
  // A reference already set in the scene wins; the search by name only fills a gap.
  if (!m_main_scene.get())
    if (engine::Node* n = e->scenes().findNode("MainSceneCamera"))
      if (auto* main = n->getComponent<MainSceneClass>())
        m_main_scene = main->ref<MainSceneClass>();
  if (!m_purposeWindow.get())
    if (engine::Node* n = e->scenes().findNode("PurposeWindow"))
      if (auto* w = n->getComponent<PurposeWindow>()) m_purposeWindow = w->ref<PurposeWindow>();
  Show(m_idPassBG, false);
  Show(m_acountBG, false);
  Show(m_mailBG, false);
  ChangeSetLang();
}

void TevAcount::StartLoginBG(bool kigaeStart, ParentScene* scene) {
  m_kigae = kigaeStart;
  m_parentScene = scene ? scene->ref<ParentScene>() : engine::Ref<ParentScene>();
  // The saved id decides the path: none opens the login window, an id without a one-time pass logs
  // in, and an id with one goes straight to the data load.
  m_idPass = GlobalData::GetKigaePassID();
  if (m_idPass.empty()) {
    std::string prompt = GlobalData::GetStringData("ST_ACOUNT016");
    if (kigaeStart) prompt = GlobalData::GetStringData("ST_ACOUNT015") + prompt;
    if (kLoginPromptLabel < static_cast<int>(m_btnText.size()))
      if (engine::Label* label = m_btnText[kLoginPromptLabel].get()) label->SetText(prompt);
    if (engine::TextInput* input = m_input.get()) input->Clear();
    Show(m_idPassBG, true);
  } else if (m_onePass.empty()) {
    StartLogin();
  } else {
    StartDataLoad();
  }
}

// Uses a phase of its own instead of StartLogin, so that a failure ends quietly in
// OnEndingLoginEnd, without retries or a message.
void TevAcount::StartEndingLogin() {
  const std::string& saved = GlobalData::GetKigaePassID();
  if (saved.empty()) return;
  m_idPass = saved;
  m_phase = ACOUNT_ENDING_LOGIN_PHASE;
  TevForm form;
  form.AddField(protocol::field::kIdPass, m_idPass);
  StartHttp(protocol::endpoint::kLogin, std::move(form));
}

void TevAcount::StartCheckVersion() {
  m_phase = ACOUNT_CHECK_VERSION_PHASE;
  StartHttp(protocol::endpoint::kVersion, {});
}

bool TevAcount::IsLoginBG() const { return Showing(m_idPassBG); }

void TevAcount::ChangeSetLang() {
  // The vector comes from the scene and may be shorter than the table, so both bounds apply. The
  // null entry leaves the login prompt alone, because its text depends on how the login was
  // opened.
  for (int i = 0; i < kLabelCount && i < static_cast<int>(m_btnText.size()); ++i)
    if (engine::Label* label = m_btnText[i].get(); label && kLabelIds[i])
      ParentScene::SetText(*label, kLabelIds[i]);
  // Setting the same note id again fetches its text in the new language.
  SetCopyNote(m_copyNoteId);
}

void TevAcount::StartSaveLoginData() {
  // Held in a member because the write goes on in the background after this method returns.
  m_kigaeFile = std::make_unique<TevFile>();
  m_kigaeFile->SaveFileData("kigaeSave.bin", GlobalData::GetKigaeSaveBin());
}

// ---------------------------------------------------------------------------------------------
// Window buttons

void TevAcount::OnAccountBtn(int no) {
  // One request at a time: a second one would overwrite m_phase, and the reply would go to the
  // wrong handler.
  if (m_httpWait) return;
  if (no == 0) {
    SePlay(GLOBAL_SE_KETTEI_NO);
    CreateUser();
  } else if (no == 1) {
    SePlay(GLOBAL_SE_KETTEI_NO);
    // Without an input field the id is empty, fails the length check in Login and plays the error
    // animation.
    Login(m_input.get() ? WithoutBlanks(m_input->text) : std::string());
  } else {
    SePlay(GLOBAL_SE_CANCEL_NO);
    Show(m_idPassBG, false);
  }
}

void TevAcount::OnBackBtn() {
  SePlay(GLOBAL_SE_CANCEL_NO);
  Show(m_acountBG, false);
  Show(m_idPassBG, false);
}

// Reveals the id that OnDataLoadEnd filled in but left hidden, and swaps the button for the copy
// note.
void TevAcount::OnIdDraw() {
  SePlay(GLOBAL_SE_KETTEI_NO);
  if (engine::Label* label = m_idPassTxt.get()) label->node().setActive(true);
  Show(m_idDrawBtn, false);
  SetCopyNote("ST_ACOUNT033");
}

void TevAcount::OnClipBoardCopy() {
  SePlay(GLOBAL_SE_KETTEI_NO);
  // Copies the saved id itself, not the label's text, which contains the spaces and line break of
  // GroupedId.
  engine::platform::setClipboardText(GlobalData::GetKigaePassID());
  SetCopyNote("ST_ACOUNT032");
}

void TevAcount::OnLogOutBtn() {
  if (m_httpWait) return;
  SePlay(GLOBAL_SE_KETTEI_NO);
  // Only asks here; PollQuestion does the logout once the player has answered yes.
  m_phase = ACOUNT_LOGOUT_PHASE;
  StartYNWindow("ST_ACOUNT018");
}

void TevAcount::OnServerSave(bool save) {
  if (m_httpWait) return;
  SePlay(GLOBAL_SE_KETTEI_NO);
  if (save) {
    m_phase = ACOUNT_CHECK_SERVERSAVE_PHASE;
    // The CHECK phases mean that the question is open; the request itself goes out from
    // PollQuestion.
    StartYNWindow("ST_ACOUNT023");
  } else if (!OpenedByTitle()) {
    StartWindow("ST_ACOUNT027");
  } else {
    m_phase = ACOUNT_CHECK_SERVERLOAD_PHASE;
    StartYNWindow("ST_ACOUNT024");
  }
}

void TevAcount::OnStartMailBG() {
  SePlay(GLOBAL_SE_KETTEI_NO);
  Show(m_mailBG, true);
  if (engine::TextInput* field = m_mailField.get()) field->Clear();
  // The field starts empty, so sending stays off until OnChangeMailAddressInputText sees a valid
  // address.
  if (engine::Button* send = m_mailBtn.get()) send->SetInteractable(false);
}

void TevAcount::OnChangeMailAddressInputText() {
  engine::Button* send = m_mailBtn.get();
  engine::TextInput* field = m_mailField.get();
  if (send) send->SetInteractable(field && IsMailAddress(field->text));
}

void TevAcount::OnSendEmail() {
  if (m_httpWait) return;
  SePlay(GLOBAL_SE_KETTEI_NO);
  StartSetMail();
}

void TevAcount::OnBackMail() {
  SePlay(GLOBAL_SE_CANCEL_NO);
  Show(m_mailBG, false);
}

bool TevAcount::IsMailAddress(std::string_view text) {
  // std::regex has no \A or \z; match_default with regex_match anchors the whole text.
  static const std::regex kMail(protocol::kMailPattern, std::regex::icase | std::regex::ECMAScript);
  return std::regex_match(text.begin(), text.end(), kMail);
}

// The user id takes a fixed width of 16 characters because the login handlers cut it back out with
// substr(0, kUserIdDigits) to build the one-time pass.
std::string TevAcount::MakeIdPass(int64_t userId, std::string_view pass) {
  return TevMain::TevNumberString(userId, static_cast<int>(kUserIdDigits), 10) + std::string(pass);
}

std::string TevAcount::GroupedId(std::string_view id) {
  std::string out;
  for (size_t i = 0; i < id.size(); ++i) {
    // This test comes first because 16 is also a multiple of 4. A 48-character id gets spaces
    // before indexes 4, 8 and 12, a line break before 16, then spaces again from 20 on.
    if (i == kUserIdDigits) out += '\n';
    else if (i > 0 && i % kIdGroup == 0) out += ' ';
    out += id[i];
  }
  return out;
}

std::string TevAcount::WithoutBlanks(std::string_view typed) {
  std::string out;
  for (char c : typed)
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') out += c;
  return out;
}

// ---------------------------------------------------------------------------------------------
// Requests

void TevAcount::CreateUser() {
  m_phase = ACOUNT_CREATE_USER_PHASE;
  StartHttp(protocol::endpoint::kCreateUser, {});
}

// An id that is not exactly 48 characters long is refused here without a request, and m_idPass
// keeps its former value.
void TevAcount::Login(const std::string& id) {
  if (id.size() != kIdPassLength) {
    PlayLoginError();
    return;
  }
  m_idPass = id;
  StartLogin();
}

void TevAcount::StartLogin() {
  m_phase = ACOUNT_LOGIN_PHASE;
  // Reset here and not in SendLogin, which OnLoginEnd calls again for each retry.
  m_loginCount = 0;
  SendLogin();
}

void TevAcount::SendLogin() {
  TevForm form;
  form.AddField(protocol::field::kIdPass, m_idPass);
  StartHttp(protocol::endpoint::kLogin, std::move(form));
}

// OnDataLoadEnd reads only the error number of this reply, so the call serves to confirm that the
// pass is accepted before the account window opens.
void TevAcount::StartDataLoad() {
  m_phase = ACOUNT_DATA_LOAD_PHASE;
  StartHttpId(protocol::endpoint::kGetAcountData, {});
}

void TevAcount::StartServerSave() {
  m_phase = ACOUNT_SERVERSAVE_PHASE;
  TevForm form;
  form.AddBinaryData(protocol::field::kFile, GlobalData::GetServerSaveBin());
  StartHttpId(protocol::endpoint::kServerSave, std::move(form));
}

void TevAcount::StartServerLoad() {
  m_phase = ACOUNT_SERVERLOAD_PHASE;
  // The reply is asked for as raw bytes, not JSON, since it carries the saved progress.
  StartHttpId(protocol::endpoint::kServerLoad, {}, false, true);
}

void TevAcount::StartClearFlgaSend() {
  m_phase = ACOUNT_SEND_FLAG_PHASE;
  TevForm form;
  form.AddField(protocol::field::kCode, GlobalData::GetNowCode());
  StartHttpId(protocol::endpoint::kCode, std::move(form));
}

void TevAcount::StartSetMail() {
  m_phase = ACOUNT_SET_MAIL_PHASE;
  TevForm form;
  form.AddField(protocol::field::kMail, m_mailField.get() ? m_mailField->text : std::string());
  StartHttpId(protocol::endpoint::kSetMail, std::move(form));
}

// The common way out for the requests. The caller must have set m_phase already, because
// HandleResult chooses the handler by it.
void TevAcount::StartHttp(std::string_view url, TevForm form, bool isJson, bool isBinary) {
  if (MainSceneClass* main = m_main_scene.get()) main->SetNetAnim(true, true);
  m_httpWait = true;
  GLOBAL_DATA_CONST::StartKigaeHttp(*this, url, std::move(form), isJson, isBinary);
}

void TevAcount::StartHttpId(std::string_view url, TevForm form, bool isJson, bool isBinary) {
  // The same form field carries the lasting id in a login and the one-time pass here.
  form.AddField(protocol::field::kIdPass, m_onePass);
  StartHttp(url, std::move(form), isJson, isBinary);
}

// ---------------------------------------------------------------------------------------------
// Messages, sounds, indicator

void TevAcount::StartWindow(const std::string& textId) {
  if (PurposeWindow* w = m_purposeWindow.get())
    w->StartWindow(GlobalData::GetStringData(textId), 0, {});
}

// The order of the labels matters: yes is button 0 and no is button 1, as PollQuestion reads them.
void TevAcount::StartYNWindow(const std::string& textId) {
  if (PurposeWindow* w = m_purposeWindow.get())
    w->StartWindow(GlobalData::GetStringData(textId), 2,
                   {GlobalData::GetStringData("ST_YES"), GlobalData::GetStringData("ST_NO")});
}

int TevAcount::GetWindowSelectButton() const {
  const PurposeWindow* w = m_purposeWindow.get();
  // Without a window the answer counts as no, so a question that cannot be shown neither waits
  // forever nor goes ahead.
  return w ? w->GetWindowSelectButton() : 1;
}

void TevAcount::HttpError(int n) {
  if (PurposeWindow* w = m_purposeWindow.get())
    w->StartWindow(GlobalData::GetStringData(HttpErrorMessageId(n, GetErrorNo())), 0, {});
  SetNetAnim(false);
}

void TevAcount::SePlay(int se) {
  if (MainSceneClass* main = m_main_scene.get()) main->SEPlay(se);
}

void TevAcount::SetNetAnim(bool on) {
  if (MainSceneClass* main = m_main_scene.get()) main->SetNetAnim(on, on);
}

void TevAcount::PlayLoginError() {
  if (engine::Animator* anim = m_loginErrorAnim.get()) anim->SetTrigger("Start");
}

// Keeps the pointer, not a copy, so textId must be a string literal or live as long as this
// object. Null clears the note.
void TevAcount::SetCopyNote(const char* textId) {
  m_copyNoteId = textId;
  if (engine::Label* note = m_copyNote.get()) note->SetText(textId ? GlobalData::GetStringData(textId) : "");
}

bool TevAcount::OpenedByTitle() const {
  const ParentScene* scene = m_parentScene.get();
  return scene && scene->type() && scene->type()->name == "TitleScene";
}

// ---------------------------------------------------------------------------------------------
// The phase machine

void TevAcount::update(float) {
  // While a request runs, questions are not polled; the phase then belongs to the reply.
  if (m_httpWait) {
    if (IsEnd()) HandleResult();
    return;
  }
  if (m_phase == ACOUNT_LOGOUT_PHASE || m_phase == ACOUNT_CHECK_SERVERSAVE_PHASE ||
      m_phase == ACOUNT_CHECK_SERVERLOAD_PHASE)
    PollQuestion();
}

void TevAcount::PollQuestion() {
  int answer = GetWindowSelectButton();
  // A negative value means that the player has not answered yet.
  if (answer < 0) return;
  if (answer == 1) {
    m_phase = ACOUNT_NO_PHASE;
    return;
  }
  if (m_phase == ACOUNT_LOGOUT_PHASE) {
    m_idPass.clear();
    m_onePass.clear();  // a pass of the account left behind must not reach the next one
    GlobalData::SetKigaePassID("");
    Show(m_idPassBG, false);
    Show(m_acountBG, false);
    // Reset before the save: StartSaveLoginData writes the record as it stands at that moment, so
    // the other order would put the old account's data in the file.
    GlobalData::ResetKigaeSaveData();
    StartSaveLoginData();
    // Moves to 301, a phase that update does not poll; staying at 300 would run the logout again
    // every frame.
    m_phase = ACOUNT_LOGOUT_PHASE + 1;
  } else if (m_phase == ACOUNT_CHECK_SERVERSAVE_PHASE) {
    StartServerSave();
  } else {
    StartServerLoad();
  }
}

void TevAcount::HandleResult() {
  // A handler that sends the next request sets the busy flag again.
  m_httpWait = false;
  switch (m_phase) {
    case ACOUNT_CREATE_USER_PHASE: OnCreateUserEnd(); break;
    case ACOUNT_LOGIN_PHASE: OnLoginEnd(); break;
    case ACOUNT_DATA_LOAD_PHASE: OnDataLoadEnd(); break;
    case ACOUNT_SERVERSAVE_PHASE: OnServerSaveEnd(); break;
    case ACOUNT_SERVERLOAD_PHASE: OnServerLoadEnd(); break;
    case ACOUNT_ENDING_LOGIN_PHASE: OnEndingLoginEnd(); break;
    case ACOUNT_SET_MAIL_PHASE: OnSetMailEnd(); break;
    default: break;  // the progress code and the version need nothing read here
  }
  if (!m_httpWait) SetNetAnim(false);
}

void TevAcount::OnCreateUserEnd() {
  std::optional<std::string> pass = GetResultDataText(protocol::reply::kPassword);
  int64_t userId = GetResultDataNum(protocol::reply::kUserId);
  // A reply without both parts would save an id that can never log in.
  if (GetErrorNo() != RESULT_ERROR_NO_NON || !pass || pass->empty() || userId <= 0) {
    engine::log::warn("account: the account could not be created (", int(GetErrorNo()), ")");
    // The player pressed the button and watched the indicator: the outcome must be seen.
    return HttpError(0);
  }
  m_idPass = MakeIdPass(userId, *pass);
  // A pass from an earlier account would otherwise be sent along with the new id's calls.
  m_onePass.clear();
  GlobalData::ResetKigaeSaveData();
  GlobalData::SetKigaePassID(m_idPass);
  StartSaveLoginData();
  Show(m_idPassBG, false);
  // With m_kigae set the chain stops once the id is saved; otherwise it goes on to the login and
  // the account window.
  if (!m_kigae) StartLogin();
}

void TevAcount::OnLoginEnd() {
  std::optional<std::string> pass = GetResultDataText(protocol::reply::kOnePass);
  if (GetErrorNo() == RESULT_ERROR_NO_NON && pass && !pass->empty()) {
    // The one-time pass has the same shape as the id: the same 16 user digits, followed by the
    // secret from this reply instead of the password.
    m_onePass = m_idPass.substr(0, kUserIdDigits) + *pass;
    // No saved id means that this one was typed in, so the dress-up record starts afresh for it.
    // With a saved id the record is kept.
    if (GlobalData::GetKigaePassID().empty()) {
      GlobalData::ResetKigaeSaveData();
      GlobalData::SetKigaePassID(m_idPass);
    }
    StartSaveLoginData();
    Show(m_idPassBG, false);
    if (!m_kigae) StartDataLoad();
    return;
  }
  // Any failure is retried at once, a refusal included. The counter starts at 0 and the limit is
  // 5, so the fifth failed reply falls through to the error handling below.
  if (++m_loginCount < kLoginAttempts) {
    SendLogin();
    return;
  }
  m_idPass.clear();
  bool refused = GetErrorNo() == RESULT_ERROR_NO_USER_ERROR;
  // A refused id with the login window open only plays the animation, and the player can correct
  // it there.
  if (refused && IsLoginBG()) {
    PlayLoginError();
    return;
  }
  // A saved id that the server refuses is forgotten, so the next opening asks for one. After other
  // failures, such as a lost connection, it stays saved.
  if (refused) {
    GlobalData::SetKigaePassID("");
    Show(m_acountBG, false);
  }
  HttpError(0);
}

void TevAcount::OnDataLoadEnd() {
  TEV_RESULT_ERROR_NO err = GetErrorNo();
  // Passes the pending resume phase on, so that a second refusal does not lose the action the
  // player asked for.
  if (err == RESULT_ERROR_NO_USER_ERROR) return LoginAgain(m_nextPhase);
  if (err != RESULT_ERROR_NO_NON) return HttpError(0);
  if (engine::Label* label = m_idPassTxt.get()) {
    label->SetText(GroupedId(m_idPass));
    // The id stays hidden until the player presses the button that OnIdDraw serves.
    label->node().setActive(false);
  }
  SetCopyNote(nullptr);
  Show(m_idDrawBtn, true);
  Show(m_acountBG, true);
  int next = m_nextPhase;
  // Taken and cleared before the next request, or a later data load would repeat the same save,
  // load or mail call.
  m_nextPhase = ACOUNT_NO_PHASE;
  if (next == ACOUNT_SERVERSAVE_PHASE) StartServerSave();
  else if (next == ACOUNT_SERVERLOAD_PHASE) StartServerLoad();
  else if (next == ACOUNT_SET_MAIL_PHASE) StartSetMail();
  else StartClearFlgaSend();
}

void TevAcount::OnServerSaveEnd() {
  TEV_RESULT_ERROR_NO err = GetErrorNo();
  if (err == RESULT_ERROR_NO_USER_ERROR) return LoginAgain(ACOUNT_SERVERSAVE_PHASE);
  if (err != RESULT_ERROR_NO_NON) return HttpError(0);
  StartWindow("ST_ACOUNT025");
}

void TevAcount::OnServerLoadEnd() {
  const std::vector<uint8_t>& body = GetResultByte();
  // The reply is raw bytes, but a refusal still comes as a small JSON object with its error
  // number; taken as a blob it would hide a spent pass behind "the data is damaged".
  if (GetErrorNo() == RESULT_ERROR_NO_NON && !body.empty() && body.size() < ServerSave::kByteSize &&
      body.front() == '{') {
    nlohmann::json data;
    m_errNo = DecodeJsonReply({reinterpret_cast<const char*>(body.data()), body.size()}, data);
  }
  // Read only now, because the JSON check above may have replaced m_errNo.
  TEV_RESULT_ERROR_NO err = GetErrorNo();
  if (err == RESULT_ERROR_NO_USER_ERROR) return LoginAgain(ACOUNT_SERVERLOAD_PHASE);
  if (err != RESULT_ERROR_NO_NON) return HttpError(0);
  // An empty body without an error gets its own message and does not reach SetServerSaveBin, so
  // the local progress stays untouched.
  if (body.empty()) return StartWindow("ST_ACOUNT029");
  if (!GlobalData::SetServerSaveBin(body)) return HttpError(1);
  // Lets the title scene react to the progress just loaded.
  if (OpenedByTitle()) CallBound(m_parentScene.get(), "SetOmakeImg");
  StartWindow("ST_ACOUNT026");
}

void TevAcount::OnEndingLoginEnd() {
  std::optional<std::string> pass = GetResultDataText(protocol::reply::kOnePass);
  // Any failure ends here without a message, and the progress code is not sent.
  if (GetErrorNo() != RESULT_ERROR_NO_NON || !pass || pass->empty()) return;
  m_onePass = m_idPass.substr(0, kUserIdDigits) + *pass;
  StartClearFlgaSend();
}

void TevAcount::OnSetMailEnd() {
  TEV_RESULT_ERROR_NO err = GetErrorNo();
  if (err == RESULT_ERROR_NO_USER_ERROR) return LoginAgain(ACOUNT_SET_MAIL_PHASE);
  if (err != RESULT_ERROR_NO_NON) return HttpError(0);
  Show(m_mailBG, false);  // registered: nothing is left to do in it
  StartWindow("ST_ACOUNT017");
}

// For a refused server save, resume is 601: the login gets a new pass, the data load follows, and
// OnDataLoadEnd then calls StartServerSave again. This relies on m_kigae being false, since
// OnLoginEnd otherwise stops after the login.
void TevAcount::LoginAgain(int resume) {
  m_nextPhase = resume;
  StartLogin();
}

// Registers the fields that the scene sets and the methods that are found by name. The strings are
// the link to the scene data and the buttons, so renaming one here alone breaks that binding.
WARDROBE_COMPONENT(TevAcount, "TevAcount") {
  t.base("TevHttp");
  t.field("m_main_scene", &TevAcount::m_main_scene);
  t.field("m_purposeWindow", &TevAcount::m_purposeWindow);
  t.field("m_loginErrorAnim", &TevAcount::m_loginErrorAnim);
  t.field("m_idPassBG", &TevAcount::m_idPassBG);
  t.field("m_acountBG", &TevAcount::m_acountBG);
  t.field("m_idDrawBtn", &TevAcount::m_idDrawBtn);
  t.field("m_mailBG", &TevAcount::m_mailBG);
  t.field("m_input", &TevAcount::m_input);
  t.field("m_mailField", &TevAcount::m_mailField);
  t.field("m_mailBtn", &TevAcount::m_mailBtn);
  t.field("m_btnText", &TevAcount::m_btnText);
  t.field("m_idPassTxt", &TevAcount::m_idPassTxt);
  t.field("m_copyNote", &TevAcount::m_copyNote);
  t.method("OnAccountBtn", &TevAcount::OnAccountBtn);
  t.method("OnBackBtn", &TevAcount::OnBackBtn);
  t.method("OnIdDraw", &TevAcount::OnIdDraw);
  t.method("OnClipBoardCopy", &TevAcount::OnClipBoardCopy);
  t.method("OnLogOutBtn", &TevAcount::OnLogOutBtn);
  t.method("OnServerSave", &TevAcount::OnServerSave);
  t.method("OnStartMailBG", &TevAcount::OnStartMailBG);
  t.method("OnChangeMailAddressInputText", &TevAcount::OnChangeMailAddressInputText);
  t.method("OnSendEmail", &TevAcount::OnSendEmail);
  t.method("OnBackMail", &TevAcount::OnBackMail);
  t.method("ChangeSetLang", &TevAcount::ChangeSetLang);
  t.method("StartSaveLoginData", &TevAcount::StartSaveLoginData);
}
