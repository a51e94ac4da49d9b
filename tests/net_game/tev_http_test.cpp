// The game's request component over real HTTP: the reply modes, error numbers and addressing
// against a small local server that can misbehave on purpose, then the real wardrobe-server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/net/http.h"
#include "src/frame/parent_scene.h"
#include "src/net/http_error_message.h"
#include "src/net/kigae_http.h"
#include "src/net/protocol/protocol.h"
#include "src/net/tev_http.h"
#include "src/state/global_data.h"
#include "src/state/tev_main.h"
#include "tests/net/local_server.h"
#include "tests/support/server_process.h"

using wardrobe_test::LocalServer;

namespace {

// Holds an engine, its HTTP client and one request component. Requests move forward while frames
// run, so a test starts a call, lets Finish() drive the engine, then reads the result from http.
class TevHttpTest : public ::testing::Test {
 protected:
  void SetUp() override { http = std::make_shared<TevHttp>(); }
  // The environment belongs to the whole process, so an address left set here would redirect later
  // tests.
  void TearDown() override { unsetenv("WARDROBE_SERVER_URL"); }

  void PointAt(const std::string& base) { setenv("WARDROBE_SERVER_URL", base.c_str(), 1); }
  // Runs frames until the component's request has ended.
  void Finish() {
    EXPECT_FALSE(http->IsEnd()) << "a request never ends within the call that starts it";
    wardrobe_test::runFramesUntil(eng, [&] { return http->IsEnd(); }, 20);
    // ASSERT_TRUE returns from this helper alone. The calling test carries on with the failure
    // recorded, so a timeout can be followed by further failures about the result.
    ASSERT_TRUE(http->IsEnd());
  }
  // Starts a shop call, runs it to its end and returns the error number. The reply stays in http,
  // so a test reads the data after this returns and before the next call. The form is taken by
  // value: callers that need theirs again pass a copy, the others move it in.
  TEV_RESULT_ERROR_NO Shop(const std::string& endpoint, TevForm form = {}, bool isJson = true,
                           bool isBinary = false) {
    GLOBAL_DATA_CONST::StartKigaeHttp(*http, endpoint, std::move(form), isJson, isBinary);
    Finish();
    return http->GetErrorNo();
  }

