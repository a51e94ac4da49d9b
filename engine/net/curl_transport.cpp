// The curl-backed transport: libcurl's multi interface, one easy handle per transfer. Built as
// the module libwardrobe_net_stack.so, loaded by the HTTP client on first need (transport.h).
#include <curl/curl.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/net/transport.h"

namespace engine {
namespace {

// Set by the entry point, which each client's loader may call from its own worker.
std::atomic<HttpTransportLog> gLog{nullptr};

template <class... Args>
void say(log::Level level, const Args&... args) {
  std::string text = log::concat(args...);
  if (HttpTransportLog write = gLog.load()) write(level, text.data(), text.size());
}

class CurlTransport final : public HttpTransport {
 public:
  CurlTransport() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
  }
  ~CurlTransport() override {
    for (auto& [easy, t] : running_) curl_multi_remove_handle(multi_, easy);
    running_.clear();
    curl_multi_cleanup(multi_);
  }
  bool ok() const { return multi_ != nullptr; }

  std::string start(HttpRequest request, HttpHandle reply) override {
    auto t = std::make_unique<Transfer>();
    t->reply = std::move(reply);
    t->request = std::move(request);
    std::string refusal = configure(*t);
    if (refusal.empty() && curl_multi_add_handle(multi_, t->easy) != CURLM_OK) refusal = "cannot queue the transfer";
    if (!refusal.empty()) return refusal;
    CURL* easy = t->easy;
    running_.emplace(easy, std::move(t));
    return {};
  }

  bool cancel(const HttpHandle& reply) override {
    for (auto it = running_.begin(); it != running_.end(); ++it) {
      if (it->second->reply == reply) {
        curl_multi_remove_handle(multi_, it->first);
        running_.erase(it);
        return true;
      }
    }
    return false;
  }

  void perform(std::vector<HttpHandle>& finished) override {
    if (running_.empty()) return;
    int still = 0;
    curl_multi_perform(multi_, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = running_.find(msg->easy_handle);
      if (it == running_.end()) continue;
      CURLcode code = msg->data.result;
      curl_multi_remove_handle(multi_, it->first);
      finish(*it->second, code);
      finished.push_back(it->second->reply);
      running_.erase(it);
    }
  }

  void wait(int timeoutMs) override {
    if (!running_.empty()) curl_multi_poll(multi_, nullptr, 0, timeoutMs, nullptr);
  }

  size_t running() const override { return running_.size(); }

 private:
  struct Transfer {
    CURL* easy = nullptr;
    HttpHandle reply;
    HttpRequest request;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    FILE* file = nullptr;
    bool sawStatus = false;
    bool tooLarge = false;
    std::string fileError;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    ~Transfer() {
      if (file) std::fclose(file);
      if (mime) curl_mime_free(mime);
      if (headers) curl_slist_free_all(headers);
      if (easy) curl_easy_cleanup(easy);
    }
  };

  static long statusOf(Transfer& t) {
    long code = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &code);
    return code;
  }

  // True when the reply's Content-Range starts at `offset`.
  static bool continuesAt(Transfer& t, uint64_t offset) {
    curl_header* h = nullptr;
    if (curl_easy_header(t.easy, "Content-Range", 0, CURLH_HEADER, -1, &h) != CURLHE_OK || !h) return false;
    std::string_view v = h->value;  // "bytes START-END/TOTAL"
    if (!v.starts_with("bytes ")) return false;
    v.remove_prefix(6);
    return v.substr(0, v.find('-')) == std::to_string(offset);
  }

  // The first body bytes of a response: decide where they go.
  static bool onFirstBytes(Transfer& t) {
    t.sawStatus = true;
    long code = statusOf(t);
    auto& r = *t.reply;
    curl_off_t length = -1;
    curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (length > 0) r.expected = static_cast<uint64_t>(length);
    if (t.file && t.request.resumeFrom > 0 && code == 206 && !continuesAt(t, t.request.resumeFrom)) {
      // A partial reply that does not say it starts where the file ends cannot be placed;
      // the file is emptied so that the next attempt starts over.
      if (std::fflush(t.file) != 0 || ftruncate(fileno(t.file), 0) != 0) {
        say(log::Level::Warning, "http: cannot empty ", t.request.downloadTo.string());
      }
      t.fileError = "the server's partial reply does not continue at byte " +
                    std::to_string(t.request.resumeFrom);
      return false;
    }
    if (t.file && t.request.resumeFrom > 0 && code == 200) {
      // The server ignored the range and sends everything: start the file over.
      // The file is open for appending, so after the cut the writes land at offset 0.
      if (std::fflush(t.file) != 0 || ftruncate(fileno(t.file), 0) != 0) {
        t.fileError = "cannot restart " + t.request.downloadTo.string();
        return false;
      }
      r.restarted = true;
    }
    return true;
  }

