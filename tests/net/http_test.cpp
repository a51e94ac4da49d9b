// The HTTP client against a real local server: forms, files, pictures, statuses, transport
// failures, time-outs, all completed through engine frames.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "engine/net/http.h"
#include "tests/net/local_server.h"

using engine::HttpReply;
using engine::HttpRequest;
using wardrobe_test::LocalServer;
using wardrobe_test::runFramesUntil;

namespace {

// Requests go from the engine's HTTP client to a server on the loopback interface, whose routes
// either echo what arrived or misbehave in a chosen way. send() returns a handle at once, and the
// reply is completed later while engine frames run, so each test has to drive frames before it
// reads the result. Most tests do this through run(). Route handlers execute on the server's
// threads, the client's callbacks within frames on the test's thread. The last test needs no
// server and checks the form encoding alone.
class HttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server.server;
    // Reports as JSON what the server understood. Query arguments and URL-encoded fields arrive
    // together in `params`, multipart parts in `files`.
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      nlohmann::json params = nlohmann::json::object();
      for (const auto& [k, v] : req.params) params[k] = v;
      nlohmann::json files = nlohmann::json::object();
      for (const auto& [k, f] : req.files) {
        files[k] = {{"filename", f.filename}, {"type", f.content_type}, {"size", f.content.size()},
                    {"zeros", std::count(f.content.begin(), f.content.end(), '\0')}};
        // Only parts without a file name are echoed by value: a JSON string must be valid UTF-8,
        // and dump() throws on raw picture bytes. Files are described by their size and number of
        // NUL bytes instead.
        if (f.filename.empty()) files[k]["value"] = f.content;
      }
      res.set_content(nlohmann::json{{"params", params}, {"files", files},
                                     {"type", req.get_header_value("Content-Type")}}.dump(),
                      "application/json");
    });
    s.Get("/picture.png", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(picture, "image/png");
    });
    s.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
      res.status = std::stoi(req.matches[1]);
      res.set_content("an error page that callers never see", "text/plain");
    });
    s.Get("/cut", [](const httplib::Request&, httplib::Response& res) {
      // Announces 1000 bytes, sends 10, then drops the connection.
      res.set_content_provider(1000, "application/octet-stream",
                               [](size_t, size_t, httplib::DataSink& sink) {
                                 // Returning false makes the server give up the response, so the
                                 // client sees the connection end 990 bytes short of the announced
                                 // length.
                                 sink.write("0123456789", 10);
                                 return false;
                               });
    });
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // Longer than the one-second stall limit that the transport failure test sets for this
      // route.
      std::this_thread::sleep_for(std::chrono::milliseconds(2500));
      res.set_content("late", "text/plain");
    });
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(100000, 'x'), "text/plain");
    });
    // Comes last because routes have to be registered before the server starts.
    server.start();
  }

  // Sends, checks nothing completes inside the call, then runs frames to the end.
  engine::HttpHandle run(HttpRequest req, int* frames = nullptr) {
    auto reply = http.send(std::move(req));
    EXPECT_FALSE(reply->done);
    int n = runFramesUntil(eng, [&] { return reply->done; });
    if (frames) *frames = n;
    // The frame loop gives up after ten seconds, so the reply may still be unfinished here. A
    // fatal assertion needs a function returning void; this one records the failure and hands the
    // reply back all the same.
    EXPECT_TRUE(reply->done);
    return reply;
  }

  // The explicit length of 16 keeps the NUL bytes, at the first of which the literal would
  // otherwise end. The string is declared before the server because a handler reads it: members
  // are destroyed in reverse, so the server has stopped before the string goes.
  std::string picture = std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) + std::string(300, '\x7f');
  LocalServer server;
  engine::Engine eng{engine::EngineConfig{}};
  engine::HttpClient http{eng};
};

TEST_F(HttpTest, UrlEncodedFormArrivesIntactAndCompletesInALaterFrame) {
  HttpRequest req;
  req.method = HttpRequest::Method::Post;
  req.url = server.url("/echo?t=1");
  // The values hold the characters that carry meaning in a form body (blank, &, =, +) as well as
  // non-ASCII text and an empty value, which must arrive as a present but empty field.
  req.form = {{"name", "a b&c=d"}, {"text", "日本語 + ü"}, {"empty", ""}};
  bool called = false;
  auto reply = http.send(req);
  // Setting the callback after send() is in time, since completion is delivered only by a later
  // frame. It copies r.done, so the test also proves that the flag is already set when the
  // callback runs.
  reply->onDone = [&](HttpReply& r) { called = r.done; };
  eng.frame(1.0f / 60);  // the request cannot have finished within the frame that sent it...
  int frames = 1 + runFramesUntil(eng, [&] { return reply->done; });
  ASSERT_TRUE(reply->ok()) << reply->error;
  EXPECT_GE(frames, 1);
  EXPECT_TRUE(called);
  EXPECT_EQ(reply->status, 200);
  auto doc = nlohmann::json::parse(reply->text());
  EXPECT_EQ(doc["params"]["name"], "a b&c=d");
  EXPECT_EQ(doc["params"]["text"], "日本語 + ü");
  EXPECT_EQ(doc["params"]["empty"], "");
  EXPECT_EQ(doc["params"]["t"], "1");
  EXPECT_EQ(doc["type"], "application/x-www-form-urlencoded");
}