  // Members are destroyed in reverse order, so the component goes first, then the client, then the
  // engine that the client was built on. Keep this order when adding members.
  engine::Engine eng{engine::EngineConfig{}};
  engine::HttpClient client{eng};
  std::shared_ptr<TevHttp> http;
};

// ---------------------------------------------------------------------------------------------
// A local stand-in for the shop service: each endpoint replies in one chosen (mis)shape.

class TevHttpFakeShop : public TevHttpTest {
 protected:
  // One server for the suite: it outlives every test's HTTP client, whose kept-alive
  // connections would otherwise hold up its stop.
  static void SetUpTestSuite() {
    server = new LocalServer();
    // Builds a handler that answers with a fixed JSON body. The body is captured by value because
    // the handlers run long after this function has returned.
    auto json = [](nlohmann::json body) {
      return [body](const httplib::Request&, httplib::Response& res) {
        res.set_content(body.dump(), "application/json");
      };
    };
    std::map<std::string, httplib::Server::Handler> routes;
    routes["NoError"] = json({{"coin", 1234567890123LL}, {"name", "cat"}});
    routes["Refused"] = json({{"ERROR_NO", 400}, {"kept", "yes"}});
    routes["Spent"] = json({{"ERROR_NO", 600}});
    // 2^32 + 400 is 4294967696. Its low 32 bits are 400, so this should read as the same error as
    // "Refused".
    routes["Wrapped"] = json({{"ERROR_NO", (int64_t{1} << 32) + 400}});
    routes["TextErrorNo"] = json({{"ERROR_NO", "400"}});
    routes["FloatErrorNo"] = json({{"ERROR_NO", 400.5}});
    // 2^63 is one more than the largest int64_t, so the JSON number is held as unsigned and has no
    // signed 64-bit value.
    routes["HugeErrorNo"] = json({{"ERROR_NO", uint64_t{1} << 63}});
    routes["List"] = json(nlohmann::json::array({1, 2}));
    routes["Text"] = [](const httplib::Request&, httplib::Response& res) {
      res.set_content("<html>maintenance</html>", "text/html");
    };
    routes["Bytes"] = [](const httplib::Request&, httplib::Response& res) {
      res.set_content(bytes, "application/octet-stream");
    };
    // The delay keeps the request open long enough for a test to destroy the component while it is
    // still running.
    routes["Slow"] = [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      res.set_content("{}", "application/json");
    };
    // The body claims error number 0, so a client that looked at the body before the HTTP status
    // would wrongly report success.
    routes["Fail500"] = [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content("{\"ERROR_NO\":0}", "application/json");
    };
    // Sends the request back as JSON so that tests can check what was posted. Query values and
    // urlencoded fields arrive in req.params, multipart parts in req.files. A part without a
    // filename is an ordinary field and joins params; a part with one is listed under files with
    // its bytes as numbers.
    routes["Echo"] = [](const httplib::Request& req, httplib::Response& res) {
      nlohmann::json params = nlohmann::json::object(), files = nlohmann::json::object();
      for (const auto& [k, v] : req.params) params[k] = v;
      for (const auto& [k, f] : req.files) {
        if (f.filename.empty()) params[k] = f.content;
        else files[k] = {{"filename", f.filename},
                         {"bytes", std::vector<uint8_t>(f.content.begin(), f.content.end())}};
      }
      res.set_content(nlohmann::json{{"method", req.method}, {"path", req.path},
                                     {"params", params}, {"files", files},
                                     {"type", req.get_header_value("Content-Type")}}.dump(),
                      "application/json");
    };
    // Any other endpoint is a 404 page.
    server->server.Post(R"(/Marble00/Shop/(\w+)\.php)",
                        [routes](const httplib::Request& req, httplib::Response& res) {
                          // matches[1] is the captured endpoint name: "/Marble00/Shop/Echo.php"
                          // looks up "Echo". The lambda owns a copy of the table, since the local
                          // map ends with SetUpTestSuite.
                          auto it = routes.find(req.matches[1]);
                          if (it != routes.end()) return it->second(req, res);
                          res.status = 404;
                          res.set_content("not here", "text/plain");
                        });
    server->start();
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // The base version creates the component, so leaving out that call would leave http null.
  void SetUp() override {
    TevHttpTest::SetUp();
    PointAt(server->url("/"));
  }

  // The length is spelled out because the text starts with a zero byte, where a plain C string
  // would end. It counts 3 leading bytes, 16 of JSON-like text and the final zero, 20 in all.
  static inline const std::string bytes = std::string("\0\x01\xff{\"ERROR_NO\":400}\0", 20);
  static inline LocalServer* server = nullptr;
};

// All cases share one component, so each row also shows that the previous row's error number was
// replaced.
TEST_F(TevHttpFakeShop, ErrorNumbersByReplyShape) {
  struct Case {
    const char* endpoint;
    TEV_RESULT_ERROR_NO expected;
    const char* why;
  };
  const Case cases[] = {
      {"NoError", RESULT_ERROR_NO_NON, "a map without ERROR_NO is success"},
      {"Refused", RESULT_ERROR_NO_USER_ERROR, "the server's number is taken"},
      {"Spent", RESULT_ERROR_NO_CODE_COUNT, "the server's number is taken"},
      {"Wrapped", RESULT_ERROR_NO_USER_ERROR, "the low 32 bits of a 64-bit number"},
      {"TextErrorNo", RESULT_ERROR_NO_DBERROR, "a text ERROR_NO is not a number"},
      {"FloatErrorNo", RESULT_ERROR_NO_DBERROR, "a fraction is not an integer"},
      {"HugeErrorNo", RESULT_ERROR_NO_DBERROR, "beyond 64 signed bits"},
      {"List", RESULT_ERROR_NO_DBERROR, "JSON that is not a map"},
      {"Text", RESULT_ERROR_NO_DBERROR, "a reply that is not JSON"},
      {"Missing", RESULT_ERROR_NO_DBERROR, "HTTP 404 is a status error, not a network error"},
      {"Fail500", RESULT_ERROR_NO_DBERROR, "HTTP 500, whatever its body says"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Shop(c.endpoint), c.expected) << c.endpoint << ": " << c.why;
  }
  // The table ends with "Fail500", so the 404 is requested again to give the message check a fresh
  // error number.
  Shop("Missing");
  EXPECT_EQ(HttpErrorMessageId(0, http->GetErrorNo()), "ST_ERROR001") << "an HTTP status error";
}

TEST_F(TevHttpFakeShop, JsonRepliesAreKeptAndReadByKey) {
  ASSERT_EQ(Shop("NoError"), RESULT_ERROR_NO_NON);
  // The value does not fit in 32 bits, so a narrowing read anywhere on the way would change it.
  EXPECT_EQ(http->GetResultDataNum("coin"), 1234567890123LL) << "64-bit numbers survive";
  EXPECT_EQ(http->GetResultDataText("name"), "cat");
  // Text reads tell two cases apart: a key holding another type gives an empty string, a missing
  // key gives nullopt. Number reads return 0 for both, so a caller cannot tell a missing number
  // from a zero.
  EXPECT_EQ(http->GetResultDataText("coin"), "") << "a number read as text";
  EXPECT_EQ(http->GetResultDataText("absent"), std::nullopt);
  EXPECT_EQ(http->GetResultDataNum("name"), 0);
  EXPECT_EQ(http->GetResultDataNum("absent"), 0);

  ASSERT_EQ(Shop("Refused"), RESULT_ERROR_NO_USER_ERROR);
  EXPECT_EQ(http->GetResultDataText("kept"), "yes") << "a refusal keeps the parsed map";

  // An unparsable reply replaces the map kept from "Refused" with null, and reading a number from
  // null still gives 0.
  ASSERT_EQ(Shop("Text"), RESULT_ERROR_NO_DBERROR);
  EXPECT_TRUE(http->GetResultData().is_null());
  EXPECT_EQ(http->GetResultDataNum("coin"), 0);
}

TEST_F(TevHttpFakeShop, ModesBinaryFirstThenJsonThenText) {
  ASSERT_EQ(Shop("Bytes", {}, true, true), RESULT_ERROR_NO_NON)
      << "with both modes the body is bytes and is not parsed, ERROR_NO inside or not";
  // Both sides are compared as full-length strings, so the zero bytes inside and at the end count
  // too.
  EXPECT_EQ(std::string(http->GetResultByte().begin(), http->GetResultByte().end()), bytes);
  EXPECT_TRUE(http->GetResultData().is_null());

  // With both flags off the body is kept as text. The HTML page that counts as an error in JSON
  // mode is a success here.
  ASSERT_EQ(Shop("Text", {}, false, false), RESULT_ERROR_NO_NON) << "text mode parses nothing";
  EXPECT_EQ(http->GetResultText(), "<html>maintenance</html>");
  // Each mode writes its own result field, so the bytes from the first call are still there. A
  // caller has to read the field of the mode it asked for, since the others may hold an older
  // reply.
  EXPECT_EQ(http->GetResultByte().size(), bytes.size()) << "the other modes' results stay";

  // A failed request drops its body: the earlier results are what the caller still sees.
  EXPECT_EQ(Shop("Missing", {}, false, false), RESULT_ERROR_NO_DBERROR);
  EXPECT_EQ(http->GetResultText(), "<html>maintenance</html>");
}

TEST_F(TevHttpFakeShop, ShopCallsPostTheFormWithVersionAppAndCacheBuster) {
  TevForm form;
  // The value contains & = and ?, which would split or cut the field if the form were sent without
  // escaping.
  form.AddField("IdPass", "0000000000000042pass&=?");
  form.AddField("Flag", 1);
  ASSERT_EQ(Shop("Echo", std::move(form)), RESULT_ERROR_NO_NON);
  const nlohmann::json& echo = http->GetResultData();
  EXPECT_EQ(echo["method"], "POST");
  EXPECT_EQ(echo["path"], "/Marble00/Shop/Echo.php");
  EXPECT_EQ(echo["type"], "application/x-www-form-urlencoded");
  const nlohmann::json& params = echo["params"];
  EXPECT_EQ(params["IdPass"], "0000000000000042pass&=?");
  EXPECT_EQ(params["Flag"], "1");
  // The test added neither version nor app; StartKigaeHttp puts both in the form.
  EXPECT_EQ(params["version"], "1");
  EXPECT_EQ(params["app"], std::to_string(kKigaeApp));
  // The stamp travels in the query string, not the form, but the echo lists it in params because
  // the server merges the two.
  std::string t = params["t"].get<std::string>();
  EXPECT_EQ(http->m_url, server->url("/Marble00/Shop/Echo.php?t=") + t);
  int64_t stamp = std::stoll(t);
  // The flag is the top bit of the 64-bit value, so every stamp that carries it reads as a
  // negative number.
  EXPECT_LT(stamp, 0) << "the local-time flag sits in the sign bit";
  int64_t now = TevHttp::TimeBinary(std::chrono::system_clock::now());
  // Comparing still works on negative stamps: both have the same top bit, so the later time is the
  // larger number.
  EXPECT_LE(stamp, now);
  // 600,000,000 ticks of 100 ns are 60 seconds.
  EXPECT_GT(stamp, now - int64_t{600'000'000}) << "within a minute of now, in 100 ns ticks";
}

TEST_F(TevHttpFakeShop, AFileFieldMakesTheFormMultipart) {
  std::vector<uint8_t> blob(125121);
  // 7 is odd, so i * 7 modulo 256 runs through all 256 byte values before repeating. The upload
  // therefore contains zeros, line breaks and bytes that are not valid text.
  for (size_t i = 0; i < blob.size(); ++i) blob[i] = static_cast<uint8_t>(i * 7);
  TevForm form;
  form.AddField("IdPass", "x");
  form.AddBinaryData("file", blob);
  ASSERT_EQ(Shop("Echo", std::move(form)), RESULT_ERROR_NO_NON);
  const nlohmann::json& echo = http->GetResultData();
  // rfind with position 0 tests for a prefix. The header continues with a boundary string, so it
  // cannot be compared for equality.
  EXPECT_EQ(echo["type"].get<std::string>().rfind("multipart/form-data", 0), 0u) << echo["type"];
  EXPECT_EQ(echo["params"]["IdPass"], "x");
  EXPECT_EQ(echo["params"]["version"], "1");
  // The filename matters: the echo sorts parts by it, and a part without one would have landed in
  // params.
  EXPECT_EQ(echo["files"]["file"]["filename"], "file");
  EXPECT_EQ(echo["files"]["file"]["bytes"].get<std::vector<uint8_t>>(), blob);
}

TEST_F(TevHttpFakeShop, ParentSceneStartHttpAsksForJson) {
  auto scene = std::make_shared<ParentScene>();
  // StartHttp is given no mode flags, so the two checks after Finish() show which ones it chose
  // itself.
  scene->StartHttp(*http, "Refused", {});
  Finish();
  EXPECT_TRUE(http->m_isJson);
  EXPECT_FALSE(http->m_isBinary);
  EXPECT_EQ(http->GetErrorNo(), RESULT_ERROR_NO_USER_ERROR);
  EXPECT_EQ(http->GetResultDataText("kept"), "yes");
}

TEST_F(TevHttpFakeShop, ANewRequestReplacesTheRunningOne) {
  // No frame runs between the two calls, so the first request is still pending when the second
  // starts. Their replies differ in error number, which shows whose reply arrived.
  GLOBAL_DATA_CONST::StartKigaeHttp(*http, "Refused", {}, true, false);
  GLOBAL_DATA_CONST::StartKigaeHttp(*http, "NoError", {}, true, false);
  Finish();
  EXPECT_EQ(http->GetErrorNo(), RESULT_ERROR_NO_NON);
  // The first request's reply never lands, not even a few frames later.
  for (int i = 0; i < 30; ++i) eng.frame(1.0f / 60);
  // The loop above steps 30 frames of 1/60 s, half a second of engine time. Had the first reply
  // been delivered late, the number would now be the refusal's and "coin" would be gone.
  EXPECT_EQ(http->GetErrorNo(), RESULT_ERROR_NO_NON);
  EXPECT_EQ(http->GetResultDataNum("coin"), 1234567890123LL);
}

TEST_F(TevHttpFakeShop, AComponentGoneBeforeItsReplyIsLeftAlone) {
  GLOBAL_DATA_CONST::StartKigaeHttp(*http, "NoError", {}, true, false);
  // Drops the fixture's reference while the request is pending; http is null from here on, so the
  // rest of the test looks at the client instead.
  http.reset();
  for (int i = 0; i < 60; ++i) eng.frame(1.0f / 60);  // must not touch the freed component
  EXPECT_EQ(client.running(), 0);
}

TEST_F(TevHttpFakeShop, ASceneFileHoldsTheComponentAndItsDestructionCancelsTheRequest) {
  // Builds the component from scene data rather than in code, which works only if the type name
  // "TevHttp" is known to the loader.
  auto scene = eng.scenes().loadFromJson(
      "Banner", nlohmann::json::parse(R"({"nodes": [{"name": "MyBannerCanvas",
                                          "components": [{"type": "TevHttp"}]}]})"),
      "Banner.json");
  ASSERT_TRUE(scene.ok()) << scene.error().message;
  engine::Node* canvas = eng.scenes().findNode("MyBannerCanvas");
  ASSERT_NE(canvas, nullptr);
  // A borrowed pointer: the node owns the component, so onCanvas must not be used after
  // canvas->destroy() below.
  TevHttp* onCanvas = canvas->getComponent<TevHttp>();
  ASSERT_NE(onCanvas, nullptr) << "registered under its class name";

  // HttpRequest takes a complete address, so this test does not depend on the environment override
  // or on the shop form fields.
  onCanvas->HttpRequest(server->url("/Marble00/Shop/NoError.php"), {}, true, false);
  wardrobe_test::runFramesUntil(eng, [&] { return onCanvas->IsEnd(); });
  EXPECT_EQ(onCanvas->GetErrorNo(), RESULT_ERROR_NO_NON);

  onCanvas->HttpRequest(server->url("/Marble00/Shop/Slow.php"), {}, true, false);
  // The handler sleeps for 300 ms, so the request is still counted here. Without this check, the
  // zero below could simply mean that it had already finished.
  EXPECT_EQ(client.running(), 1);
  canvas->destroy();
  eng.frame(1.0f / 60);
  EXPECT_EQ(client.running(), 0) << "the slow request went with its component";
  // More frames give a reply still queued for the destroyed component the chance to be delivered.
  // The test passes by surviving them.
  for (int i = 0; i < 30; ++i) eng.frame(1.0f / 60);
}

