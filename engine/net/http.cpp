#include "engine/net/http.h"

#include <curl/curl.h>

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <mutex>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {
namespace {

void globalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isWebAddress(std::string_view url) {
  auto startsWith = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
      if (std::tolower(static_cast<unsigned char>(url[i])) != prefix[i]) return false;
    return true;
  };
  return startsWith("http://") || startsWith("https://");
}

}  // namespace

std::string urlEscape(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                 c == '-' || c == '.' || c == '_' || c == '~';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string encodeForm(const std::vector<FormField>& fields) {
  std::string out;
  for (const auto& f : fields) {
    if (!out.empty()) out += '&';
    out += urlEscape(f.name);
    out += '=';
    out += urlEscape(f.value);
  }
  return out;
}

struct HttpClient::Impl {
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

  CURLM* multi = nullptr;
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running;
  // Requests refused before they started; finished at the next poll.
  std::vector<std::pair<HttpHandle, std::string>> refused;

  Impl() {
    globalInit();
    multi = curl_multi_init();
  }
  ~Impl() {
    for (auto& [easy, t] : running) curl_multi_remove_handle(multi, easy);
    running.clear();
    curl_multi_cleanup(multi);
  }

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
        log::warn("http: cannot empty ", t.request.downloadTo.string());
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
  std::string configure(Transfer& t) {
    HttpRequest& q = t.request;
    if (!isWebAddress(q.url)) return "refused address (only http and https): " + q.url;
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
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::onWrite);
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
        std::string payload = !q.form.empty() || q.body.empty() ? encodeForm(q.form) : q.body;
        std::string type = !q.form.empty() || q.body.empty()
                               ? "application/x-www-form-urlencoded"
                               : (q.contentType.empty() ? "application/octet-stream" : q.contentType);
        t.headers = curl_slist_append(t.headers, ("Content-Type: " + type).c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(payload.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, payload.c_str());
      }
    } else {
      curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
    return {};
  }

  void finish(Transfer& t, CURLcode code) {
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
    if (!r.ok()) log::debug("http: ", t.request.url, ": ", r.error);
    r.done = true;
  }
};

HttpClient::HttpClient() : impl_(std::make_unique<Impl>()) {}

HttpClient::HttpClient(Engine& engine) : HttpClient() {
  engine_ = &engine;
  hook_ = engine.addHook(Stage::Completions, [this](Engine&) { poll(); });
  engine.provide<HttpClient>(this);
}

HttpClient::~HttpClient() {
  if (engine_) {
    engine_->removeHook(hook_);
    if (engine_->service<HttpClient>() == this) engine_->provide<HttpClient>(nullptr);
  }
}

HttpHandle HttpClient::send(HttpRequest request) {
  auto reply = std::make_shared<HttpReply>();
  auto t = std::make_unique<Impl::Transfer>();
  t->reply = reply;
  t->request = std::move(request);
  std::string refusal = impl_->configure(*t);
  if (refusal.empty() && curl_multi_add_handle(impl_->multi, t->easy) != CURLM_OK) {
    refusal = "cannot queue the transfer";
  }
  if (!refusal.empty()) {
    impl_->refused.emplace_back(reply, std::move(refusal));
    return reply;
  }
  CURL* easy = t->easy;
  impl_->running.emplace(easy, std::move(t));
  return reply;
}

void HttpClient::cancel(const HttpHandle& reply) {
  for (auto it = impl_->running.begin(); it != impl_->running.end(); ++it) {
    if (it->second->reply == reply) {
      curl_multi_remove_handle(impl_->multi, it->first);
      impl_->running.erase(it);
      return;
    }
  }
  std::erase_if(impl_->refused, [&](const auto& r) { return r.first == reply; });
}

void HttpClient::poll() {
  std::vector<HttpHandle> finished;
  for (auto& [reply, why] : impl_->refused) {
    reply->outcome = HttpReply::Outcome::Transport;
    reply->error = why;
    reply->done = true;
    log::debug("http: ", why);
    finished.push_back(reply);
  }
  impl_->refused.clear();

  if (!impl_->running.empty()) {
    int still = 0;
    curl_multi_perform(impl_->multi, &still);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      auto it = impl_->running.find(msg->easy_handle);
      if (it == impl_->running.end()) continue;
      CURLcode code = msg->data.result;
      curl_multi_remove_handle(impl_->multi, it->first);
      impl_->finish(*it->second, code);
      finished.push_back(it->second->reply);
      impl_->running.erase(it);
    }
  }
  // Callbacks last: they may start new requests.
  for (auto& reply : finished)
    if (reply->onDone) reply->onDone(*reply);
}

void HttpClient::wait(int timeoutMs) {
  if (!impl_->running.empty()) curl_multi_poll(impl_->multi, nullptr, 0, timeoutMs, nullptr);
  poll();
}

int HttpClient::running() const {
  return static_cast<int>(impl_->running.size() + impl_->refused.size());
}

}  // namespace engine
