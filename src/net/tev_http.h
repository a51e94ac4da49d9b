// TevHttp: the request component behind every exchange with the maker's servers. It carries one
// request at a time: the caller starts it with HttpRequest, polls IsEnd() once a frame, then
// reads one error number and the reply body in the mode it asked for (raw bytes, a JSON object
// or plain text). Requests go through the engine's HTTP service and finish in the engine's
// completion stage, so nothing here blocks a frame. Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/component.h"
#include "engine/net/http.h"
#include "src/net/protocol/protocol.h"

// One name/value pair of a URL-encoded form.
struct TevPostData {
  std::string name;
  std::string value;
};

// The form of a request: text fields and file fields, in the order added. A form with a file
// field goes out as multipart, any other (the empty one included) URL-encoded.
class TevForm {
 public:
  void AddField(std::string name, std::string value);
  void AddField(std::string name, int64_t value) {
    AddField(std::move(name), std::to_string(value));
  }
  void AddField(std::string name, int value) { AddField(std::move(name), int64_t{value}); }
  void AddField(std::string name, const char* value) {
    AddField(std::move(name), std::string(value));
  }
  // A file field: `bytes` sent under `fileName` (default: the field name).
  void AddBinaryData(std::string name, std::vector<uint8_t> bytes, std::string fileName = {},
                     std::string mimeType = "application/octet-stream");

  const std::vector<engine::FormPart>& parts() const { return m_parts; }
  bool HasFile() const;
  // The text value of the first field called `name`, when there is one.
  std::optional<std::string> GetField(std::string_view name) const;

 private:
  std::vector<engine::FormPart> m_parts;
};

// A download handler that replaces the default one: it receives the reply of a request that
// succeeded at the HTTP level, and the body is then not stored by mode.
using TevDownloadHandler = std::function<void(const engine::HttpReply& reply)>;

class TevHttp : public engine::Component {
 public:
  // The base address of the maker's main server, ending in "/". The build setting
  // WARDROBE_SERVER_URL fixes it; the environment variable of the same name overrides it at
  // run time (tests and local runs point the game at their own server this way).
  static std::string HTTP_SERVER_URL();

  bool m_isEnd = true;  // false from the start of a request until its outcome is known
  bool m_isBinary = false;
  bool m_isJson = false;
  std::string m_url;  // the full address, cache-buster included
  TevForm m_post;
  std::vector<uint8_t> m_result_byte;
  std::string m_result_text;
  nlohmann::json m_result_data;  // null until a JSON reply was parsed
  TEV_RESULT_ERROR_NO m_errNo = RESULT_ERROR_NO_NON;

  ~TevHttp() override;

  // Starts a request and returns at once (see the class comment). A request started while
  // another runs on this component replaces it; the earlier one's outcome is dropped.
  void HttpRequest(std::string_view url, TevForm postData, bool isJson, bool isBinary,
                   TevDownloadHandler handler = nullptr);
  bool IsEnd() const { return m_isEnd; }
  TEV_RESULT_ERROR_NO GetErrorNo() const { return m_errNo; }
  const std::vector<uint8_t>& GetResultByte() const { return m_result_byte; }
  const std::string& GetResultText() const { return m_result_text; }
  const nlohmann::json& GetResultData() const { return m_result_data; }
  // One key of the JSON reply: no text for a missing key ("" for a value that is not a text);
  // 0 for a missing or non-integer value.
  std::optional<std::string> GetResultDataText(std::string_view key) const;
  int64_t GetResultDataNum(std::string_view key) const;

  // name=value pairs, both sides URL-escaped, joined by "&"; no pairs give "".
  static std::string EncodeHTMLForm(const std::vector<TevPostData>* list);
  static std::string EncodeHTMLForm(const std::vector<TevPostData>& list) {
    return EncodeHTMLForm(&list);
  }

  // The cache-buster: the local time in the 64-bit binary form of a tick count (100 ns since
  // 0001-01-01, universal time) with the local-time flag in the top bit, as a signed number.
  static int64_t TimeBinary(std::chrono::system_clock::time_point now);
  // `url` with "?t=" (or "&t=" when it already holds a query) and `stamp` appended.
  static std::string AddCacheBuster(std::string_view url, int64_t stamp);
  // A JSON-mode body: its parsed value into `data` (null when it does not parse) and the error
  // number it carries: its "ERROR_NO" (low 32 bits of a 64-bit integer), 0 for a map without
  // one, RESULT_ERROR_NO_DBERROR for anything else.
  static TEV_RESULT_ERROR_NO DecodeJsonReply(std::string_view body, nlohmann::json& data);

 protected:
  void onDestroy() override;

 private:
  void SendHttp(TevDownloadHandler handler);
  void OnHttpEnd(const engine::HttpReply& reply, const TevDownloadHandler& handler);
  void Cancel();

  engine::HttpHandle m_reply;
  engine::HttpClient* m_client = nullptr;
  // Reached by the running request's completion; dropped with the component, so a reply that
  // arrives after it is gone finds nobody.
  std::shared_ptr<TevHttp*> m_self;
};