// ---------------------------------------------------------------------------------------------
// Addresses.

TEST(TevHttpAddress, CacheBusterJoinsTheQuery) {
  // An address without a query gets '?', one that already has a query gets '&'.
  EXPECT_EQ(TevHttp::AddCacheBuster("https://h/Marble00/Shop/Login.php", -5),
            "https://h/Marble00/Shop/Login.php?t=-5");
  EXPECT_EQ(TevHttp::AddCacheBuster("https://h/adv/kestrel/?TYPE=myBanner&ID=x", 42),
            "https://h/adv/kestrel/?TYPE=myBanner&ID=x&t=42");
  // The Unix epoch as a local-time binary: 621355968000000000 ticks with the top bit set.
  EXPECT_EQ(TevHttp::TimeBinary(std::chrono::system_clock::time_point{}),
            static_cast<int64_t>(621355968000000000ull | 0x8000000000000000ull));
}

TEST(TevHttpAddress, ServerBaseFromBuildOrEnvironment) {
  // Cleared first, so that built holds the address from the build and not one inherited from the
  // shell that runs the tests.
  unsetenv("WARDROBE_SERVER_URL");
  std::string built = TevHttp::HTTP_SERVER_URL();
  EXPECT_EQ(built.back(), '/');
  EXPECT_EQ(GLOBAL_DATA_CONST::KIGAE_HTTP(), built + "Marble00/Shop/");
  setenv("WARDROBE_SERVER_URL", "http://10.0.0.1:9/base", 1);
  EXPECT_EQ(GLOBAL_DATA_CONST::KIGAE_HTTP(), "http://10.0.0.1:9/base/Marble00/Shop/")
      << "a base without its final slash gets one";
  setenv("WARDROBE_SERVER_URL", "", 1);
  EXPECT_EQ(TevHttp::HTTP_SERVER_URL(), built) << "an empty override is no override";
  // This is a plain TEST without the fixture's TearDown, so it has to clear the variable itself.
  unsetenv("WARDROBE_SERVER_URL");
}

