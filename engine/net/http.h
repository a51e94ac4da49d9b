// HTTP: non-blocking requests on libcurl's multi interface, driven once a frame on the main
// thread (the engine's completion stage). libcurl and its TLS stack live in a module loaded on
// a worker thread when first needed (prepare() or the first request), not at the program's
// start; requests sent before it is ready wait for it, and their time-outs count from their
// real start. When it cannot be loaded every request ends in a transport failure saying so.
// A request returns a reply handle at once; the reply fills in over later frames and reports
// done with one of three outcomes: success (a 2xx status), an HTTP error status, or a transport
// failure (no connection, TLS refused, a body cut off, a stalled or timed-out transfer).
//
// Transport rules: only http and https addresses (redirects included, at most 5); TLS peers
// and host names are always verified; connections are kept alive and reused between requests.
// Every request has a connect time-out and a stall time-out (no byte for `stallSeconds`) and
// an optional overall limit, so a dead network ends in a transport failure, never a hang.
//
// Threading: everything here belongs to the main thread; onDone and progress run there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/result.h"

namespace engine {

class Engine;

// One name/value pair of a form.
struct FormField {
  std::string name;
  std::string value;
};

// One part of a multipart form: a text field, or a file field whose bytes are sent under
// `fileName` with `contentType`.
struct FormPart {
  std::string name;
  std::string value;             // text fields; file fields: the file's bytes
  std::string fileName;          // non-empty: a file field
  std::string contentType = "application/octet-stream";
};

// URL-escapes every byte outside the unreserved set (A-Z a-z 0-9 - . _ ~) as %XX.
std::string urlEscape(std::string_view text);
// name=value pairs, both sides escaped, joined by "&"; no fields give "".
std::string encodeForm(const std::vector<FormField>& fields);

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url;
  std::vector<std::string> headers;  // "Name: value"

  // POST bodies (the first that is set wins): a url-encoded form, a multipart form, raw bytes.
  // A POST with none of them sends an empty url-encoded form.
  std::vector<FormField> form;
  std::vector<FormPart> multipart;
  std::string body;
  std::string contentType;  // for `body`

  // Downloads: when set, the body is written to this file instead of memory. With
  // `resumeFrom` > 0 the file is continued from that offset (a Range request); a server that
  // answers with the whole body instead restarts the file from zero.
  std::filesystem::path downloadTo;
  uint64_t resumeFrom = 0;

  long connectTimeoutSeconds = 15;
  long stallSeconds = 30;        // a transfer with no byte for this long fails
  long totalTimeoutSeconds = 0;  // 0: no overall limit (big downloads)
  size_t maxBodyBytes = size_t{64} << 20;  // a larger body (in memory or to a file) fails as a
                                           // transport error
};

struct HttpReply {
  enum class Outcome { Pending, Success, HttpStatus, Transport };

  bool done = false;
  Outcome outcome = Outcome::Pending;
  long status = 0;            // the last HTTP status seen (0 without a response)
  std::string error;          // a log-ready reason for HttpStatus and Transport
  std::vector<uint8_t> body;  // the body of a successful in-memory request (else empty)
  uint64_t received = 0;      // body bytes received so far (this transfer)
  uint64_t expected = 0;      // the announced body length, 0 when unknown
  bool restarted = false;     // a resumed download that the server sent whole

  bool ok() const { return outcome == Outcome::Success; }
  std::string text() const { return std::string(body.begin(), body.end()); }

  // Runs once on the main thread when the outcome is known.
  std::function<void(HttpReply&)> onDone;
};
using HttpHandle = std::shared_ptr<HttpReply>;

// The engine's HTTP service. Construct one with an engine: it registers its per-frame poll at
// Stage::Completions and provides itself as engine.service<HttpClient>().
class HttpClient {
 public:
  // `stackModule` overrides where the network stack is loaded from (defaultStackModule()).
  explicit HttpClient(Engine& engine, std::filesystem::path stackModule = {});
  // Without an engine (benchmarks, tools): call poll() yourself.
  explicit HttpClient(std::filesystem::path stackModule = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // The network stack module: beside the library holding this code, or in ../lib beside the
  // program when the program holds it.
  static std::filesystem::path defaultStackModule();
  // Starts loading the network stack on a worker thread unless it is loading or loaded already.
  // The app calls it once its first frame is on screen.
  void prepare();
  // Loads the network stack on this thread, for programs that want it at once (tools,
  // benchmarks); the error says why it is unavailable.
  Status loadNow();

  // Starts a request and returns at once. A request that cannot even start (a malformed or
  // non-http address, an unwritable download file) completes as a transport failure at the
  // next poll, never in this call.
  HttpHandle send(HttpRequest request);
  // Cancels a running request; its onDone is not called.
  void cancel(const HttpHandle& reply);

  // Advances every transfer without blocking and finishes the completed ones.
  void poll();
  // Waits up to `timeoutMs` for network activity, then polls (tools and benchmarks).
  void wait(int timeoutMs);
  int running() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine* engine_ = nullptr;
  int hook_ = 0;
};

}  // namespace engine
