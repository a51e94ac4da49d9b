// The request log: one line per request on standard error. Every field that comes from the
// request is escaped, so a path holding a newline, a NUL or spaces can neither start a line
// of its own nor pass for another field.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace server {

// What a line says beyond the request line and the status, gathered while the request is
// served. A fresh note per request: nothing of one request reaches the next one's line.
struct RequestNote {
  std::optional<std::chrono::steady_clock::time_point> start;  // absent: never began
  int errorNo = 0;
  std::string user;  // the masked user id, when the call named one
  std::string peer;  // the connection's peer, for a request refused before it was parsed
  std::string_view endpoint = "other";  // the name the metrics count it under (static text)
};

// Bytes outside printable ASCII, the space and the backslash as \xNN.
std::string escapeLogField(std::string_view field);

// Text: "METHOD PATH STATUS err=N [user=...] peer=ADDR TIMEms" after the log's prefix. JSON:
// one object per line and nothing else, for log collectors: {"time", "method", "path",
// "status", "error_no", "user", "peer", "ms"} (fields escaped as in text first).
enum class LogFormat { Text, Json };

void logRequest(LogFormat format, std::string_view method, std::string_view path, int status,
                const RequestNote& note, std::string_view peer);

}  // namespace server