TEST(TevHttpAddress, EncodeHTMLForm) {
  EXPECT_EQ(TevHttp::EncodeHTMLForm(nullptr), "");
  EXPECT_EQ(TevHttp::EncodeHTMLForm(std::vector<TevPostData>{}), "");
  // A space becomes %20 rather than '+', and a literal '+' becomes %2B, so the two cannot be
  // confused when decoded. The '&' inside a value becomes %26, while the one between fields stays
  // as it is.
  EXPECT_EQ(TevHttp::EncodeHTMLForm({{"a b", "1&2"}, {"Mail", "x+y@z.jp"}}),
            "a%20b=1%262&Mail=x%2By%40z.jp");
}

// ---------------------------------------------------------------------------------------------
// No server.

TEST_F(TevHttpTest, ARefusedConnectionIsANetworkError) {
  PointAt("http://127.0.0.1:" + std::to_string(wardrobe_test::closedPort()) + "/");
  // No HTTP status ever arrives, which sets this apart from the 404 case: the number is NO_NETWORK
  // instead of DBERROR, and the message 003 instead of 001.
  EXPECT_EQ(Shop("Version"), RESULT_ERROR_NO_NETWORK);
  EXPECT_EQ(HttpErrorMessageId(0, http->GetErrorNo()), "ST_ERROR003");
}