  static size_t onWrite(char* data, size_t size, size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    size_t n = size * count;
    if (!t.sawStatus && !onFirstBytes(t)) return 0;
    if (statusOf(t) >= 400) return n;  // error bodies are dropped
    auto& r = *t.reply;
    if (r.received + n > t.request.maxBodyBytes) {
      t.tooLarge = true;
      return 0;
    }
    if (t.file) {
      if (std::fwrite(data, 1, n, t.file) != n) {
        t.fileError = "cannot write " + t.request.downloadTo.string();
        return 0;
      }
    } else {
      r.body.insert(r.body.end(), data, data + n);
    }
    r.received += n;
    return n;
  }

  // Sets every option; returns an error text when the request cannot start.
  static std::string configure(Transfer& t) {
    HttpRequest& q = t.request;
    if (!q.downloadTo.empty()) {
      t.file = std::fopen(q.downloadTo.c_str(), q.resumeFrom > 0 ? "ab" : "wb");
      if (!t.file) return "cannot open " + q.downloadTo.string() + " for writing";
    }
    t.easy = curl_easy_init();
    if (!t.easy) return "cannot create a transfer";
    CURL* e = t.easy;
    curl_easy_setopt(e, CURLOPT_URL, q.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Compressed replies are welcome in memory; a file download asks for the plain bytes, as a
    // Range counts bytes of the representation sent and must continue exactly where it broke.
    if (q.downloadTo.empty()) curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, q.connectTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, q.stallSeconds);
    curl_easy_setopt(e, CURLOPT_TIMEOUT, q.totalTimeoutSeconds);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlTransport::onWrite);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
    // A plain Range rather than curl's resume, which fails outright when the server sends the
    // whole file; that case restarts the file instead (onFirstBytes).
    std::string range = std::to_string(q.resumeFrom) + "-";
    if (q.resumeFrom > 0) curl_easy_setopt(e, CURLOPT_RANGE, range.c_str());

    // A body is sent at once, without waiting for "100 Continue".
    t.headers = curl_slist_append(t.headers, "Expect:");
    for (const auto& h : q.headers) t.headers = curl_slist_append(t.headers, h.c_str());

    if (q.method == HttpRequest::Method::Post) {
      if (!q.multipart.empty()) {
        t.mime = curl_mime_init(e);
        for (const auto& p : q.multipart) {
          curl_mimepart* part = curl_mime_addpart(t.mime);
          curl_mime_name(part, p.name.c_str());
          curl_mime_data(part, p.value.data(), p.value.size());
          if (!p.fileName.empty()) {
            curl_mime_filename(part, p.fileName.c_str());
            curl_mime_type(part, p.contentType.c_str());
          }
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t.mime);
      } else {
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + q.contentType).c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(q.body.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, q.body.c_str());
      }
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    return {};
  }

  static void finish(Transfer& t, CURLcode code) {
    auto& r = *t.reply;
    r.status = statusOf(t);
    if (code != CURLE_OK) {
      r.outcome = HttpReply::Outcome::Transport;
      if (t.tooLarge) r.error = "reply larger than " + std::to_string(t.request.maxBodyBytes) + " bytes";
      else if (!t.fileError.empty()) r.error = t.fileError;
      else r.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(code);
    } else if (r.status >= 200 && r.status < 300) {
      r.outcome = HttpReply::Outcome::Success;
    } else {
      r.outcome = HttpReply::Outcome::HttpStatus;
      r.error = "HTTP status " + std::to_string(r.status);
    }
    if (t.file) {
      if (std::fclose(t.file) != 0 && r.ok()) {
        r.outcome = HttpReply::Outcome::Transport;
        r.error = "cannot write " + t.request.downloadTo.string();
      }
      t.file = nullptr;
    }
    if (!r.ok()) r.body.clear();
    // Callers report failures in their own words; this line is for tracing only.
    if (!r.ok()) say(log::Level::Debug, "http: ", t.request.url, ": ", r.error);
    r.done = true;
  }

  CURLM* multi_ = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;
};

void copyError(char* error, size_t errorSize, const char* text) {
  if (errorSize == 0) return;
  std::strncpy(error, text, errorSize - 1);
  error[errorSize - 1] = '\0';
}

}  // namespace
}  // namespace engine

extern "C" __attribute__((visibility("default"))) engine::HttpTransport* wardrobe_http_transport_create(
    uint32_t abi, engine::HttpTransportLog log, char* error, size_t errorSize) {
  if (abi != engine::kHttpTransportAbi) {
    engine::copyError(error, errorSize, "the network stack module was built for another version of the client");
    return nullptr;
  }
  engine::gLog = log;
  auto transport = std::make_unique<engine::CurlTransport>();
  if (!transport->ok()) {
    engine::copyError(error, errorSize, "libcurl cannot create a transfer set");
    return nullptr;
  }
  return transport.release();
}
