/*
 * Runs one HTTP POST at a time for a component and turns its outcome into an error number and a
 * stored body. HttpRequest cancels a running request, records the new settings and calls SendHttp,
 * which hands the form to the engine's client and attaches a completion callback. OnHttpEnd later
 * fills the result fields and sets m_isEnd, which callers poll. m_self ties the callback to the
 * component: once it is reset, a late completion does nothing. The form, address and JSON helpers
 * leave the request state alone.
 */
#include "src/net/tev_http.h"

#include <cstdlib>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/node.h"
#include "engine/core/scene.h"
#include "engine/core/types.h"
#include "src/state/tev_main.h"

#ifndef WARDROBE_SERVER_URL
#error "WARDROBE_SERVER_URL (the server base address) comes from the build"
#endif

// ---------------------------------------------------------------------------------------------
// Forms

void TevForm::AddField(std::string name, std::string value) {
  engine::FormPart part;
  part.name = std::move(name);
  part.value = std::move(value);
  m_parts.push_back(std::move(part));
}

void TevForm::AddBinaryData(std::string name, std::vector<uint8_t> bytes, std::string fileName,
                            std::string mimeType) {
  engine::FormPart part;
  // Must run before `name` is moved from below, since the default copies it. A non-empty fileName
  // is what marks a part as a file for HasFile and GetField.
  part.fileName = fileName.empty() ? name : std::move(fileName);
  part.name = std::move(name);
  part.value.assign(bytes.begin(), bytes.end());
  part.contentType = std::move(mimeType);
  m_parts.push_back(std::move(part));
}

bool TevForm::HasFile() const {
  for (const engine::FormPart& part : m_parts) {
    if (!part.fileName.empty()) return true;
  }
  return false;
}

std::optional<std::string> TevForm::GetField(std::string_view name) const {
  for (const engine::FormPart& part : m_parts) {
    // File parts are passed over, so a file field sharing the name never hides a later text field.
    if (part.fileName.empty() && part.name == name) return part.value;
  }
  return std::nullopt;
}

// ---------------------------------------------------------------------------------------------
// Addresses

std::string TevHttp::HTTP_SERVER_URL() {
  const char* overridden = std::getenv("WARDROBE_SERVER_URL");
  // A variable that is set but empty counts as unset.
  std::string url = overridden && *overridden ? overridden : WARDROBE_SERVER_URL;
  // Every address is built as base + path, so the base must end in "/".
  if (url.empty() || url.back() != '/') url += '/';
  return url;
}

int64_t TevHttp::TimeBinary(std::chrono::system_clock::time_point now) {
  // Ticks of 100 ns from 0001-01-01 to the Unix epoch. A local time's binary form stores the
  // universal tick count, so the time zone drops out.
  constexpr uint64_t kEpochTicks = 621355968000000000ull;
  // Present-day tick counts stay far below the top bit, so the flag can be OR-ed in without loss;
  // it makes the signed result negative.
  constexpr uint64_t kLocalFlag = 0x8000000000000000ull;
  auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch());
  // One second after the epoch is 1,000,000,000 ns, or 10,000,000 ticks, giving 621355968010000000
  // before the flag.
  uint64_t ticks = kEpochTicks + static_cast<uint64_t>(since.count() / 100);
  return static_cast<int64_t>(ticks | kLocalFlag);
}

std::string TevHttp::AddCacheBuster(std::string_view url, int64_t stamp) {
  std::string out(url);
  // With stamp 5, "a/b" becomes "a/b?t=5" and "a/b?x=1" becomes "a/b?x=1&t=5".
  out += url.find('?') == std::string_view::npos ? "?t=" : "&t=";
  out += std::to_string(stamp);
  return out;
}

std::string TevHttp::EncodeHTMLForm(const std::vector<TevPostData>* list) {
  if (!list) return "";
  std::vector<engine::FormField> fields;
  fields.reserve(list->size());
  for (const TevPostData& pair : *list) fields.push_back({pair.name, pair.value});
  return engine::encodeForm(fields);
}

// ---------------------------------------------------------------------------------------------
// Requests

TevHttp::~TevHttp() { Cancel(); }

void TevHttp::onDestroy() { Cancel(); }

void TevHttp::Cancel() {
  // Dropped before anything else, so the callback finds an expired pointer even when the client
  // can't be reached to cancel. Repeated calls are harmless: the second finds no m_reply and
  // returns.
  m_self.reset();
  if (!m_reply) return;
  // The client may already be gone at shutdown; cancel only through the live service.
  engine::Engine* eng = engine::Engine::current();
  if (eng && m_client && eng->service<engine::HttpClient>() == m_client) m_client->cancel(m_reply);
  m_reply.reset();
}