// Unlike the fixture, this engine has no HttpClient. The request then ends inside HttpRequest
// itself, with no frame run, so Finish(), which expects a request still under way, would not fit
// here.
TEST(TevHttpNoService, WithoutAnHttpServiceTheRequestEndsAsANetworkError) {
  engine::Engine eng{engine::EngineConfig{}};
  TevHttp http;
  http.HttpRequest("http://127.0.0.1:1/x.php", {}, true, false);
  EXPECT_TRUE(http.IsEnd());
  EXPECT_EQ(http.GetErrorNo(), RESULT_ERROR_NO_NETWORK);
}

// ---------------------------------------------------------------------------------------------
// The real server, as the account and shop screens call it.

class TevHttpServer : public TevHttpTest {
 protected:
  // In a build without the macro the pointer stays null, and SetUp turns that into a skip for each
  // test.
  static void SetUpTestSuite() {
#ifdef WARDROBE_NET_GAME_SERVER
    server = new wardrobe_test::SqliteServer();
#endif
  }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    TevHttpTest::SetUp();
    if (!server) GTEST_SKIP() << "wardrobe-server is not part of this build";
    ASSERT_NE(server->port(), 0) << "wardrobe-server did not start:\n" << server->log();
    PointAt(server->url());
  }
  // CreateUser then Login: the 48-character login id and the one-time pass.
  std::pair<std::string, std::string> NewAccount() {
    EXPECT_EQ(Shop("CreateUser"), RESULT_ERROR_NO_NON);
    // The user number written as 16 characters, followed by the 32-character "Pass", makes the 48
    // that are checked below.
    std::string loginId = TevMain::TevNumberString(http->GetResultDataNum("UserId"), 16, 10) +
                          http->GetResultDataText("Pass").value_or("");
    EXPECT_EQ(loginId.size(), 48u);
    TevForm login;
    login.AddField("IdPass", loginId);
    EXPECT_EQ(Shop("Login", std::move(login)), RESULT_ERROR_NO_NON);
    // The login reply carries its own secret under the lower-case key "pass". The one-time pass is
    // the same 16-character user number with that secret in place of the first one.
    return {loginId, loginId.substr(0, 16) + http->GetResultDataText("pass").value_or("")};
  }
  static TevForm WithId(const std::string& idPass) {
    TevForm form;
    form.AddField("IdPass", idPass);
    return form;
  }

  static wardrobe_test::SqliteServer* server;
};
wardrobe_test::SqliteServer* TevHttpServer::server = nullptr;

