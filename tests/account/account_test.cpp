// The account component against a real server: creating an account and logging in, the cloud
// save and load of the real payload, refused passes and ids, the progress code, the mail check.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/services.h"
#include "engine/render/render_system.h"
#include "engine/ui/button.h"
#include "src/net/http_error_message.h"
#include "tests/account/account_fixture.h"

namespace {

// Drives the account component through its handlers and window buttons, then checks its phase, its
// error number and the saved record. The fixture starts the server first, because its address has
// to be in the environment before the game boots, and then runs to the title. A handler only
// starts a request or a question: the replies arrive while frames run, so the tests wait for idle,
// a window text or a phase before they look at results. The window layout tests use the plain
// account fixture and need no server, and the string helpers at the end need no scene.
class AcountTest : public AccountTest {
 protected:
  void SetUp() override {
    AccountTest::SetUp();
    Serve(ServerFlags());
    StartOnline();
  }
  // SetUp reads this before the server starts, so a derived fixture changes the server's flags by
  // overriding it alone.
  virtual std::vector<std::string> ServerFlags() const { return {}; }
  // From the title with no saved id: the login window, then "create".
  void CreateAccount() {
    TevAcount* a = Acount();
    a->StartLoginBG(false, Title());
    ASSERT_TRUE(a->IsLoginBG());
    a->OnAccountBtn(0);
    EXPECT_TRUE(a->IsNet());
    // The component stays busy through the whole chain of calls, so one wait covers creation,
    // login, account data and progress code.
    ASSERT_TRUE(WaitIdle());
  }
  void AnswerYes() {
    // The tap must wait until the window takes buttons. The handler has only opened the question
    // at this point.
    ASSERT_TRUE(WaitFor([&] { return Window()->m_status == PURPOSE_STATUS_BUTTON_WAIT; }));
    TapWindowButton(0);
  }
};

TEST_F(AcountTest, CreatingAnAccountLogsInLoadsTheAccountAndSendsTheProgressCode) {
  CreateAccount();
  TevAcount* a = Acount();
  const std::string id = GlobalData::GetKigaePassID();
  ASSERT_EQ(id.size(), TevAcount::kIdPassLength);
  // find_first_not_of gives npos only when all sixteen leading characters are digits.
  EXPECT_EQ(id.substr(0, 16).find_first_not_of("0123456789"), std::string::npos) << id;
  EXPECT_EQ(a->m_idPass, id);
  // The pass and the id share the sixteen digits that name the account and differ only in what
  // follows.
  EXPECT_EQ(a->m_onePass.substr(0, 16), id.substr(0, 16));
  EXPECT_NE(a->m_onePass, id) << "the one-time pass is not the password";
  EXPECT_FALSE(a->IsLoginBG());
  EXPECT_TRUE(a->IsLoginOK());
  // The last call was the progress code, and the server took it.
  EXPECT_EQ(a->m_phase, ACOUNT_SEND_FLAG_PHASE);
  EXPECT_EQ(a->GetErrorNo(), RESULT_ERROR_NO_NON);
  EXPECT_FALSE(Root()->m_netAnim->activeSelf());
  EXPECT_FALSE(Root()->m_netBG->activeSelf());
  // The record is written over several frames, so the file is compared only once the write reports
  // its end.
  ASSERT_TRUE(WaitFor([&] { return a->m_kigaeFile && a->m_kigaeFile->IsEnd(); }));
  EXPECT_EQ(ReadFile("kigaeSave.bin"), GlobalData::GetKigaeSaveBin());

  // Opening again with the pass held goes straight to the account data.
  a->StartLoginBG(false, Title());
  // Read before any frame runs, so this is the phase StartLoginBG chose itself and not one reached
  // through a reply.
  EXPECT_EQ(a->m_phase, ACOUNT_DATA_LOAD_PHASE);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(a->GetErrorNo(), RESULT_ERROR_NO_NON);
}

TEST_F(AcountTest, CloudSaveAndLoadRoundTripTheWholeProgress) {
  CreateAccount();
  TevAcount* a = Acount();
  GlobalData::SetFlag(FLAG_ID_CLEAR);
  GlobalData::SetBgNo(7);
  // Taken after both changes, so equality after the load means the flag and the background number
  // came back from the server.
  const std::vector<uint8_t> saved = GlobalData::GetServerSaveBin();

  a->OnServerSave(true);
  EXPECT_EQ(a->m_phase, ACOUNT_CHECK_SERVERSAVE_PHASE);
  AnswerYes();
  ASSERT_TRUE(WaitWindowText("ST_ACOUNT025"));

  // Wipes the local progress and refreshes the title. The two asserts below prove the wipe, as
  // otherwise the checks after the load could pass with nothing loaded.
  GlobalData::ResetSaveData();
  Title()->SetOmakeImg();
  ASSERT_FALSE(GlobalData::IsFlag(FLAG_ID_CLEAR));
  ASSERT_FALSE(TitleNode("Omake")->activeSelf());
  // A tap on the text closes the message. It has to be gone before the load opens its own question
  // in the same window.
  Tap(*Find("PurposeWindow")->findDeep("WindowText"));
  ASSERT_TRUE(WaitFor([&] { return !Window()->IsWindow(); }));

  a->OnServerSave(false);
  EXPECT_EQ(a->m_phase, ACOUNT_CHECK_SERVERLOAD_PHASE);
  AnswerYes();
  ASSERT_TRUE(WaitWindowText("ST_ACOUNT026"));
  EXPECT_EQ(GlobalData::GetServerSaveBin(), saved);
  EXPECT_TRUE(GlobalData::IsFlag(FLAG_ID_CLEAR));
  EXPECT_TRUE(TitleNode("Omake")->activeSelf()) << "the title refreshed its bonus image";
}

// Each request on a line of the server's log.
size_t Count(const std::string& log, const std::string& what) {
  size_t n = 0;
  // The search resumes one character after each hit, so overlapping hits count too: "aa" is found
  // twice in "aaa".
  for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
  return n;
}

// Turns on the server's request log, so that a test can count the calls and check their order,
// which the component's final state does not show.
class AcountLoggedTest : public AcountTest {
 protected:
  std::vector<std::string> ServerFlags() const override { return {"--log-requests", "1"}; }
};

// A refused one-time pass logs in again and resumes the save, without a second question.
TEST_F(AcountLoggedTest, ASaveRefusedForItsPassLogsInAgainAndSaves) {
  CreateAccount();
  TevAcount* a = Acount();
  // Keeps the account's sixteen digits and replaces only the secret part, so the server knows the
  // account but refuses the pass.
  a->m_onePass = a->m_idPass.substr(0, 16) + std::string(32, 'z');
  // Account creation has already logged its own login and data calls. Cutting the log at this
  // length leaves only what the save caused.
  std::string before = server->log();
  a->OnServerSave(true);
  AnswerYes();
  ASSERT_TRUE(WaitWindowText("ST_ACOUNT025"));
  std::string log = server->log().substr(before.size());
  size_t save1 = log.find("ServerSave.php"), login = log.find("Login.php");
  // rfind takes the last save and find the first, so the strict order below needs two separate
  // save requests. A call that is absent gives npos, the largest size_t, and breaks the chain of
  // comparisons.
  size_t data = log.find("GetAcountData.php"), save2 = log.rfind("ServerSave.php");
  EXPECT_TRUE(save1 < login && login < data && data < save2) << log;
  EXPECT_EQ(Count(log, "ServerSave.php"), 2u);
  EXPECT_EQ(a->m_phase, ACOUNT_SERVERSAVE_PHASE);
  // The phase to resume after the login has been used up, so a later login does not repeat the
  // save.
  EXPECT_EQ(a->m_nextPhase, ACOUNT_NO_PHASE);
  // The new login replaced the spoiled pass.
  EXPECT_NE(a->m_onePass.substr(16), std::string(32, 'z'));
}

// The load's reply is raw bytes, yet a refused pass still leads to a new login and the load.
TEST_F(AcountTest, ALoadRefusedForItsPassLogsInAgainAndLoads) {
  CreateAccount();
  TevAcount* a = Acount();
  a->m_onePass = a->m_idPass.substr(0, 16) + std::string(32, 'z');
  a->OnServerSave(false);
  AnswerYes();
  // This test never saved to the server, so a load that gets past the login ends in the message
  // for an empty save.
  ASSERT_TRUE(WaitWindowText("ST_ACOUNT029"));
  EXPECT_EQ(a->m_phase, ACOUNT_SERVERLOAD_PHASE);
}

TEST_F(AcountTest, TheMailWindowSendsOnlyAValidAddress) {
  CreateAccount();
  TevAcount* a = Acount();
  a->OnStartMailBG();
  engine::Button* send = a->m_mailBtn.get();
  engine::TextInput* field = a->m_mailField.get();
  ASSERT_TRUE(send && field);
  EXPECT_FALSE(send->interactable);
  // The dot before "com" is left out. SetText updates the button at once, so no frame is needed
  // before the check.
  field->SetText("player@examplecom");
  EXPECT_FALSE(send->interactable);
  field->SetText("Player@Example.COM");
  EXPECT_TRUE(send->interactable);
  // Taps the real button, which also covers its wiring to the handler.
  Tap(*Find("AcountWindow/MailBG/Card/SendButton"));
  EXPECT_TRUE(a->IsNet());
  ASSERT_TRUE(WaitWindowText("ST_ACOUNT017"));
  EXPECT_EQ(a->m_phase, ACOUNT_SET_MAIL_PHASE);
  EXPECT_FALSE(a->m_mailBG->activeSelf()) << "registered: the mail window has closed";
}

// The account window after "reveal": the id on its slip in groups, the clipboard without them.
TEST_F(AcountTest, TheRevealedIdIsShownGroupedAndCopiedWhole) {
  CreateAccount();
  TevAcount* a = Acount();
  const std::string id = GlobalData::GetKigaePassID();
  engine::Label* shown = a->m_idPassTxt.get();
  ASSERT_TRUE(shown);
  // The slip belongs to the open window but stays hidden until the player asks for it.
  EXPECT_FALSE(shown->node().activeInHierarchy());
  Tap(*Find("AcountWindow/AcountBG/Card/RevealButton"));
  EXPECT_TRUE(shown->node().activeInHierarchy());
  EXPECT_EQ(shown->text, TevAcount::GroupedId(id));
  EXPECT_EQ(a->m_copyNote->text, GlobalData::GetStringData("ST_ACOUNT033"));
  // Emptied first, so that text left from earlier cannot pass for the copy.
  engine::platform::setClipboardText("");
  Tap(*Find("AcountWindow/AcountBG/Card/IdBox"));
  EXPECT_EQ(engine::platform::clipboardText(), id);
  EXPECT_EQ(a->m_copyNote->text, GlobalData::GetStringData("ST_ACOUNT032"));
}

// A player on a new phone pastes the id as it was noted down, groups and line break included.
TEST_F(AcountTest, AnIdPastedWithItsGroupingLogsIn) {
  CreateAccount();
  TevAcount* a = Acount();
  const std::string id = GlobalData::GetKigaePassID();
  a->OnBackBtn();
  // Both must go to imitate a new phone: a saved id would start a login at once, and a held pass
  // would go straight to the account data, so the window would not ask for an id.
  GlobalData::SetKigaePassID("");
  a->m_onePass.clear();
  a->StartLoginBG(false, Title());
  ASSERT_TRUE(a->IsLoginBG());
  engine::platform::setClipboardText(" " + TevAcount::GroupedId(id) + "\n");
  Tap(*Find("AcountWindow/IdPassBG/Card/PasteButton"));
  // The field may keep the blanks from the clipboard, so the comparison strips them, and the login
  // below shows that they do no harm.
  EXPECT_EQ(TevAcount::WithoutBlanks(a->m_input->text), id);
  Tap(*Find("AcountWindow/IdPassBG/Card/LoginButton"));
  EXPECT_TRUE(a->IsNet());
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(a->GetErrorNo(), RESULT_ERROR_NO_NON);
  EXPECT_FALSE(a->IsLoginBG());
  EXPECT_EQ(GlobalData::GetKigaePassID(), id);
}

TEST_F(AcountTest, TheEndingLoginSendsTheProgressCodeOnlyWithAnAccount) {
  TevAcount* a = Acount();
  a->StartEndingLogin();
  EXPECT_FALSE(a->IsNet()) << "no saved id, nothing sent";
  CreateAccount();
  // Without the one-time pass the ending has to log in with the saved id first. The last check
  // shows that a new pass was received.
  a->m_onePass.clear();
  a->StartEndingLogin();
  EXPECT_EQ(a->m_phase, ACOUNT_ENDING_LOGIN_PHASE);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(a->m_phase, ACOUNT_SEND_FLAG_PHASE);
  EXPECT_EQ(a->GetErrorNo(), RESULT_ERROR_NO_NON);
  EXPECT_FALSE(a->m_onePass.empty());
}

TEST_F(AcountTest, NothingSavedOnTheServerLoadsNothing) {
  CreateAccount();
  TevAcount* a = Acount();
  // The load must leave local progress alone when the server has none, so the payload is compared
  // with this copy.
  const std::vector<uint8_t> before = GlobalData::GetServerSaveBin();
  a->OnServerSave(false);
  AnswerYes();
  ASSERT_TRUE(WaitWindowText("ST_ACOUNT029"));
  EXPECT_EQ(GlobalData::GetServerSaveBin(), before);
}

TEST_F(AcountLoggedTest, AWrongPasswordIsTriedFiveTimesThenTheSavedIdIsForgotten) {
  // The number is padded to sixteen digits and the password has 32 characters, so the id has the
  // full length and it is the server that refuses it.
  GlobalData::SetKigaePassID(TevAcount::MakeIdPass(1234, std::string(32, 'x')));
  TevAcount* a = Acount();
  a->StartLoginBG(false, Title());
  EXPECT_EQ(a->m_phase, ACOUNT_LOGIN_PHASE);
  ASSERT_TRUE(WaitIdle());
  // The retries run without the component going idle in between, so a single wait sees all five.
  EXPECT_EQ(Count(server->log(), "Login.php"), 5u) << server->log();
  EXPECT_EQ(a->GetErrorNo(), RESULT_ERROR_NO_USER_ERROR);
  EXPECT_EQ(a->m_loginCount, TevAcount::kLoginAttempts);
  EXPECT_TRUE(a->m_idPass.empty());
  EXPECT_TRUE(GlobalData::GetKigaePassID().empty());
  EXPECT_FALSE(a->IsLoginOK());
  ASSERT_TRUE(WaitWindowText(HttpErrorMessageId(0, RESULT_ERROR_NO_USER_ERROR)));

  // The next login counts from zero again.
  GlobalData::SetKigaePassID(TevAcount::MakeIdPass(1234, std::string(32, 'x')));
  a->StartLoginBG(false, Title());
  // Checked before any frame runs: the start itself resets the count, not a reply.
  EXPECT_EQ(a->m_loginCount, 0);
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(a->m_loginCount, TevAcount::kLoginAttempts);
  // The log is not cut here, so it holds both rounds: 5 + 5 = 10.
  EXPECT_EQ(Count(server->log(), "Login.php"), 10u);
  EXPECT_EQ(Count(server->log(), "GetAcountData.php"), 0u);
}

TEST_F(AcountTest, ATypedIdOfTheWrongLengthSendsNothing) {
  TevAcount* a = Acount();
  a->StartLoginBG(false, Title());
  engine::TextInput* input = a->m_input.get();
  ASSERT_NE(input, nullptr);
  engine::Node* error = Find("AcountWindow/IdPassBG/Card/ErrorText");
  // One short of 48, one over it, and empty.
  for (size_t length : {47u, 49u, 0u}) {
    input->text = std::string(length, '1');  // past the field's own limit of 48
    a->OnAccountBtn(1);
    EXPECT_FALSE(a->IsNet()) << length;
    EXPECT_EQ(a->m_phase, ACOUNT_NO_PHASE) << length;
    Frames(2);
    EXPECT_TRUE(error->activeSelf()) << "the wrong-id effect plays for " << length;
    // Lets the effect run out, so that the next length has to start it again.
    Frames(120);
    EXPECT_FALSE(error->activeSelf());
  }
  EXPECT_TRUE(a->IsLoginBG());
  // Tapping the window's own buttons: the close button.
  Tap(*Find("AcountWindow/IdPassBG/Card/CloseButton"));
  EXPECT_FALSE(a->IsLoginBG());
}

TEST_F(AcountTest, ALoadOutsideTheTitleIsOnlyExplained) {
  CreateAccount();
  TevAcount* a = Acount();
  // An empty reference stands for a component opened by no title scene.
  a->m_parentScene = engine::Ref<ParentScene>();
  a->OnServerSave(false);
  EXPECT_FALSE(a->IsNet());
  ASSERT_TRUE(WaitWindowText("ST_ACOUNT027"));
  // This phase is left over from account creation. A question would have changed it to
  // ACOUNT_CHECK_SERVERLOAD_PHASE.
  EXPECT_EQ(a->m_phase, ACOUNT_SEND_FLAG_PHASE) << "no question was asked";
}

TEST_F(AcountTest, LogoutForgetsTheAccountAndWritesTheEmptyRecord) {
  CreateAccount();
  TevAcount* a = Acount();
  a->OnLogOutBtn();
  EXPECT_EQ(a->m_phase, ACOUNT_LOGOUT_PHASE);
  AnswerYes();
  // The phase moves on by one after the answer, and by then the id and both passes must already be
  // cleared.
  ASSERT_TRUE(WaitFor([&] { return a->m_phase == ACOUNT_LOGOUT_PHASE + 1; }));
  EXPECT_TRUE(GlobalData::GetKigaePassID().empty());
  EXPECT_TRUE(a->m_idPass.empty());
  EXPECT_TRUE(a->m_onePass.empty());
  ASSERT_TRUE(WaitFor([&] { return a->m_kigaeFile && a->m_kigaeFile->IsEnd(); }));
  // The record in memory no longer holds an id, so equal bytes mean the file has lost it too.
  EXPECT_EQ(ReadFile("kigaeSave.bin"), GlobalData::GetKigaeSaveBin());
}

// Each caption of the three windows, by the control it labels.
TEST_F(AccountTest, EveryCaptionOfTheWindowsLabelsItsOwnControl) {
  StartTitle();
  // Paths are relative to AcountWindow. A control added to one of the windows needs its own row
  // here to be covered.
  const std::pair<const char*, const char*> captions[] = {
      {"IdPassBG/Card/Heading", "ST_ACOUNT001"},         {"IdPassBG/Card/CreateButton/Text", "ST_ACOUNT007"},
      {"IdPassBG/Card/IdCaption", "ST_ACOUNT005"},       {"IdPassBG/Card/IdField/Placeholder", "ST_ACOUNT030"},
      {"IdPassBG/Card/PasteButton/Text", "ST_ACOUNT031"}, {"IdPassBG/Card/LoginButton/Text", "ST_ACOUNT002"},
      {"IdPassBG/Card/ErrorText", "ST_ERROR006"},        {"AcountBG/Card/Heading", "ST_ACOUNT001"},
      {"AcountBG/Card/IdCaption", "ST_ACOUNT005"},       {"AcountBG/Card/RevealButton/Text", "ST_ACOUNT006"},
      {"AcountBG/Card/Note1", "ST_ACOUNT013"},           {"AcountBG/Card/Note2", "ST_ACOUNT014"},
      {"AcountBG/Card/SaveButton/Text", "ST_ACOUNT008"}, {"AcountBG/Card/LoadButton/Text", "ST_ACOUNT009"},
      {"AcountBG/Card/MailButton/Text", "ST_ACOUNT010"}, {"AcountBG/Card/LogoutButton/Text", "ST_ACOUNT003"},
      {"MailBG/Card/Heading", "ST_ACOUNT011"},           {"MailBG/Card/SendButton/Text", "ST_ACOUNT012"},
  };
  for (auto [path, id] : captions) {
    engine::Node* n = Find(std::string("AcountWindow/") + path);
    ASSERT_TRUE(n && n->getComponent<engine::Label>()) << path;
    EXPECT_EQ(n->getComponent<engine::Label>()->text, GlobalData::GetStringData(id)) << path;
    // Without this, a text id with no string would match an empty label and pass.
    EXPECT_NE(GlobalData::GetStringData(id), "") << id;
  }
}

// The caret follows the typed text through the label's layout, and a long id slides left so the
// caret stays inside the field.
TEST_F(AccountTest, TheLoginFieldsCaretFollowsTheTextAndStaysInView) {
  StartTitle();
  TevAcount* a = Acount();
  a->StartLoginBG(false, Title());
  engine::TextInput* field = a->m_input.get();
  engine::Node* caret = field->caretMark.get();
  engine::Node* text = field->textLabel.get();
  ASSERT_TRUE(caret && text);
  Tap(field->node());
  Frame();
  ASSERT_TRUE(caret->activeSelf()) << "shown as the field takes the focus";
  // Both resting positions are kept, as the later checks measure movement against them.
  float home = text->position.x, start = caret->position.x;
  Frame([](engine::Input& in) { in.text("0000"); });
  EXPECT_GT(caret->position.x, start + 20) << "four digits further right";
  EXPECT_EQ(text->position.x, home) << "a short text does not move";
  // Wide letters make the text broader than the field, which forces the slide.
  Frame([](engine::Input& in) { in.text(std::string(56, 'W')); });
  float half = text->size.x / 2;
  EXPECT_LT(text->position.x, home) << "the long text slid left";
  // The caret's own position ignores the slide, so the slide is added: a caret at 250 with the
  // text moved by -100 stands at 150, and that must not pass half the label's width. The half unit
  // allows for rounding.
  EXPECT_LE(caret->position.x + text->position.x - home, half + 0.5f) << "the caret is inside";
  // The lower bound keeps the caret near the right edge, so sliding too far fails as well.
  EXPECT_GE(caret->position.x + text->position.x - home, half - 20);
  Frame([](engine::Input& in) { in.keyDown("Home"); });
  EXPECT_EQ(text->position.x, home) << "back at the start";
  // The heading is no input, so tapping it takes the focus from the field.
  Tap(*Find("AcountWindow/IdPassBG/Card/Heading"));
  Frames(2);
  EXPECT_FALSE(caret->activeSelf()) << "no caret without the focus";
}

// The indicator runs while buttons stay pressable (the shop's calls have no backdrop): it must
// sit over none of them, on the title, in its menu and over the account windows.
TEST_F(AccountTest, TheNetworkIndicatorCoversNoButton) {
  StartTitle();
  // On a fresh save the other-games panel lies open over the title and would cover its buttons.
  Tap(*TitleNode("OtherMat/Panel/Close"));
  Root()->SetNetAnim(true, false);
  // The lambda returns nothing because ASSERT_TRUE can only leave a void function.
  auto overlaps = [&](const std::string& screen) {
    auto spinner = events->screenRect(*Root()->m_netAnim.get());
    ASSERT_TRUE(spinner) << screen;
    for (engine::Node* n : engine::drawOrder(*eng, nullptr)) {
      auto* button = n->getComponent<engine::Button>();
      // Only buttons that can be pressed and have a place on screen count. The others give no
      // rectangle and are skipped.
      auto r = button && button->interactable ? events->screenRect(*n) : std::nullopt;
      if (!r) continue;
      // Two rectangles are apart when one ends before the other begins on either axis. Touching
      // edges pass: a spinner from 100 to 140 and a button starting at 140 do not overlap.
      bool apart = r->x >= spinner->x + spinner->w || spinner->x >= r->x + r->w ||
                   r->y >= spinner->y + spinner->h || spinner->y >= r->y + r->h;
      EXPECT_TRUE(apart) << screen << ": over " << n->path();
    }
  };
  overlaps("title");
  TapTitle("MenuButton");
  // Gives the menu time to open before its buttons are measured.
  Frames(30);
  overlaps("menu");
  Acount()->StartLoginBG(false, Title());
  overlaps("login window");
  Acount()->OnAccountBtn(2);
  Acount()->OnStartMailBG();
  overlaps("mail window");
}

// Nothing listens at port 1: the connection is refused at once.
TEST_F(AccountTest, MakingAnAccountWithNoServerEndsInTheConnectionMessage) {
  // Set before the boot in place of starting a server. The fixture's TearDown removes it again.
  setenv("WARDROBE_SERVER_URL", "http://127.0.0.1:1/", 1);
  StartOnline();
  TevAcount* a = Acount();
  a->StartLoginBG(true, Title());
  Tap(*Find("AcountWindow/IdPassBG/Card/CreateButton"));
  // Even a refused connection is reported in a later frame, so the request still counts as running
  // right after the tap.
  EXPECT_TRUE(a->IsNet());
  EXPECT_TRUE(Root()->m_netAnim->activeSelf()) << "the spinner runs while the request does";
  ASSERT_TRUE(WaitWindowText("ST_ERROR003"));
  EXPECT_FALSE(a->IsNet());
  EXPECT_FALSE(Root()->m_netAnim->activeSelf());
  EXPECT_TRUE(GlobalData::GetKigaePassID().empty());
  EXPECT_TRUE(a->IsLoginBG()) << "the login window stays for another try";
}

// The cases mark the limits of the address check: capitals are allowed, the last part passes with
// three or four letters but not with one or five, and a space or a trailing line break is refused.
TEST(AcountMail, TheSendButtonFollowsTheAddressCheck) {
  struct Case {
    const char* address;
    bool ok;
  } cases[] = {
      {"player@example.com", true},     {"PLAYER@EXAMPLE.COM", true},
      {"a.b+c%d_e-f@x-y.z.info", true}, {"player@examplecom", false},
      {"player@example.abcde", false},  {"@example.com", false},
      {"player@example.c", false},      {"player example@x.com", false},
      {"player@example.com\n", false},  {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(TevAcount::IsMailAddress(c.address), c.ok) << c.address;
}

TEST(AcountId, GroupedForReadingAndTakenBackWithoutTheBlanks) {
  // The number becomes sixteen digits and the password has 32 characters, so the grouped form is
  // four groups, a line break, then eight groups.
  const std::string id = TevAcount::MakeIdPass(42, "abcdEFGH0123ijklMNOP4567qrstUVWX");
  const std::string grouped = TevAcount::GroupedId(id);
  EXPECT_EQ(grouped, "0000 0000 0000 0042\nabcd EFGH 0123 ijkl MNOP 4567 qrst UVWX");
  EXPECT_EQ(TevAcount::WithoutBlanks(grouped), id);
  // Tabs and carriage returns go as well, as pasted text can bring them along.
  EXPECT_EQ(TevAcount::WithoutBlanks(" \t" + id + "\r\n"), id);
  EXPECT_EQ(TevAcount::GroupedId("12345"), "1234 5") << "a short id is grouped as far as it goes";
}

TEST(AcountMail, TheIdIsSixteenDigitsThenThePassword) {
  // 42 gets fourteen leading zeros, and the password follows without a separator.
  EXPECT_EQ(TevAcount::MakeIdPass(42, "p"), "0000000000000042p");
  // A number that already has sixteen digits gets no padding. It does not fit in 32 bits, so the
  // parameter has to be wider.
  EXPECT_EQ(TevAcount::MakeIdPass(1234567890123456, "").size(), 16u);
}

}  // namespace