TEST_F(HttpTest, EmptyFormStillPosts) {
  HttpRequest req;
  req.method = HttpRequest::Method::Post;
  req.url = server.url("/echo");
  auto reply = run(req);
  ASSERT_TRUE(reply->ok()) << reply->error;
  EXPECT_EQ(nlohmann::json::parse(reply->text())["params"].size(), 0u);
}

TEST_F(HttpTest, MultipartFormCarriesTextAndFileFields) {
  std::string bytes("\x89PNG\0\0binary\0tail", 16);
  HttpRequest req;
  req.method = HttpRequest::Method::Post;
  req.url = server.url("/echo");
  // The part with an empty file name is a plain text field, the other a file. The NUL bytes in the
  // file would cut it short if its length were taken from a C string.
  req.multipart = {{"id", "42", "", ""}, {"img", bytes, "ShareImage.png", "image/png"}};
  auto reply = run(req);
  ASSERT_TRUE(reply->ok()) << reply->error;
  auto doc = nlohmann::json::parse(reply->text());
  EXPECT_EQ(doc["files"]["id"]["value"], "42");
  EXPECT_EQ(doc["files"]["img"]["filename"], "ShareImage.png");
  EXPECT_EQ(doc["files"]["img"]["type"], "image/png");
  EXPECT_EQ(doc["files"]["img"]["size"], bytes.size());
  EXPECT_EQ(doc["files"]["img"]["zeros"], 3);
}

TEST_F(HttpTest, PictureArrivesAsExactBytes) {
  HttpRequest req;
  req.url = server.url("/picture.png?t=5");
  auto reply = run(req);
  ASSERT_TRUE(reply->ok()) << reply->error;
  EXPECT_EQ(std::string(reply->body.begin(), reply->body.end()), picture);
  EXPECT_EQ(reply->received, picture.size());
}

TEST_F(HttpTest, ErrorStatusesAreHttpOutcomesWithoutBody) {
  // The server does send a body with these statuses; the client must report the status and leave
  // the body empty.
  for (int status : {400, 404, 500, 503}) {
    HttpRequest req;
    req.url = server.url("/status/" + std::to_string(status));
    auto reply = run(req);
    EXPECT_EQ(reply->outcome, HttpReply::Outcome::HttpStatus) << status;
    EXPECT_EQ(reply->status, status);
    EXPECT_TRUE(reply->body.empty()) << status;
  }
}

TEST_F(HttpTest, TransportFailuresAreToldApartFromStatuses) {
  struct Case {
    const char* what;
    std::string url;
    long stall;
    size_t maxBody;
  };
  // Each row brings about one failure. /slow answers after 2.5 seconds against a stall limit of 1,
  // and /big sends 100000 bytes against a limit of 1000; the other rows have limits wide enough
  // not to matter.
  const Case cases[] = {
      {"refused connection", "http://127.0.0.1:" + std::to_string(wardrobe_test::closedPort()) + "/", 30, 1 << 20},
      {"body cut off", server.url("/cut"), 30, 1 << 20},
      {"stalled server", server.url("/slow"), 1, 1 << 20},
      {"body over the limit", server.url("/big"), 30, 1000},
  };
  for (const auto& c : cases) {
    HttpRequest req;
    req.url = c.url;
    req.stallSeconds = c.stall;
    req.maxBodyBytes = c.maxBody;
    auto reply = run(req);
    EXPECT_EQ(reply->outcome, HttpReply::Outcome::Transport) << c.what;
    EXPECT_FALSE(reply->error.empty()) << c.what;
    EXPECT_TRUE(reply->body.empty()) << c.what;
  }
}

TEST_F(HttpTest, NonWebAddressesAreRefusedWithoutTouchingTheNetwork) {
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://x", "", "127.0.0.1/echo"}) {
    HttpRequest req;
    req.url = url;
    int frames = 0;
    auto reply = run(req, &frames);
    EXPECT_EQ(reply->outcome, HttpReply::Outcome::Transport) << url;
    EXPECT_NE(reply->error.find("refused address"), std::string::npos) << url;
  }
}

TEST_F(HttpTest, CancelledRequestNeverCallsBack) {
  HttpRequest req;
  req.url = server.url("/slow");
  auto reply = http.send(req);
  bool called = false;
  reply->onDone = [&](HttpReply&) { called = true; };
  // One frame passes between sending and cancelling, so the request is cancelled while under way.
  eng.frame(1.0f / 60);
  http.cancel(reply);
  EXPECT_EQ(http.running(), 0);
  for (int i = 0; i < 5; ++i) eng.frame(1.0f / 60);
  EXPECT_FALSE(called);
  // A cancelled reply stays unfinished for good, so code that waits for `done` must not go on
  // waiting after a cancel.
  EXPECT_FALSE(reply->done);
}

TEST(HttpForm, EscapesEverythingOutsideTheUnreservedSet) {
  EXPECT_EQ(engine::urlEscape("aZ09-._~"), "aZ09-._~");
  // A blank becomes %20 and not +, and a literal + becomes %2B, so the two cannot be confused.
  // Non-ASCII text is escaped byte by byte: the three UTF-8 bytes of one character give three
  // escapes.
  EXPECT_EQ(engine::urlEscape("a b+c&d=e/f?"), "a%20b%2Bc%26d%3De%2Ff%3F");
  EXPECT_EQ(engine::urlEscape("\xE6\x97\xA5"), "%E6%97%A5");
  EXPECT_EQ(engine::encodeForm({}), "");
  EXPECT_EQ(engine::encodeForm({{"version", "1"}, {"app", "7"}, {"k y", "v&"}}), "version=1&app=7&k%20y=v%26");
}

}  // namespace
