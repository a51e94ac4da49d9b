// TevAcount: the player's account on the maker's server, held by the root object for the whole
// run. It creates an account or logs in with a saved or typed id, keeps the one-time pass the
// other calls send, saves the whole progress on the server and loads it back, registers an
// e-mail address, sends the progress code and answers the title's version check. It is itself
// the request component of all its calls (one at a time); its update drives ACOUNT_PHASE.
//
// It owns three windows (login, account, mail); every window, label and field reference may be
// absent, and then that part of the display simply does nothing. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/anim.h"
#include "engine/core/ref.h"
#include "engine/text/label.h"
#include "engine/ui/button.h"
#include "engine/ui/text_input.h"
#include "src/frame/main_scene_class.h"
#include "src/frame/parent_scene.h"
#include "src/frame/purpose_window.h"
#include "src/net/protocol/protocol.h"
#include "src/net/tev_http.h"
#include "src/state/tev_file.h"

enum ACOUNT_PHASE : int {
  ACOUNT_NO_PHASE = -1,
  ACOUNT_CREATE_USER_PHASE = 0,
  ACOUNT_LOGIN_PHASE = 100,
  ACOUNT_DATA_LOAD_PHASE = 200,
  ACOUNT_LOGOUT_PHASE = 300,
  ACOUNT_CHECK_SERVERSAVE_PHASE = 600,
  ACOUNT_SERVERSAVE_PHASE = 601,
  ACOUNT_CHECK_SERVERLOAD_PHASE = 700,
  ACOUNT_SERVERLOAD_PHASE = 701,
  ACOUNT_SEND_FLAG_PHASE = 900,
  ACOUNT_ENDING_LOGIN_PHASE = 1000,
  ACOUNT_SET_MAIL_PHASE = 1100,
  ACOUNT_CHECK_VERSION_PHASE = 1200,
};

class TevAcount : public TevHttp {
 public:
  static constexpr size_t kIdPassLength = protocol::kIdPassLength;
  static constexpr size_t kUserIdDigits = protocol::kUserIdDigits;
  static constexpr int kLoginAttempts = 5;
  static constexpr int kLabelCount = 20;
  static constexpr int kLoginPromptLabel = 2;

  bool m_httpWait = false;
  int m_phase = ACOUNT_NO_PHASE;
  int m_nextPhase = ACOUNT_NO_PHASE;
  std::string m_idPass;
  std::string m_onePass;
  std::unique_ptr<TevFile> m_kigaeFile;
  // Found at start by name ("MainSceneCamera", "PurposeWindow") unless set in the scene.
  engine::Ref<MainSceneClass> m_main_scene;
  engine::Ref<PurposeWindow> m_purposeWindow;
  // Set in the scene.
  engine::Ref<engine::Animator> m_loginErrorAnim;
  engine::Ref<engine::Node> m_idPassBG;
  engine::Ref<engine::Node> m_acountBG;
  engine::Ref<engine::Node> m_idDrawBtn;
  engine::Ref<engine::Node> m_mailBG;
  engine::Ref<engine::TextInput> m_input;
  engine::Ref<engine::TextInput> m_mailField;
  engine::Ref<engine::Button> m_mailBtn;
  std::vector<engine::Ref<engine::Label>> m_btnText;
  engine::Ref<engine::Label> m_idPassTxt;
  // Under the shown id: how to copy it, then that it was copied.
  engine::Ref<engine::Label> m_copyNote;
  // Remembered by StartLoginBG.
  engine::Ref<ParentScene> m_parentScene;
  int m_loginCount = 0;
  bool m_kigae = false;
  const char* m_copyNoteId = nullptr;

  // Opens the account for `scene`: the login window without a saved id, else the login or,
  // with a one-time pass already held, the account data.
  void StartLoginBG(bool kigaeStart, ParentScene* scene);
  // At the end of the game: logs in with the saved id and sends the progress code.
  void StartEndingLogin();
  // "Version" with no fields; the caller waits for IsNet() to turn false and reads
  // "GameVersion" from this component.
  void StartCheckVersion();
  bool IsNet() const { return m_httpWait; }
  bool IsLoginOK() const { return !m_httpWait && !m_idPass.empty(); }
  bool IsLoginBG() const;
  void ChangeSetLang();
  // Writes "kigaeSave.bin" from the dress-up record in the background.
  void StartSaveLoginData();

  // Bound to the windows' buttons.
  void OnAccountBtn(int no);
  void OnBackBtn();
  void OnIdDraw();
  void OnClipBoardCopy();
  void OnLogOutBtn();
  void OnServerSave(bool save);
  void OnStartMailBG();
  void OnChangeMailAddressInputText();
  void OnSendEmail();
  void OnBackMail();

  // The e-mail check of the mail window (letters in any case).
  static bool IsMailAddress(std::string_view text);
  // The account id: the user id as 16 decimal digits followed by the password.
  static std::string MakeIdPass(int64_t userId, std::string_view pass);
  // The id as shown for reading and noting down: the user id on the first line, the password on
  // the second, both in groups of four.
  static std::string GroupedId(std::string_view id);
  // A typed or pasted id without the blanks and line breaks of its grouping.
  static std::string WithoutBlanks(std::string_view typed);

 protected:
  void start() override;
  void update(float dt) override;

 private:
  void CreateUser();
  void Login(const std::string& id);
  void StartLogin();
  void SendLogin();
  void StartDataLoad();
  void StartServerSave();
  void StartServerLoad();
  void StartClearFlgaSend();
  void StartSetMail();
  void StartHttp(std::string_view url, TevForm form, bool isJson = true, bool isBinary = false);
  void StartHttpId(std::string_view url, TevForm form, bool isJson = true, bool isBinary = false);
  void StartWindow(const std::string& textId);
  void StartYNWindow(const std::string& textId);
  int GetWindowSelectButton() const;
  void HttpError(int n);
  void SePlay(int se);
  void SetNetAnim(bool on);
  void PlayLoginError();
  bool OpenedByTitle() const;
  void SetCopyNote(const char* textId);

  void PollQuestion();
  void HandleResult();
  void OnCreateUserEnd();
  void OnLoginEnd();
  void OnDataLoadEnd();
  void OnServerSaveEnd();
  void OnServerLoadEnd();
  void OnEndingLoginEnd();
  void OnSetMailEnd();
  // A refused one-time pass: log in again, then resume `resume` after the data load.
  void LoginAgain(int resume);
};