TEST_F(TevHttpServer, VersionAnswersTheGameVersion) {
  ASSERT_EQ(Shop("Version"), RESULT_ERROR_NO_NON);
  EXPECT_EQ(http->GetResultDataNum("GameVersion"), 1);
}

TEST_F(TevHttpServer, AccountCallsSucceedWithTheOneTimePassAndAreRefusedWithAWrongOne) {
  auto [loginId, onePass] = NewAccount();
  EXPECT_EQ(Shop("GetAcountData", WithId(onePass)), RESULT_ERROR_NO_NON);

  // Changing the last character to one that is certain to differ keeps the length and the user
  // number right, so only the secret part is wrong.
  std::string wrong = onePass;
  wrong.back() = wrong.back() == 'a' ? 'b' : 'a';
  EXPECT_EQ(Shop("GetAcountData", WithId(wrong)), RESULT_ERROR_NO_USER_ERROR);
  EXPECT_EQ(HttpErrorMessageId(0, http->GetErrorNo()), "ST_ERROR005");
  EXPECT_EQ(Shop("GetAcountData", WithId(loginId)), RESULT_ERROR_NO_USER_ERROR)
      << "the login id itself is no one-time pass";
}

TEST_F(TevHttpServer, CloudSaveGoesUpAsAFileAndComesBackAsBytes) {
  auto [loginId, onePass] = NewAccount();
  // Binary mode: an account without a save answers with success and zero bytes, not with an error,
  // so a caller has to check for an empty result.
  ASSERT_EQ(Shop("ServerLoad", WithId(onePass), false, true), RESULT_ERROR_NO_NON);
  EXPECT_TRUE(http->GetResultByte().empty()) << "nothing saved yet";

  GlobalData::ResetSaveData();
  GlobalData::SetBgNo(7);
  // Kept in a local so that the download can be compared byte for byte with what was sent.
  std::vector<uint8_t> blob = GlobalData::GetServerSaveBin();
  TevForm save = WithId(onePass);
  save.AddBinaryData("file", blob);
  ASSERT_EQ(Shop("ServerSave", std::move(save)), RESULT_ERROR_NO_NON);

  // The same pass serves the first load, the save and this load; the calls in between do not use
  // it up.
  ASSERT_EQ(Shop("ServerLoad", WithId(onePass), false, true), RESULT_ERROR_NO_NON);
  EXPECT_EQ(http->GetResultByte(), blob);
}