void TevHttp::HttpRequest(std::string_view url, TevForm postData, bool isJson, bool isBinary,
                          TevDownloadHandler handler) {
  Cancel();
  m_url = AddCacheBuster(url, TimeBinary(std::chrono::system_clock::now()));
  m_post = std::move(postData);
  m_isJson = isJson;
  m_isBinary = isBinary;
  // Error number and result fields keep their earlier values until the request ends, so read them
  // only once IsEnd() is true.
  m_isEnd = false;
  SendHttp(std::move(handler));
}

void TevHttp::SendHttp(TevDownloadHandler handler) {
  engine::Engine* eng = hasNode() && node().scene() ? node().scene()->engine() : nullptr;
  if (!eng) eng = engine::Engine::current();
  m_client = eng ? eng->service<engine::HttpClient>() : nullptr;
  if (!m_client) {
    engine::log::warnOnce("TevHttp: no HTTP service; requests fail as network errors");
    // Reported through the same fields as a failed request, so polling callers end at once instead
    // of waiting forever.
    m_errNo = RESULT_ERROR_NO_NETWORK;
    m_isEnd = true;
    return;
  }

  engine::HttpRequest request;
  request.method = engine::HttpRequest::Method::Post;
  request.url = m_url;
  if (m_post.HasFile()) {
    // Multipart takes the parts whole, file names and content types included; the URL-encoded
    // branch passes on just names and values.
    request.multipart = m_post.parts();
  } else {
    for (const engine::FormPart& part : m_post.parts())
      request.form.push_back({part.name, part.value});
  }

  m_self = std::make_shared<TevHttp*>(this);
  // The callback holds only a weak pointer; a strong one would keep the raw component pointer
  // reachable after Cancel.
  std::weak_ptr<TevHttp*> self = m_self;
  m_reply = m_client->send(std::move(request));
  m_reply->onDone = [self, handler = std::move(handler)](engine::HttpReply& reply) {
    if (auto owner = self.lock()) (*owner)->OnHttpEnd(reply, handler);
  };
}

namespace {

// The "ERROR_NO" of a parsed reply: 0 without the key, its low 32 bits when it is an integer
// that fits 64 signed bits, none otherwise.
std::optional<int32_t> replyErrorNo(const nlohmann::json& data) {
  auto it = data.find(protocol::kErrorNoKey);
  if (it == data.end()) return 0;
  int64_t value = 0;
  // Tested before is_number_integer, which is also true for unsigned numbers and would let values
  // above INT64_MAX through.
  if (it->is_number_unsigned()) {
    uint64_t u = it->get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    value = static_cast<int64_t>(u);
  } else if (it->is_number_integer()) {
    value = it->get<int64_t>();
  } else {
    return std::nullopt;
  }
  // The unsigned casts keep exactly the low 32 bits: 4294967297 (2^32 + 1) gives 1, and -1 stays
  // -1.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

}  // namespace

TEV_RESULT_ERROR_NO TevHttp::DecodeJsonReply(std::string_view body, nlohmann::json& data) {
  // Parsing with exceptions off yields a discarded value on bad input; it becomes null so that
  // readers of the result meet an ordinary JSON value.
  data = nlohmann::json::parse(body, nullptr, false);
  if (data.is_discarded()) data = nullptr;
  std::optional<int32_t> errNo = data.is_object() ? replyErrorNo(data) : std::nullopt;
  return errNo ? static_cast<TEV_RESULT_ERROR_NO>(*errNo) : RESULT_ERROR_NO_DBERROR;
}

void TevHttp::OnHttpEnd(const engine::HttpReply& reply, const TevDownloadHandler& handler) {
  m_reply.reset();
  m_self.reset();
  if (reply.outcome == engine::HttpReply::Outcome::HttpStatus) {
    engine::log::debug("TevHttp: ", reply.error);
    m_errNo = RESULT_ERROR_NO_DBERROR;
  } else if (reply.outcome != engine::HttpReply::Outcome::Success) {
    engine::log::debug("TevHttp: ", reply.error);
    m_errNo = RESULT_ERROR_NO_NETWORK;
  } else {
    m_errNo = RESULT_ERROR_NO_NON;
    // A handler takes precedence over both modes, and binary over JSON. Only the JSON branch can
    // replace the success number set above with one from the body.
    if (handler) {
      handler(reply);
    } else if (m_isBinary) {
      m_result_byte = reply.body;
    } else if (m_isJson) {
      std::string_view body(reinterpret_cast<const char*>(reply.body.data()), reply.body.size());
      m_errNo = DecodeJsonReply(body, m_result_data);
    } else {
      m_result_text = reply.text();
    }
  }
  m_isEnd = true;
}

std::optional<std::string> TevHttp::GetResultDataText(std::string_view key) const {
  return TevMain::GetJsonDataText(&m_result_data, key);
}

int64_t TevHttp::GetResultDataNum(std::string_view key) const {
  return TevMain::GetJsonDataNum(&m_result_data, key);
}

WARDROBE_COMPONENT(TevHttp, "TevHttp") {}
