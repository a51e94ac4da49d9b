/*
 * Writes one log line for a request, as text or as JSON. logRequest works out the time taken from
 * the note's start and escapes the method, path, user and peer with escapeLogField. It then writes
 * the JSON line itself or hands the pieces to the engine's log.
 */
#include "server/api/request_log.h"

#include <unistd.h>

#include <ctime>
#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace server {

std::string escapeLogField(std::string_view field) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(field.size());
  for (char ch : field) {
    auto c = static_cast<unsigned char>(ch);
    // A newline becomes \x0a. The backslash is escaped too, so a request that holds the four
    // characters \x0a cannot pass for an escaped newline.
    if (c > ' ' && c < 0x7f && c != '\\') {
      out += ch;
    } else {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

void logRequest(LogFormat format, std::string_view method, std::string_view path, int status,
                const RequestNote& note, std::string_view peer) {
  std::optional<double> ms;
  if (note.start) {
    // The cast cuts the time to whole microseconds: 1.23456 ms becomes 1234 and then 1.234.
    ms = static_cast<int>(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                                    *note.start).count() * 1000) / 1000.0;
  }
  if (format == LogFormat::Json) {
    // Escaping leaves plain ASCII, which matters because dump throws on invalid UTF-8.
    nlohmann::json line = {{"time", std::time(nullptr)}, {"method", escapeLogField(method)},
                           {"path", escapeLogField(path)}, {"status", status},
                           {"error_no", note.errorNo}, {"peer", escapeLogField(peer)}};
    if (!note.user.empty()) line["user"] = escapeLogField(note.user);
    // A request that never began gets null here, so the key is present in each line.
    line["ms"] = ms ? nlohmann::json(*ms) : nlohmann::json();
    // One write, so lines of parallel requests never interleave.
    std::string text = line.dump() + "\n";
    (void)!::write(2, text.data(), text.size());
    return;
  }
  std::string took = ms ? engine::log::concat(*ms, "ms") : "-";
  // An empty field is written as a dash, so the fields after it keep their places.
  engine::log::info(method.empty() ? "-" : escapeLogField(method), " ",
                    path.empty() ? "-" : escapeLogField(path), " ", status, " err=", note.errorNo,
                    note.user.empty() ? "" : " user=", escapeLogField(note.user), " peer=",
                    peer.empty() ? "-" : escapeLogField(peer), " ", took);
}

}  // namespace server