// ---------------------------------------------------------------------------------------------
// The error numbers as the real server sends them: each reaches the game as the same number and
// shows the message the game gives that number.

class TevHttpServerErrors : public TevHttpTest {
 protected:
  // A server of its own: one account may be made per address, and a spent coin code is on file.
  static void SetUpTestSuite() {
#ifdef WARDROBE_NET_GAME_SERVER
    char tmpl[] = "/tmp/wardrobe-net-errors-XXXXXX";
    // Returning early here, or when the admin command fails, leaves server null, and the tests are
    // then skipped.
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    std::string db = "sqlite:" + dir + "/server.db";
    // The admin command puts the coin code in the database file before the server opens it.
    std::string addCode = std::string(std::getenv("WARDROBE_BIN_DIR")) +
                          "/wardrobe-server admin --db " + db + " add-code SPENT-1 5 0";
    if (std::system(addCode.c_str()) != 0) return;
    // One account creation is allowed per window, and the window has to outlast the test: the last
    // case in the table relies on the second creation being refused.
    server = new wardrobe_test::ServerProcess(
        db, {"--log-requests", "0", "--limit-create", "1", "--rate-window", "86400"}, dir + "/server.log");
#endif
  }
  static void TearDownTestSuite() {
    // The server goes first, because its database and log live in the folder removed below.
    delete server;
    server = nullptr;
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
  }
  void SetUp() override {
    TevHttpTest::SetUp();
    if (!server) GTEST_SKIP() << "wardrobe-server is not part of this build";
    ASSERT_NE(server->port(), 0) << "wardrobe-server did not start:\n" << server->log();
    PointAt(server->url());
  }
  // A shop call with the version and game number given, which StartKigaeHttp fixes.
  TEV_RESULT_ERROR_NO Raw(const std::string& endpoint, int version, int app, TevForm form = {}) {
    form.AddField(protocol::field::kVersion, version);
    form.AddField(protocol::field::kApp, app);
    http->HttpRequest(GLOBAL_DATA_CONST::KIGAE_HTTP() + endpoint + protocol::kEndpointSuffix,
                      std::move(form), true, false);
    Finish();
    return http->GetErrorNo();
  }

