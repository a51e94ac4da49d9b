// (c) 1,000 sequential keep-alive POSTs to a local server: through the per-frame client (the
// engine's frames drive it) against plain libcurl easy calls on one reused handle.
#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include "engine/core/engine.h"
#include "engine/net/http.h"
#include "tests/net/local_server.h"

namespace {

constexpr int kPosts = 1000;

wardrobe_test::LocalServer& server() {
  static wardrobe_test::LocalServer* s = [] {
    auto* srv = new wardrobe_test::LocalServer;
    // Replies go out uncompressed, so the figures measure the clients rather than the server's
    // compressor (both clients offer compression alike).
    srv->server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
      const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
      return httplib::Server::HandlerResponse::Unhandled;
    });
    srv->server.Post("/Marble00/Shop/Login.php", [](const httplib::Request& req, httplib::Response& res) {
      res.set_content(R"({"ERROR_NO":0,"id":")" + req.get_param_value("id") + R"("})", "application/json");
    });
    srv->start();
    return srv;
  }();
  return *s;
}

const std::vector<engine::FormField> kForm = {{"version", "1"}, {"app", "7"}, {"id", "ABCDEF123456"}, {"pass", "s3cret+pass"}};

// Arg 0: frames run back to back; Arg 1: each frame first waits for network activity (<= 5 ms).
void BM_PostsPerFrameClient(benchmark::State& state) {
  std::string url = server().url("/Marble00/Shop/Login.php");
  engine::Engine eng{engine::EngineConfig{}};
  engine::HttpClient http(eng);
  // The stack's one-off load is not part of a request's cost.
  if (engine::Status loaded = http.loadNow(); !loaded) state.SkipWithError(loaded.error().message.c_str());
  bool waitForActivity = state.range(0) == 1;
  for (auto _ : state) {
    for (int i = 0; i < kPosts; ++i) {
      engine::HttpRequest req;
      req.method = engine::HttpRequest::Method::Post;
      req.url = url + "?t=" + std::to_string(i);
      req.form = kForm;
      auto reply = http.send(std::move(req));
      while (!reply->done) {
        if (waitForActivity) http.wait(5);
        eng.frame(1.0f / 60);
      }
      if (!reply->ok()) state.SkipWithError(reply->error.c_str());
      benchmark::DoNotOptimize(reply->body.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_PostsPerFrameClient)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

size_t collect(char* data, size_t size, size_t n, void* user) {
  static_cast<std::string*>(user)->append(data, size * n);
  return size * n;
}

void BM_PostsCurlEasy(benchmark::State& state) {
  std::string url = server().url("/Marble00/Shop/Login.php");
  CURL* easy = curl_easy_init();
  std::string body;
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &collect);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  // The same request as the client sends: compressed replies welcome.
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  for (auto _ : state) {
    for (int i = 0; i < kPosts; ++i) {
      std::string u = url + "?t=" + std::to_string(i);
      std::string form = engine::encodeForm(kForm);
      body.clear();
      curl_easy_setopt(easy, CURLOPT_URL, u.c_str());
      curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, form.c_str());
      CURLcode rc = curl_easy_perform(easy);
      if (rc != CURLE_OK) state.SkipWithError(curl_easy_strerror(rc));
      benchmark::DoNotOptimize(body.data());
    }
  }
  curl_easy_cleanup(easy);
  state.SetItemsProcessed(state.iterations() * kPosts);
}
BENCHMARK(BM_PostsCurlEasy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
