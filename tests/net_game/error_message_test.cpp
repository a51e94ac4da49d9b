// Which "ST_ERROR" message a failed server call shows, and that the scene base puts it in its
// plain message window.
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/node.h"
#include "engine/text/label.h"
#include "src/frame/parent_scene.h"
#include "src/frame/purpose_window.h"
#include "src/net/http_error_message.h"
#include "src/net/tev_http.h"
#include "src/state/global_data.h"

namespace {

TEST(HttpErrorMessage, MessageNumberForEveryErrorNumber) {
  struct Case {
    int erroNo, componentErrNo;
    const char* id;
  };
  const Case cases[] = {
      // From the component's error number (erroNo 0 or below).
      {0, RESULT_ERROR_NO_NETWORK, "ST_ERROR003"},
      {0, RESULT_ERROR_NO_NON, "ST_ERROR001"},
      {0, RESULT_ERROR_NO_DBERROR, "ST_ERROR001"},  // HTTP 404/500 and non-JSON replies too
      {0, 1, "ST_ERROR001"},
      {0, 199, "ST_ERROR001"},
      {0, -2, "ST_ERROR001"},
      {0, INT_MIN, "ST_ERROR001"},
      {0, RESULT_ERROR_NO_VERSION, "ST_ERROR002"},
      {0, 299, "ST_ERROR002"},
      {0, RESULT_ERROR_NO_ARGUMENT, "ST_ERROR001"},
      {0, 350, "ST_ERROR001"},
      {0, 399, "ST_ERROR001"},
      {0, RESULT_ERROR_NO_USER_ERROR, "ST_ERROR005"},
      {0, 450, "ST_ERROR005"},
      {0, 499, "ST_ERROR005"},
      {0, RESULT_ERROR_NO_SERVER, "ST_ERROR004"},
      {0, RESULT_ERROR_NO_CODE_COUNT, "ST_ERROR004"},
      {0, INT_MAX, "ST_ERROR004"},
      {-7, RESULT_ERROR_NO_USER_ERROR, "ST_ERROR005"},  // a negative erroNo defers as 0 does
      // A caller's own positive number wins over the component's.
      {1, RESULT_ERROR_NO_NON, "ST_ERROR001"},  // a cloud save that is not a valid save
      {2, RESULT_ERROR_NO_USER_ERROR, "ST_ERROR002"},  // an outdated game version
      {11, RESULT_ERROR_NO_NETWORK, "ST_ERROR011"},  // an outfit purchase not confirmed
      {123, RESULT_ERROR_NO_NON, "ST_ERROR123"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HttpErrorMessageId(c.erroNo, c.componentErrNo), c.id)
        << "erroNo " << c.erroNo << ", component error " << c.componentErrNo;
  }
}

TEST(HttpErrorMessage, ShownInTheScenesPlainWindow) {
  GlobalData::g_stringData = {{"ST_ERROR004", -1, "server trouble"},
                              {"ST_ERROR011", -1, "not bought"}};
  auto textNode = engine::Node::create("WindowText");
  engine::Label* text = textNode->addComponent<engine::Label>();
  auto window = std::make_shared<PurposeWindow>();
  window->m_text = text->ref<engine::Label>();
  auto scene = std::make_shared<ParentScene>();
  scene->m_purposeWindow = window->ref<PurposeWindow>();
  TevHttp http;
  http.m_errNo = RESULT_ERROR_NO_CODE_COUNT;

  scene->HttpErrorMessage(http, 0);
  EXPECT_EQ(text->text, "server trouble");
  EXPECT_TRUE(window->IsWindow());
  EXPECT_EQ(window->m_buttonNum, 0) << "no buttons: a tap closes it";

  scene->HttpErrorMessage(http, 11);
  EXPECT_EQ(text->text, "not bought");
  GlobalData::g_stringData.clear();
}

}  // namespace