  static inline std::string dir;
  static inline wardrobe_test::ServerProcess* server = nullptr;
};

TEST_F(TevHttpServerErrors, EachErrorTheServerSendsShowsItsMessage) {
  // Uses up the single account creation that this server allows, which sets up the last case of
  // the table.
  ASSERT_EQ(Shop(protocol::endpoint::kCreateUser), RESULT_ERROR_NO_NON);
  std::string loginId = TevMain::TevNumberString(http->GetResultDataNum("UserId"), 16, 10) +
                        http->GetResultDataText("Pass").value_or("");
  TevForm login;
  login.AddField(protocol::field::kIdPass, loginId);
  ASSERT_EQ(Shop(protocol::endpoint::kLogin, std::move(login)), RESULT_ERROR_NO_NON);
  std::string onePass = loginId.substr(0, 16) + http->GetResultDataText("pass").value_or("");
  // Makes a new form for each request, since a call consumes the form it is given.
  auto withPass = [](const std::string& pass) {
    TevForm form;
    form.AddField(protocol::field::kIdPass, pass);
    return form;
  };
  std::string wrongPass = onePass;
  wrongPass.back() = wrongPass.back() == 'a' ? 'b' : 'a';
  TevForm spentCode = withPass(onePass);
  spentCode.AddField(protocol::field::kCode, "SPENT-1");

  struct Case {
    const char* what;
    std::function<TEV_RESULT_ERROR_NO()> call;
    TEV_RESULT_ERROR_NO errorNo;
    const char* message;
  };
  // The calls are stored as lambdas and run in the loop below, so building the table sends
  // nothing. They capture by reference and depend on the account made above.
  const Case cases[] = {
      {"an older shop version",
       [&] { return Raw(protocol::endpoint::kGetAcountData, 2, kKigaeApp, withPass(onePass)); },
       RESULT_ERROR_NO_VERSION, "ST_ERROR002"},
      {"another game's number",
       [&] { return Raw(protocol::endpoint::kVersion, kKigaeVersion, kKigaeApp + 1); },
       RESULT_ERROR_NO_ARGUMENT, "ST_ERROR001"},
      {"a refused one-time pass",
       [&] { return Shop(protocol::endpoint::kGetAcountData, withPass(wrongPass)); },
       RESULT_ERROR_NO_USER_ERROR, "ST_ERROR005"},
      {"a spent coin code", [&] { return Shop(protocol::endpoint::kCode, spentCode); },
       RESULT_ERROR_NO_CODE_COUNT, "ST_ERROR004"},
      {"a second account from one address",
       [&] { return Shop(protocol::endpoint::kCreateUser); }, RESULT_ERROR_NO_SERVER,
       "ST_ERROR004"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The call has to come before the message check, which reads the error number this request
    // left in http.
    EXPECT_EQ(c.call(), c.errorNo);
    EXPECT_EQ(HttpErrorMessageId(0, http->GetErrorNo()), c.message);
  }
}

}  // namespace
